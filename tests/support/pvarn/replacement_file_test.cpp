#include "support/pvarn/replacement_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/pvarn/system_error.h"

namespace {

namespace fs = std::filesystem;

class ReplacementFile : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/replacement_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    target = (dir / "cube.zmc").string();
    put(target, "old contents");
  }
  void TearDown() override { fs::remove_all(dir); }

  static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> names() const {
    std::set<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir)) all.insert(entry.path().filename().string());
    return all;
  }
  static void write_all(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  fs::path dir;
  std::string target;
};

TEST_F(ReplacementFile, TheNewFileHasNoNameUntilItReplacesTheTarget) {
  struct stat before;
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  {
    pvarn::replacement_file file(target);
    write_all(file.descriptor(), "new contents");
    EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"});
    EXPECT_EQ(contents(target), "old contents");
    file.commit();
  }
  EXPECT_EQ(contents(target), "new contents");
  EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"});
  struct stat after;
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u) << "the replaced file's permissions";
  EXPECT_NE(after.st_ino, before.st_ino);

  const std::string fresh = (dir / "fresh.zmc").string();
  {
    pvarn::replacement_file file(fresh);
    file.commit();
  }
  ASSERT_EQ(::stat(fresh.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, pvarn::new_file_mode());

  {
    pvarn::replacement_file dropped(target);
    write_all(dropped.descriptor(), "never committed");
  }
  EXPECT_EQ(contents(target), "new contents");
  EXPECT_EQ(names(), (std::set<std::string>{"cube.zmc", "fresh.zmc"}));
  EXPECT_THROW(pvarn::replacement_file((dir / "missing" / "x").string()), pvarn::posix_error);
}

TEST_F(ReplacementFile, ASaveKilledMidwayLeavesTheTargetWholeAndNoFileOfItsOwn) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pvarn::replacement_file file(target);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 4; ++i)
      if (::write(file.descriptor(), block.data(), block.size()) < 0) ::_exit(2);
    if (::write(ready[1], "!", 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char signal_byte = 0;
  ASSERT_EQ(::read(ready[0], &signal_byte, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"}) << "while the save runs";
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(contents(target), "old contents");
  EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"});
}

// Temporaries left by a save killed after its file got a name (or by a save
// on a file system without unnamed files) go with the next save; a
// temporary that a living save holds, and anything else, stay.
TEST_F(ReplacementFile, TheNextSaveRemovesStaleTemporariesOnly) {
  put(dir / "~olapAb12Cd", "stale");
  put(dir / "~olapHeld01", "in use");
  put(dir / "~olapShort", "not ours");
  put(dir / "~olapToo_Long", "not ours");
  put(dir / "notes~olapAb12Cd", "not ours");
  fs::create_directory(dir / "~olapFolder");
  fs::create_symlink(target, dir / "~olapLinked");
  const int held = ::open((dir / "~olapHeld01").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  pvarn::replacement_file file(target);
  write_all(file.descriptor(), "new");
  file.commit();
  ::close(held);

  EXPECT_EQ(names(), (std::set<std::string>{"cube.zmc", "~olapHeld01", "~olapShort", "~olapToo_Long",
                                            "notes~olapAb12Cd", "~olapFolder", "~olapLinked"}));
  EXPECT_EQ(contents(target), "new");
  pvarn::remove_stale_temporaries(dir.string() + "/");
  EXPECT_FALSE(fs::exists(dir / "~olapHeld01")) << "no longer held";
}

TEST_F(ReplacementFile, AnUnnamedFileIsNeverSeenInItsFolder) {
  const int fd = pvarn::open_unnamed_file(dir.string());
  ASSERT_GE(fd, 0);
  write_all(fd, "scratch");
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 7);
  EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"});
  ::close(fd);
  EXPECT_THROW(pvarn::open_unnamed_file((dir / "missing").string()), pvarn::posix_error);
}

}  // namespace
