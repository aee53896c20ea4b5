// Opening a file by name takes only a regular file. A folder, a FIFO that
// nobody writes, a socket or a device, directly or at the end of links, is
// refused at once for reading and for writing, naming the file at the end
// of every link of the path, its folders' included, and stays as it was; a
// regular file opens blocking and close-on-exec. fd_istream reads a file as
// it is, whatever the sizes of the reads, and raises a failed read.
#include "support/pvarn/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>

#include "support/pvarn/fd_istream.h"
#include "support/pvarn/system_error.h"
#include "tests/support/non_regular_files.h"

namespace {

namespace fs = std::filesystem;

class RegularFile : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/regular_file_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The message of what opening path with flags raises; "opened" when it opens.
  static std::string refusal(const fs::path& path, int flags) {
    try {
      ::close(pvarn::open_regular_file(path.string(), flags));
      return "opened";
    } catch (const pvarn::file_error& e) {
      const bool create = flags & O_CREAT;
      EXPECT_EQ(e.failed_step(), create ? pvarn::file_error::step::create
                                        : pvarn::file_error::step::open);
      return e.what();
    }
  }

  fs::path dir;
};

class RegularFileOf : public RegularFile,
                      public testing::WithParamInterface<test_support::non_regular_kind> {};

TEST_P(RegularFileOf, ANonRegularFileIsRefusedAtOnce) {
  const fs::path node = dir / "node";
  MAKE_NON_REGULAR_OR_SKIP(GetParam(), node.string());
  fs::create_directory(dir / "sub");
  fs::create_symlink("node", dir / "node.lnk");
  fs::create_symlink("../node.lnk", dir / "sub" / "chain.lnk");
  fs::create_directory_symlink(".", dir / "here");
  const std::string named = "\"" + node.string() + "\"";
  const std::string read = "Cannot open file " + named + test_support::read_refusal_of(GetParam());
  const std::string save = test_support::refusal_of(GetParam());
  const struct {
    int flags;
    std::string message;
  } cases[] = {
      {O_RDONLY, read},
      {O_WRONLY, "Cannot open file " + named + save},
      {O_RDWR | O_CREAT | O_TRUNC, "Cannot create file " + named + save},
  };
  ::alarm(20);  // a wait for a FIFO's other end ends the program
  for (const char* name : {"node", "node.lnk", "sub/chain.lnk", "here/node", "here/sub/../node"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " with flags " + std::to_string(c.flags));
      const auto before = test_support::snapshot(dir);
      EXPECT_EQ(refusal(dir / name, c.flags), c.message);
      try {
        pvarn::refuse_unless_regular((dir / name).string(), c.flags);
        ADD_FAILURE() << "not refused";
      } catch (const pvarn::file_error& e) {
        EXPECT_EQ(e.what(), c.message);
      }
      EXPECT_EQ(test_support::snapshot(dir), before);
    }
  }
  ::alarm(0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegularFileOf, testing::ValuesIn(test_support::kNonRegularKinds),
                         test_support::kind_test_name);

TEST_F(RegularFile, ARegularFileOpensBlockingAndClosedOnExecAndAMissingOneIsNamed) {
  std::ofstream(dir / "data") << "contents";
  fs::create_symlink("data", dir / "data.lnk");
  for (const char* name : {"data", "data.lnk"}) {
    SCOPED_TRACE(name);
    const int fd = pvarn::open_regular_file((dir / name).string(), O_RDONLY);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char text[16] = {};
    EXPECT_EQ(::read(fd, text, sizeof text), 8);
    EXPECT_STREQ(text, "contents");
    ::close(fd);
  }
  EXPECT_EQ(refusal(dir / "missing", O_RDONLY),
            "Cannot open file \"" + (dir / "missing").string() + "\". No such file or directory");
  EXPECT_EQ(refusal(dir / "no" / "new", O_WRONLY | O_CREAT),
            "Cannot create file \"" + (dir / "no" / "new").string() +
                "\". No such file or directory");
  EXPECT_EQ(refusal(dir / "new", O_WRONLY | O_CREAT), "opened");
  EXPECT_TRUE(fs::is_regular_file(dir / "new"));
}

// Reads of random sizes, small ones through the buffer and large ones
// around it, and whole lines, give the file's bytes in order.
TEST_F(RegularFile, AStreamReadsTheFileWhateverTheSizesOfItsReads) {
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::string contents(300000, '\0');
  for (char& c : contents) c = static_cast<char>(random() % 7 == 0 ? '\n' : 'a' + random() % 26);
  std::ofstream(dir / "data", std::ios::binary) << contents;
  const std::string path = (dir / "data").string();
  pvarn::fd_istream in(pvarn::open_regular_file(path, O_RDONLY), path);
  std::string read;
  for (std::string piece; in;) {
    const unsigned how = random() % 3;
    if (how == 0) {
      if (std::getline(in, piece)) read += piece + (in.eof() ? "" : "\n");
      continue;
    }
    piece.resize(how == 1 ? random() % 100 + 1 : random() % 200000 + 65536);
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    read.append(piece, 0, static_cast<std::size_t>(in.gcount()));
  }
  EXPECT_EQ(read, contents);
}

// Every kind of read of a stream whose reads fail raises the system's
// reason naming the file, never the end of the file.
TEST_F(RegularFile, AFailedReadRaisesNamingTheFile) {
  const std::function<void(std::istream&)> reads[] = {
      [](std::istream& in) { in.get(); },
      [](std::istream& in) {
        std::string line;
        std::getline(in, line);
      },
      [](std::istream& in) {
        std::string block(100000, '\0');
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
      },
  };
  for (const auto& read : reads) {
    pvarn::fd_istream in(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), "the folder");
    try {
      read(in);
      ADD_FAILURE() << "no error";
    } catch (const pvarn::file_error& e) {
      EXPECT_STREQ(e.what(), "Cannot read file \"the folder\". Is a directory");
      EXPECT_EQ(e.failed_step(), pvarn::file_error::step::read);
    }
  }
}

}  // namespace
