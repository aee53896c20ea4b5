/*
 * Checks that two exception types keep an error number and its message, given explicitly or taken
 * from errno. A table runs the same codes through both types, which differ only for a number the
 * system doesn't know; the second test then throws a copy and inspects it through the standard
 * base class.
 */
#include "support/pvarn/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(SystemError, KeepsCodeAndSystemText) {
  struct Row {
    int code;
    const char* system_text;
    const char* posix_text;
  };
  const Row rows[] = {
      {ENOENT, "No such file or directory", "No such file or directory"},
      {EACCES, "Permission denied", "Permission denied"},
      {99999, "", "Unknown error 99999"},  // no system text, but a C library text
  };
  for (const Row& r : rows) {
    const pvarn::system_error s(r.code);
    EXPECT_EQ(s.code(), r.code);
    EXPECT_STREQ(s.what(), r.system_text);
    const pvarn::posix_error p(r.code);
    EXPECT_EQ(p.code(), r.code);
    EXPECT_STREQ(p.what(), r.posix_text);
  }
}

TEST(SystemError, ReadsErrnoAndCopiesLikeAStandardError) {
  errno = ENOSPC;
  // Default construction picks up errno, so nothing that might change errno may come between the
  // assignment and this line.
  const pvarn::system_error original;
  const pvarn::system_error copy = original;
  try {
    throw copy;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(dynamic_cast<const pvarn::system_error&>(e).code(), ENOSPC);
    EXPECT_STREQ(e.what(), "No space left on device");
  }
}

}  // namespace
