/*
 * Sends five bytes through a gzip file on disk to check that an owning handle closes it. One
 * handle writes, a second takes over by move and closes on reset, and a later scope reads the
 * bytes back, which works only if that close flushed them.
 */
#include "support/pvarn/safe_handle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string temp_path() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/zerva_gzh_XXXXXX";
  // mkstemp overwrites the X's in place, so path must be writable; the descriptor goes because
  // gzopen opens by name.
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

TEST(SafeHandle, ClosesItsGzipFileWhenResetOrDestroyed) {
  const std::string path = temp_path();
  {
    PTSafeHandle<GZFileHandle> out(gzopen(path.c_str(), "wb9"));
    ASSERT_TRUE(out);
    ASSERT_EQ(gzwrite(out.get(), "hello", 5), 5);
    PTSafeHandle<GZFileHandle> moved(std::move(out));
    EXPECT_FALSE(out);
    EXPECT_EQ(moved.reset(), Z_OK);  // the data is complete once closed
    EXPECT_FALSE(moved);
    EXPECT_EQ(moved.reset(), 0);
  }
  {
    PTSafeHandle<GZFileHandle> in(gzopen(path.c_str(), "rb"));
    ASSERT_TRUE(in);
    char buf[8] = {};
    EXPECT_EQ(gzread(in.get(), buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
  }  // closed here; the sanitizer's leak check would catch a lost handle
  std::remove(path.c_str());
}

}  // namespace
