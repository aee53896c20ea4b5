/*
 * Fetches an http or https URL with one libcurl handle per call and writes the body straight to
 * the caller's descriptor. DownloadUrl sets the options, then blocks in curl_easy_perform, during
 * which on_write and on_progress run. Both callbacks share one Transfer on DownloadUrl's stack and
 * note in its flags why they stopped the transfer. The flags are read before libcurl's own code,
 * and status_of maps what is left. The descriptor is not closed here, and a failed download may
 * leave part of the body in it.
 */
#include "platform/net/url_download.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace net {
namespace {

void global_init() {
  // Concurrent first downloads wait here until libcurl's process-wide set-up has run once.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  int fd;
  const TDownloadProgress* progress;
  int64_t max_bytes;
  int64_t written = 0;
  bool too_large = false;
  bool write_failed = false;
  bool aborted = false;
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // Checked before writing, so the cap is never passed: with max_bytes 10 and 8 written, a chunk
  // of 3 is refused whole and 8 bytes stay. Returning less than bytes makes libcurl stop with a
  // write error.
  if (t->written + static_cast<int64_t>(bytes) > t->max_bytes) {
    t->too_large = true;
    return 0;
  }
  size_t done = 0;
  // write may take part of a chunk or be interrupted by a signal; the loop goes on from the first
  // byte not yet taken.
  while (done < bytes) {
    const ssize_t n = ::write(t->fd, data + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      t->write_failed = true;
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  t->written += static_cast<int64_t>(bytes);
  return bytes;
}

int on_progress(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // Calling an empty std::function would throw, so it is tested first. A nonzero return makes
  // libcurl stop the transfer.
  if (*t->progress && !(*t->progress)(received, expected)) {
    t->aborted = true;
    return 1;
  }
  return 0;
}

TDownloadStatus status_of(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return TDownloadStatus::ok;
    case CURLE_URL_MALFORMAT:
      return TDownloadStatus::bad_url;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return TDownloadStatus::unknown_protocol;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return TDownloadStatus::cannot_connect;
    case CURLE_OPERATION_TIMEDOUT:
      return TDownloadStatus::timeout;
    case CURLE_TOO_MANY_REDIRECTS:
      return TDownloadStatus::redirect_failed;
    case CURLE_OUT_OF_MEMORY:
      return TDownloadStatus::out_of_memory;
    case CURLE_GOT_NOTHING:
      return TDownloadStatus::no_data;
    case CURLE_ABORTED_BY_CALLBACK:
      return TDownloadStatus::aborted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return TDownloadStatus::security;
    default:
      return TDownloadStatus::failed;
  }
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

bool IsUrl(const std::string& path) {
  size_t i = 0;
  while (i < path.size() && path[i] == ' ') ++i;
  const size_t start = i;
  while (i < path.size() && std::isalpha(static_cast<unsigned char>(path[i]))) ++i;
  return i - start >= 2 && path.compare(i, 3, "://") == 0;
}

TDownloadResult DownloadUrl(const std::string& url, int fd, const TDownloadProgress& progress,
                            const TDownloadOptions& options) {
  global_init();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return {TDownloadStatus::out_of_memory, "curl_easy_init failed"};
  Transfer transfer{fd, &progress, options.max_bytes};
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  const size_t blanks = url.find_first_not_of(' ');
  const std::string trimmed = blanks == std::string::npos ? std::string() : url.substr(blanks);
  curl_easy_setopt(c, CURLOPT_URL, trimmed.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // Error answers end the transfer before any of their body is written.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
  // There is no limit on the total time: a slow download goes on as long as bytes keep coming.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s);
  // Ends the transfer early when the server declares too large a size; on_write catches answers
  // that declare none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(c);

  // A refused chunk and a failed write give the same libcurl code, so the flags decide first.
  if (transfer.aborted) return {TDownloadStatus::aborted, "aborted"};
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return {TDownloadStatus::failed,
            "the download exceeds " + std::to_string(options.max_bytes) + " bytes"};
  if (transfer.write_failed) return {TDownloadStatus::failed, std::strerror(errno)};
  long http = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &http);
  if (code == CURLE_HTTP_RETURNED_ERROR && http >= 400) {
    const std::string detail = "HTTP " + std::to_string(http);
    if (http == 404 || http == 410) return {TDownloadStatus::not_found, detail};
    if (http == 401 || http == 407) return {TDownloadStatus::auth_required, detail};
    return {TDownloadStatus::request_failed, detail};
  }
  if (code != CURLE_OK) return {status_of(code), error[0] ? error : curl_easy_strerror(code)};
  // A successful answer with an empty body also counts as no data.
  if (transfer.written == 0) return {TDownloadStatus::no_data, "empty answer"};
  return {};
}

}  // namespace net
