/*
 * Runs downloads against a local test server and compares the reported status with what reached
 * the output file. The caller supplies an open descriptor, here that of a temporary file, and may
 * pass a progress callback whose false result ends the transfer. The server has to be created
 * first, since its port is chosen at run time and its url() builds the addresses.
 */
#include "platform/net/url_download.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/platform/net/test_http_server.h"

namespace {

using net::TDownloadStatus;

// A temporary file, removed at the end.
struct TempFile {
  TempFile() {
    std::string pattern = ::testing::TempDir() + "url_download_XXXXXX";
    // mkstemp writes the final name over the X's, so it needs a writable copy that is kept for the
    // removal.
    path.assign(pattern);
    fd = ::mkstemp(path.data());
  }
  ~TempFile() {
    ::close(fd);
    std::remove(path.c_str());
  }
  std::string content() const {
    // Seeking to the end gives the size; pread then reads from offset 0 whatever the file position
    // is.
    std::string out(static_cast<size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    ::pread(fd, out.data(), out.size(), 0);
    return out;
  }
  std::string path;
  int fd;
};

TEST(UrlDownload, UrlsAndLocalPaths) {
  EXPECT_TRUE(net::IsUrl("http://h/c"));
  EXPECT_TRUE(net::IsUrl("  ab://host/x"));
  EXPECT_FALSE(net::IsUrl("c:\\d\\x.zc"));
  // A single letter before the colon counts as a drive, even with two slashes after it, while the
  // two-letter "ab" above passes as a scheme.
  EXPECT_FALSE(net::IsUrl("c://x"));
  EXPECT_FALSE(net::IsUrl("x.zc"));
  EXPECT_FALSE(net::IsUrl("/tmp/http://x"));
}

TEST(UrlDownload, DeliversTheBodyAndReportsProgress) {
  test_http::Server server;
  const std::string body(200000, 'z');
  server.add_file("cube.zc", body);
  TempFile file;
  int64_t last = 0;
  const auto result =
      net::DownloadUrl(server.url("/file/cube.zc"), file.fd, [&](int64_t received, int64_t) {
        last = received;
        return true;
      });
  EXPECT_EQ(result.status, TDownloadStatus::ok) << result.detail;
  EXPECT_EQ(file.content(), body);
  EXPECT_EQ(last, 200000);
}

TEST(UrlDownload, FailuresMapToTheirKinds) {
  test_http::Server server;
  server.add_file("big", std::string(5000, 'b'));
  struct Case {
    std::string url;
    TDownloadStatus status;
  };
  // The last case relies on nothing listening on port 1.
  const Case cases[] = {
      {server.url("/missing"), TDownloadStatus::not_found},
      {server.url("/fail"), TDownloadStatus::request_failed},
      {server.url("/secret"), TDownloadStatus::auth_required},
      {server.url("/empty"), TDownloadStatus::no_data},
      {server.url("/to-ftp"), TDownloadStatus::unknown_protocol},
      {"ftp://127.0.0.1/x", TDownloadStatus::unknown_protocol},
      {"file:///etc/passwd", TDownloadStatus::unknown_protocol},
      {"http://127.0.0.1:1/x", TDownloadStatus::cannot_connect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    TempFile file;
    EXPECT_EQ(net::DownloadUrl(c.url, file.fd, {}).status, c.status);
    EXPECT_EQ(file.content(), "") << "nothing of an error answer is kept";
  }
  TempFile file;
  net::TDownloadOptions small;
  // The body has 5000 bytes, five times this limit.
  small.max_bytes = 1000;
  EXPECT_EQ(net::DownloadUrl(server.url("/file/big"), file.fd, {}, small).status,
            TDownloadStatus::failed);
}

TEST(UrlDownload, ProgressCanAbortASlowDownload) {
  test_http::Server server;
  TempFile file;
  const auto start = std::chrono::steady_clock::now();
  const auto result = net::DownloadUrl(server.url("/slow"), file.fd,
                                       [](int64_t received, int64_t) { return received < 5; });
  EXPECT_EQ(result.status, TDownloadStatus::aborted);
  // At one byte every 20 ms the whole body of 100000 bytes would take 2000 seconds, so ending
  // within 20 shows that the callback stopped it at about the fifth byte.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
