/*
 * Checks file mappings in two steps: first the pure arithmetic that turns a byte range into an
 * aligned window, then real mappings of a temporary file. PMemoryMappedFile holds the file and
 * PMemMapping is a view of part of it that keeps a counted reference to it. The fixture creates
 * the file and fills it with known letters, and the tests compare what a view shows with that
 * content or with what the descriptor reads back.
 */
#include "support/pvarn/mem_mapping.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "support/pvarn/system_error.h"

namespace {

TEST(MemMappingWindow, AlignsDownToTheGranularity) {
  struct Row {
    std::uint64_t granularity, from, to, size;
    std::uint64_t start, length, offset;
  };
  // The length counts from the aligned start, not from the requested byte: 70000 rounds down to
  // 65536, leaving offset 4464 and length 80000 - 65536 = 14464.
  const Row rows[] = {
      {65536, 70000, 80000, 1 << 20, 65536, 14464, 4464},
      {65536, 70000, 70000, 200000, 65536, 134464, 4464},  // from = to: to the end
      {4096, 5000, 100, 10000, 4096, 5904, 904},          // from > to: to the end
      {4096, 0, 0, 10000, 0, 10000, 0},
      {4096, 8192, 10000, 10000, 8192, 1808, 0},
  };
  for (const Row& r : rows) {
    const PMemMapping::window_t w = PMemMapping::window(r.granularity, r.from, r.to, r.size);
    EXPECT_EQ(w.start, r.start) << r.from;
    EXPECT_EQ(w.length, r.length) << r.from;
    EXPECT_EQ(w.offset, r.offset) << r.from;
  }
}

TEST(MemMappingWindow, RefusesWindowsOutsideTheMapping) {
  // One byte past the end, a start past the end with an open range, and a range above 32 bits,
  // which would look like the valid 0 to 1 if it were truncated.
  for (auto [from, to] : {std::pair<std::uint64_t, std::uint64_t>{0, 10001}, {12288, 12288},
                          {1ull << 40, (1ull << 40) + 1}}) {
    try {
      PMemMapping::window(4096, from, to, 10000);
      ADD_FAILURE() << from;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "The mapping margins is out of range");
    }
  }
}

