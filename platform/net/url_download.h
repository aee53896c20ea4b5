// Downloading a URL into a file, over the system's libcurl.
//
// Only http and https are spoken, also on redirects; anything else is an
// unknown protocol. Downloads have a connect timeout, give up when the
// transfer stalls, and stop at a size cap. The progress callback is asked
// while data arrive and whenever libcurl waits; answering false aborts the
// download. Local paths are not URLs and never come here. Safe to call from
// any thread; one call per transfer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace net {

// Why a download ended.
enum class TDownloadStatus {
  ok,
  bad_url,
  cannot_connect,
  not_found,       // the server answered 404 or 410
  no_data,         // the server sent nothing
  failed,          // any other failure, the size cap included
  auth_required,   // 401 or 407
  request_failed,  // any other HTTP error answer
  timeout,
  unknown_protocol,  // a scheme other than http and https, also on a redirect
  security,          // TLS and certificate failures
  redirect_failed,   // too many redirects
  out_of_memory,
  aborted  // the progress callback answered false
};

struct TDownloadOptions {
  long connect_timeout_ms = 30000;
  // A transfer slower than one byte a second for this long is a timeout.
  long stall_timeout_s = 60;
  // The most bytes a download may deliver.
  int64_t max_bytes = int64_t{1} << 31;
};

struct TDownloadResult {
  TDownloadStatus status = TDownloadStatus::ok;
  // libcurl's or the server's own words, for diagnostics.
  std::string detail;
};

// (bytes received, bytes expected or 0 when unknown) -> continue.
using TDownloadProgress = std::function<bool(int64_t received, int64_t expected)>;

// Whether path names a URL: optional blanks, a scheme of two or more
// letters and "://". A drive letter ("c:\") is no scheme.
bool IsUrl(const std::string& path);

// Writes the body of url into the open file descriptor fd (from its current
// position). progress may be empty.
TDownloadResult DownloadUrl(const std::string& url, int fd, const TDownloadProgress& progress,
                            const TDownloadOptions& options = {});

}  // namespace net
