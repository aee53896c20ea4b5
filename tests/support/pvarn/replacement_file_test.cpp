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
#include <optional>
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
  try {
    pvarn::replacement_file((dir / "missing" / "x").string());
    ADD_FAILURE() << "no error";
  } catch (const pvarn::file_error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + (dir / "missing" / "x").string() +
                                         "\". No such file or directory");
  }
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

// Plays a file system without unnamed files and, when asked, without locks
// (flock fails with ENOLCK, as on NFS without a lock manager).
class FileSystemWithout {
 public:
  explicit FileSystemWithout(bool locks) : saved_(pvarn::save_calls) {
    lock_calls = 0;
    pvarn::save_calls.open_unnamed = [](const char*) {
      errno = EOPNOTSUPP;
      return -1;
    };
    if (!locks)
      pvarn::save_calls.lock = [](int, int) {
        // A bound for a save that would try for ever.
        if (++lock_calls > 1000) return 0;
        errno = ENOLCK;
        return -1;
      };
  }
  ~FileSystemWithout() { pvarn::save_calls = saved_; }

  static inline int lock_calls = 0;

 private:
  pvarn::file_system_calls saved_;
};

// Where the file system has no unnamed files, a save first removes the
// temporaries of its target that killed saves left, and only what is
// provably one; anything else stays, and so does everything where unnamed
// files serve.
TEST_F(ReplacementFile, ASaveRemovesOnlyWhatIsProvablyItsOwnStaleTemporary) {
  const std::string stale_empty = ".cube.zmc.~olap-Ab12Cd34Ef56";
  const std::string stale_cube = ".cube.zmc.~olap-Gh78Ij90Kl12";
  put(dir / stale_empty, "");
  put(dir / stale_cube, std::string("YM\r\n") + "a cube's bytes");
  const std::set<std::string> others = {
      ".cube.zmc.~olap-Mn34Op56Qr78",  // not the library's content
      ".cube.zmc.~olap-Held00000000",  // a living save's
      ".cube.zmc.~olap-Linked000000",  // with a second link
      ".cube.zmc.~olap-Short",         // no random part of the form
      ".cube.zmc.~olap-Ab12Cd34Ef56x",
      ".other.zmc.~olap-Ab12Cd34Ef56",  // another target's
      "~olapbackup",
      "~olap2024Q1",
      "~olapAb12Cd",
      "~olapcubes1",  // the user's, or of earlier versions
      ".cube.zmc.~olap-Folder000000",
      ".cube.zmc.~olap-Symlink00000",
      ".cube.zmc.~olap-Fifo00000000",
      ".cube.zmc.~olap-Others000000",
      "second.link"};
  put(dir / ".cube.zmc.~olap-Mn34Op56Qr78", "the user's notes");
  put(dir / ".cube.zmc.~olap-Held00000000", "");
  put(dir / ".cube.zmc.~olap-Linked000000", "");
  fs::create_hard_link(dir / ".cube.zmc.~olap-Linked000000", dir / "second.link");
  for (const char* name :
       {".cube.zmc.~olap-Short", ".cube.zmc.~olap-Ab12Cd34Ef56x", ".other.zmc.~olap-Ab12Cd34Ef56",
        "~olapbackup", "~olap2024Q1", "~olapAb12Cd", "~olapcubes1"})
    put(dir / name, "");
  fs::create_directory(dir / ".cube.zmc.~olap-Folder000000");
  fs::create_symlink(dir / stale_empty, dir / ".cube.zmc.~olap-Symlink00000");
  ASSERT_EQ(::mkfifo((dir / ".cube.zmc.~olap-Fifo00000000").c_str(), 0600), 0);
  // Another user's, where this process may give it away.
  put(dir / ".cube.zmc.~olap-Others000000", "");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / ".cube.zmc.~olap-Others000000").c_str(), 65534, 65534), 0);
  }
  const int held = ::open((dir / ".cube.zmc.~olap-Held00000000").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  std::set<std::string> all = others;
  all.insert({"cube.zmc", stale_empty, stale_cube});
  {
    pvarn::replacement_file file(target);
    file.commit();
  }
  EXPECT_EQ(names(), all) << "unnamed files served: nothing is removed";
  {
    FileSystemWithout unnamed_files(true);
    pvarn::replacement_file file(target);
    write_all(file.descriptor(), "new");
    file.commit();
  }
  ::close(held);
  all.erase(stale_empty);
  all.erase(stale_cube);
  EXPECT_EQ(names(), all);
  EXPECT_EQ(contents(target), "new");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / ".cube.zmc.~olap-Others000000").c_str(), 0, 0), 0);
    {
      FileSystemWithout unnamed_files(true);
      pvarn::replacement_file file(target);
    }
    all.erase(".cube.zmc.~olap-Others000000");
  }
  {
    FileSystemWithout unnamed_files(true);
    pvarn::replacement_file file(target);
  }
  all.erase(".cube.zmc.~olap-Held00000000");
  EXPECT_EQ(names(), all) << "no longer held";
}