// A temporary file, removed at the end of the test.
class MappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkstemp overwrites the six X in place, so path_ holds the
    // real name afterwards.
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/zerva_map_XXXXXX";
    fd_ = mkstemp(path_.data());
    ASSERT_GE(fd_, 0);
    page_ = pvarn::allocation_granularity();
  }
  void TearDown() override {
    // fd_ is -1 when mkstemp failed or when a test has closed the descriptor itself.
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  void fill(std::size_t n) {
    content_.resize(n);
    // The period of 26 does not divide a page size that is a power of two, so a view of the wrong
    // page shows other letters: 4096 % 26 is 14.
    for (std::size_t i = 0; i < n; ++i) content_[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(write(fd_, content_.data(), n), static_cast<ssize_t>(n));
  }
  off_t file_size() const {
    struct stat st {};
    fstat(fd_, &st);
    return st.st_size;
  }

  std::string path_;
  int fd_ = -1;
  std::uint64_t page_ = 0;
  std::string content_;
};

TEST_F(MappedFileTest, ReadsWindowsOfTheWholeFileAfterTheCallerClosedIt) {
  fill(2 * page_ + 100);
  // A size of zero or less maps the file at its current size.
  PTDirectSmartPtr<PMemoryMappedFile> file(new PMemoryMappedFile(fd_, -5, 0));
  close(fd_);  // the mapping keeps its own descriptor
  fd_ = -1;
  EXPECT_EQ(file->size(), content_.size());

  const PMemMapping whole(file, 0);
  EXPECT_EQ(std::memcmp(whole.data(), content_.data(), content_.size()), 0);
  // Not on a page boundary, so data() has to point 3 bytes into the mapped page.
  const std::uint64_t from = page_ + 3;
  const PMemMapping window(file, from, from + 50, 0);
  EXPECT_EQ(std::string(window.data(), 50), content_.substr(from, 50));
}

TEST_F(MappedFileTest, ViewsKeepTheirFileAlive) {
  fill(100);
  PTDirectSmartPtr<PMemoryMappedFile> file(new PMemoryMappedFile(fd_, 0, 0));
  {
    PMemMapping view(file, 10, 20, 0);
    const PMemMapping copy = view;
    // One reference is the local pointer's and one is shared by the view and its copy; copying a
    // view adds none.
    EXPECT_EQ(file.instances(), 2);
    // Drops only the local reference; the copy must still be able to read.
    file.reset();
    EXPECT_EQ(std::string(copy.data(), 10), content_.substr(10, 10));
  }
  file = new PMemoryMappedFile(fd_, 0, 0);
  {
    const PMemMapping view(file, 0);
    EXPECT_EQ(file.instances(), 2);
  }
  EXPECT_EQ(file.instances(), 1);
}

TEST_F(MappedFileTest, WritableMappingExtendsTheFileAndWritesThrough) {
  fill(10);
  // The mode 2 asks for write access, and the size beyond the 10 bytes makes the constructor
  // lengthen the file.
  PTDirectSmartPtr<PMemoryMappedFile> file(new PMemoryMappedFile(fd_, 3 * page_, 2));
  EXPECT_EQ(file_size(), static_cast<off_t>(3 * page_));
  const PMemMapping tail(file, 2 * page_ + 1, 3 * page_, 2);
  std::memcpy(tail.data(), "xyz", 3);
  const PMemMapping head(file, 0, 10, 2);
  head.data()[0] = '!';
  char back[3];
  // Reads through the descriptor while the views are still alive, so the writes must reach the
  // file without an unmap.
  ASSERT_EQ(pread(fd_, back, 3, static_cast<off_t>(2 * page_ + 1)), 3);
  EXPECT_EQ(std::string(back, 3), "xyz");
  ASSERT_EQ(pread(fd_, back, 2, 0), 2);
  EXPECT_EQ(std::string(back, 2), "!b");
}

TEST_F(MappedFileTest, BadDescriptorsAreRefused) {
  // The second number assumes that the test process has no descriptor 9999 open.
  for (int fd : {-1, 9999}) {
    try {
      PMemoryMappedFile file(fd, 0, 0);
      ADD_FAILURE() << fd;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Attempt to open memory mapping on a bad file handle");
    }
  }
}

TEST_F(MappedFileTest, SystemRefusalsBecomeSystemErrors) {
  // Runs the action and expects a system_error with this code; an exception of another type leaves
  // the helper and fails the test.
  const auto expect_code = [](int code, auto&& action) {
    try {
      action();
      ADD_FAILURE() << code;
    } catch (const pvarn::system_error& e) {
      EXPECT_EQ(e.code(), code);
      EXPECT_STRNE(e.what(), "");
    }
  };
  // Must come before fill: the file is still empty, and a mapping of length zero is refused.
  expect_code(EINVAL, [&] { PMemoryMappedFile empty(fd_, 0, 0); });
  fill(100);
  // Read-only past the end of the file: reading there would fault.
  expect_code(EINVAL, [&] { PMemoryMappedFile beyond(fd_, 200, 0); });
  PTDirectSmartPtr<PMemoryMappedFile> read_only(new PMemoryMappedFile(fd_, 0, 0));
  // A view cannot ask for more access than its file was mapped with.
  expect_code(EACCES, [&] { PMemMapping write(read_only, 0, 10, 2); });
  // The file has 100 bytes, so an end of 101 is one too far.
  EXPECT_THROW(PMemMapping(read_only, 50, 101, 0), std::out_of_range);
  EXPECT_EQ(read_only.instances(), 1);  // the failed views gave their references back
}

}  // namespace