// A target whose name looks like a temporary is never taken for one, and a
// save that fails leaves it whole.
TEST_F(ReplacementFile, ATargetNamedLikeATemporaryIsNeverRemoved) {
  for (const std::string name : {"~olapcubes1", ".cube.zmc.~olap-Ab12Cd34Ef56"}) {
    SCOPED_TRACE(name);
    const std::string own = (dir / name).string();
    put(own, "");
    for (const bool unnamed : {true, false}) {
      std::optional<FileSystemWithout> file_system;
      if (!unnamed) file_system.emplace(true);
      pvarn::replacement_file dropped(own);
      write_all(dropped.descriptor(), "never committed");
    }
    EXPECT_TRUE(fs::exists(own));
    EXPECT_EQ(contents(own), "");
    fs::remove(own);
  }
}

// Without unnamed files and without locks a save goes on unlocked, makes one
// temporary and leaves none; no temporary is then provably stale.
TEST_F(ReplacementFile, WithoutLocksASaveEndsAndLeavesNothingOfItsOwn) {
  const std::string stale = ".cube.zmc.~olap-Ab12Cd34Ef56";
  put(dir / stale, "");
  FileSystemWithout file_system(false);
  {
    pvarn::replacement_file file(target);
    write_all(file.descriptor(), "new");
    file.commit();
  }
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(names(), (std::set<std::string>{"cube.zmc", stale}));
  EXPECT_LT(FileSystemWithout::lock_calls, 10);
  { pvarn::replacement_file dropped(target); }
  EXPECT_EQ(names(), (std::set<std::string>{"cube.zmc", stale}));
}

// A save killed while its temporary has a name leaves it; the next save
// removes it.
TEST_F(ReplacementFile, TheTemporaryOfAKilledSaveGoesWithTheNextSave) {
  FileSystemWithout file_system(true);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pvarn::replacement_file file(target);
    const std::string head = std::string("YM\r\n") + std::string(1 << 16, 'x');
    if (::write(file.descriptor(), head.data(), head.size()) < 0 || ::write(ready[1], "!", 1) != 1)
      ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char signal_byte = 0;
  ASSERT_EQ(::read(ready[0], &signal_byte, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_EQ(names().size(), 2u) << "the killed save's temporary";
  EXPECT_EQ(contents(target), "old contents");
  pvarn::replacement_file file(target);
  file.commit();
  EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"});
}

// A save through a symbolic link replaces the file at the end of the link
// chain, in that file's folder, and keeps the links; a dangling link gets
// its file. Another hard link keeps the old contents.
TEST_F(ReplacementFile, ASaveThroughALinkReplacesTheFileItPointsTo) {
  fs::create_directory(dir / "store");
  const fs::path real = dir / "store" / "real.zmc";
  put(real, "old real");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink("store/real.zmc", dir / "first.lnk");  // relative to its folder
  fs::create_symlink(dir / "first.lnk", dir / "second.lnk");
  fs::create_symlink("missing.zmc", dir / "store" / "dangling.lnk");
  fs::create_hard_link(target, dir / "hard.zmc");
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "named temporaries");
    std::optional<FileSystemWithout> file_system;
    if (!unnamed) file_system.emplace(true);
    for (const fs::path& path :
         {dir / "second.lnk", dir / "store" / "dangling.lnk", fs::path(target)}) {
      pvarn::replacement_file file(path.string());
      write_all(file.descriptor(), "new " + path.filename().string());
      file.commit();
    }
    EXPECT_TRUE(fs::is_symlink(dir / "first.lnk"));
    EXPECT_TRUE(fs::is_symlink(dir / "second.lnk"));
    EXPECT_TRUE(fs::is_symlink(dir / "store" / "dangling.lnk"));
    EXPECT_EQ(contents(real), "new second.lnk");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask, fs::perms(0640));
    EXPECT_EQ(contents(dir / "store" / "missing.zmc"), "new dangling.lnk");
    EXPECT_EQ(contents(target), "new cube.zmc");
    EXPECT_EQ(contents(dir / "hard.zmc"), "old contents");
    EXPECT_EQ(names(),
              (std::set<std::string>{"cube.zmc", "first.lnk", "second.lnk", "hard.zmc", "store"}));
  }
  fs::create_symlink("loop.lnk", dir / "loop.lnk");
  EXPECT_THROW(pvarn::replacement_file((dir / "loop.lnk").string()), pvarn::file_error);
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
  EXPECT_THROW(pvarn::open_unnamed_file((dir / "missing").string()), pvarn::file_error);
  FileSystemWithout file_system(true);
  const int named = pvarn::open_unnamed_file(dir.string());
  ASSERT_GE(named, 0);
  EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"});
  ::close(named);
}

}  // namespace
