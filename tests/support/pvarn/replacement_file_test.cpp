#include "support/pvarn/replacement_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "support/pvarn/system_error.h"
#include "tests/support/non_regular_files.h"

namespace {

namespace fs = std::filesystem;

// Forks a save of target that writes through `writes` and then waits to be
// killed; answers the child once its writing is done, or -1.
pid_t paused_save(const std::string& target, const std::function<bool(pvarn::replacement_file&)>& writes) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    pvarn::replacement_file file(target);
    if (!writes(file) || ::write(ready[1], "!", 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char signal_byte = 0;
  const bool written = child > 0 && ::read(ready[0], &signal_byte, 1) == 1;
  ::close(ready[0]);
  if (written) return child;
  if (child > 0) ::waitpid(child, nullptr, 0);
  return -1;
}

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
  static void write_all(pvarn::replacement_file& file, const std::string& bytes) {
    ASSERT_EQ(file.write(bytes.data(), bytes.size()), 0);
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
    write_all(file, "new contents");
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
    write_all(dropped, "never committed");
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
  const pid_t child = paused_save(target, [](pvarn::replacement_file& file) {
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 4; ++i)
      if (file.write(block.data(), block.size()) != 0) return false;
    return true;
  });
  ASSERT_GT(child, 0);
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
    pvarn::save_calls.open_unnamed = [](int) {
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

// The new file belongs to the saver: it takes the replaced file's
// permission bits, never setuid, setgid or sticky.
TEST_F(ReplacementFile, AReplacedFileTakesOnlyThePermissionBits) {
  for (const mode_t mode : {04755, 02750, 06711, 01640, 07777, 0604}) {
    for (const bool unnamed : {true, false}) {
      SCOPED_TRACE(std::to_string(mode) + (unnamed ? "" : " without unnamed files"));
      std::optional<FileSystemWithout> file_system;
      if (!unnamed) file_system.emplace(true);
      ASSERT_EQ(::chmod(target.c_str(), mode), 0);
      pvarn::replacement_file file(target);
      file.commit();
      struct stat after;
      ASSERT_EQ(::stat(target.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & 07777, mode & 0777);
    }
  }
}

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
    write_all(file, "new");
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
      write_all(dropped, "never committed");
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
    write_all(file, "new");
    file.commit();
  }
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(names(), (std::set<std::string>{"cube.zmc", stale}));
  EXPECT_LT(FileSystemWithout::lock_calls, 10);
  { pvarn::replacement_file dropped(target); }
  EXPECT_EQ(names(), (std::set<std::string>{"cube.zmc", stale}));
}

// A save killed while its temporary has a name leaves it, whatever it was
// writing (the data of any format, of any length); the next save removes it.
TEST_F(ReplacementFile, TheTemporaryOfAKilledSaveGoesWithTheNextSave) {
  FileSystemWithout file_system(true);
  const std::string cases[] = {
      std::string("YM\r\n") + std::string(1 << 16, 'x'),  // a cube storage
      "object TZervaMicroCube\r\n" + std::string(1 << 16, ' ') + "end\r\n",
      "a;b;c\r\n1;2;3\r\n",
      "<html><body><table></table></body></html>",
      "ab",
      "",
  };
  for (const std::string& data : cases) {
    SCOPED_TRACE(data.substr(0, 24));
    const pid_t child = paused_save(
        target, [&data](pvarn::replacement_file& file) { return file.write(data.data(), data.size()) == 0; });
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(names().size(), 2u) << "the killed save's temporary";
    EXPECT_EQ(contents(target), "old contents");
    pvarn::replacement_file file(target);
    file.commit();
    EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"});
    put(target, "old contents");
  }
}

// The data read, written, sought and resized through the file are what a
// file of their own would hold, named temporary or not (a seeded random
// sequence against a plain string).
TEST_F(ReplacementFile, TheFileHoldsItsDataWhereverItsFirstBytesWait) {
  const unsigned seed = std::random_device()();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
    std::optional<FileSystemWithout> file_system;
    if (round % 2) file_system.emplace(true);
    std::string oracle;
    std::size_t at = 0;
    pvarn::replacement_file file(target);
    for (int step = 0; step < 30; ++step) {
      const std::size_t where = random() % 9;
      switch (random() % 5) {
        case 0:
        case 1: {
          std::string bytes(random() % 7, '\0');
          for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
          ASSERT_EQ(file.write(bytes.data(), bytes.size()), 0);
          if (bytes.empty()) break;
          if (oracle.size() < at + bytes.size()) oracle.resize(at + bytes.size(), '\0');
          oracle.replace(at, bytes.size(), bytes);
          at += bytes.size();
          break;
        }
        case 2: {
          char buffer[16];
          const std::size_t n = random() % sizeof buffer;
          const ssize_t got = file.read(buffer, n);
          const std::size_t expected = at < oracle.size() ? std::min(n, oracle.size() - at) : 0;
          ASSERT_EQ(got, static_cast<ssize_t>(expected));
          EXPECT_EQ(std::string(buffer, expected),
                    oracle.substr(std::min(at, oracle.size()), expected));
          at += expected;
          break;
        }
        case 3:
          if (random() % 2) {
            ASSERT_EQ(file.seek(static_cast<off_t>(where), SEEK_SET), static_cast<off_t>(where));
            at = where;
          } else {
            const off_t back = -static_cast<off_t>(std::min(where, oracle.size()));
            at = oracle.size() + static_cast<std::size_t>(back);
            ASSERT_EQ(file.seek(back, SEEK_END), static_cast<off_t>(at));
          }
          break;
        default:
          ASSERT_EQ(file.resize(static_cast<off_t>(where)), 0);
          oracle.resize(where, '\0');
          break;
      }
    }
    file.commit();
    EXPECT_EQ(contents(target), oracle);
    EXPECT_EQ(names(), std::set<std::string>{"cube.zmc"});
  }
}

// While it has a name, the temporary starts with the library's signature
// on disk, whatever the data; the commit puts their own first bytes back.
TEST_F(ReplacementFile, ANamedTemporaryStartsWithTheSignatureUntilTheCommit) {
  FileSystemWithout file_system(true);
  for (const std::string data : {"a;b;c\r\n1;2;3\r\n", "ab", ""}) {
    pvarn::replacement_file file(target);
    write_all(file, data);
    std::set<std::string> all = names();
    all.erase("cube.zmc");
    ASSERT_EQ(all.size(), 1u);
    const std::string on_disk = contents(dir / *all.begin());
    EXPECT_EQ(on_disk.substr(0, 4), "YM\r\n");
    if (data.size() > 4) {
      EXPECT_EQ(on_disk.substr(4), data.substr(4));
    }
    file.commit();
    EXPECT_EQ(contents(target), data);
  }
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
      write_all(file, "new " + path.filename().string());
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

// Every file under folder with its contents, links with their texts.
std::map<std::string, std::string> tree(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string& what = all[entry.path().string()];
    if (entry.is_symlink()) {
      what = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      what = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return all;
}

// What a save of "new" to target says, made by the user saver in a child
// process: "" when it succeeds, else the error's text.
std::string save_as(uid_t saver, const std::string& target, bool unnamed) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (saver != ::geteuid() &&
        (::setresgid(saver, saver, saver) != 0 || ::setresuid(saver, saver, saver) != 0))
      ::_exit(3);
    std::optional<FileSystemWithout> file_system;
    if (!unnamed) file_system.emplace(true);
    std::string message;
    try {
      pvarn::replacement_file file(target);
      if (file.write("new", 3) != 0) ::_exit(4);
      file.commit();
    } catch (const pvarn::file_error& e) {
      message = e.what();
    }
    const bool sent = ::write(pipe_ends[1], message.data(), message.size()) ==
                      static_cast<ssize_t>(message.size());
    ::_exit(sent ? 0 : 2);
  }
  ::close(pipe_ends[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child failed: " + std::to_string(status);
  return message;
}

// In a folder that is sticky and writable by others (as /tmp is), a save
// follows a link only when it belongs to the saving user or to the folder's
// owner, whatever the system's fs.protected_symlinks says; another link
// there stops the save with an error naming it, and nothing is touched. A
// link elsewhere is followed, and an error past a link names the file the
// system refused. Each case runs as root and as a second user, with and
// without unnamed files.
TEST_F(ReplacementFile, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs other users: run the tests as root";
  constexpr uid_t kRoot = 0, kSecond = 65534, kThird = 65533;
  fs::permissions(dir, fs::perms(0755));
  // shared: root's, sticky and open to all; theirs: the same, the second
  // user's; open: writable by all, not sticky; home: the second user's
  // files; ro: root's, which the second user may not write.
  for (const auto& [name, mode, owner] : {std::tuple{"shared", 01777, kRoot},
                                          {"theirs", 01777, kSecond},
                                          {"open", 0777, kRoot},
                                          {"home", 0755, kSecond},
                                          {"ro", 0755, kRoot}}) {
    fs::create_directory(dir / name);
    ASSERT_EQ(::chown((dir / name).c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod((dir / name).c_str(), static_cast<mode_t>(mode)), 0);
  }
  const auto link = [&](const std::string& at, const std::string& to, uid_t owner) {
    fs::create_symlink(to, dir / at);
    ASSERT_EQ(::lchown((dir / at).c_str(), owner, owner), 0);
  };
  put(dir / "home" / "report.txt", "the saver's report");
  link("shared/foreign.zc", "../home/report.txt", kSecond);
  link("shared/dangling.zc", "../home/chosen.txt", kSecond);
  link("shared/folder", "../home", kSecond);
  link("shared/mine.zc", "../home/mine.txt", kRoot);
  link("shared/relay.zc", "foreign.zc", kRoot);
  link("theirs/owners.zc", "../home/owners.txt", kSecond);
  link("open/foreign.zc", "../home/open.txt", kSecond);
  link("shared/chain.zc", "../theirs/owners.zc", kRoot);
  link("shared/third.zc", "../home/third.txt", kThird);
  link("shared/own.zc", "../home/own.txt", kSecond);
  link("shared/roots.zc", (dir / "home" / "roots.txt").string(), kRoot);
  link("home/ro.zc", "../ro/cube.zc", kSecond);
  link("home/missing.zc", "../store/missing/cube.zc", kSecond);
  const std::string refused =
      ". It is another user's symbolic link in a folder that others may write; a save does "
      "not follow it";
  const struct {
    uid_t saver;
    const char* target;
    const char* written;  // what the save makes or replaces; nullptr when it fails
    std::string message;  // the failure's, after dir
  } cases[] = {
      {kRoot, "shared/foreign.zc", nullptr, "shared/foreign.zc\"" + refused},
      {kRoot, "shared/dangling.zc", nullptr, "shared/dangling.zc\"" + refused},
      {kRoot, "shared/folder/report.txt", nullptr, "shared/folder\"" + refused},
      {kRoot, "shared/relay.zc", nullptr, "shared/foreign.zc\"" + refused},
      {kRoot, "shared/mine.zc", "home/mine.txt", ""},
      {kRoot, "theirs/owners.zc", "home/owners.txt", ""},
      {kRoot, "shared/chain.zc", "home/owners.txt", ""},
      {kRoot, "open/foreign.zc", "home/open.txt", ""},
      {kSecond, "shared/third.zc", nullptr, "shared/third.zc\"" + refused},
      {kSecond, "shared/own.zc", "home/own.txt", ""},
      {kSecond, "shared/roots.zc", "home/roots.txt", ""},
      {kSecond, "home/ro.zc", nullptr, "ro/cube.zc\". Permission denied"},
      {kSecond, "home/missing.zc", nullptr, "store/missing/cube.zc\". No such file or directory"},
  };
  for (const bool unnamed : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.target) + " saved by " + std::to_string(c.saver) +
                   (unnamed ? "" : " without unnamed files"));
      const auto before = tree(dir);
      const std::string got = save_as(c.saver, (dir / c.target).string(), unnamed);
      if (!c.written) {
        EXPECT_EQ(got, "Cannot create file \"" + (dir / "").string() + c.message);
        EXPECT_EQ(tree(dir), before);
        continue;
      }
      EXPECT_EQ(got, "");
      EXPECT_TRUE(fs::is_symlink(dir / c.target));
      EXPECT_EQ(contents(dir / c.written), "new");
      fs::remove(dir / c.written);
      EXPECT_EQ(tree(dir), before);
    }
  }
}

// A save replaces only a regular file or makes a new one. Onto a folder, a
// FIFO, a socket or a device, directly or at the end of links, it fails
// with an error naming that file before anything is touched (a stale
// temporary of the same name stays too); one that takes the target's
// place while the save runs is found at the commit, and stays.
class ReplacementFileOnto : public ReplacementFile,
                            public testing::WithParamInterface<test_support::non_regular_kind> {};

TEST_P(ReplacementFileOnto, ANonRegularFileIsRefusedAndKept) {
  const std::string node = (dir / "node").string();
  MAKE_NON_REGULAR_OR_SKIP(GetParam(), node);
  fs::create_directory(dir / "sub");
  fs::create_symlink("node", dir / "node.lnk");
  fs::create_symlink("../node.lnk", dir / "sub" / "chain.lnk");
  put(dir / ".node.~olap-Ab12Cd34Ef56", "");
  const std::string refusal = test_support::refusal_of(GetParam());
  for (const bool unnamed : {true, false}) {
    std::optional<FileSystemWithout> file_system;
    if (!unnamed) file_system.emplace(true);
    for (const char* name : {"node", "node.lnk", "sub/chain.lnk"}) {
      SCOPED_TRACE(std::string(name) + (unnamed ? "" : " without unnamed files"));
      const auto before = test_support::snapshot(dir);
      try {
        pvarn::replacement_file file((dir / name).string());
        write_all(file, "new");
        file.commit();
        ADD_FAILURE() << "no error";
      } catch (const pvarn::file_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + node + "\"" + refusal);
      }
      EXPECT_EQ(test_support::snapshot(dir), before);
    }
  }
  const std::string late = (dir / "late").string();
  for (const bool unnamed : {true, false}) {
    for (const bool existed : {true, false}) {
      SCOPED_TRACE(std::string(existed ? "replacing a file" : "new") +
                   (unnamed ? "" : " without unnamed files"));
      std::optional<FileSystemWithout> file_system;
      if (!unnamed) file_system.emplace(true);
      if (existed) put(late, "old");
      const auto before = test_support::snapshot(dir);
      {
        pvarn::replacement_file file(late);
        write_all(file, "new");
        fs::remove(late);
        ASSERT_TRUE(test_support::make_non_regular(GetParam(), late));
        try {
          file.commit();
          ADD_FAILURE() << "no error";
        } catch (const pvarn::file_error& e) {
          EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + late + "\"" + refusal);
        }
        EXPECT_FALSE(file.committed());
      }
      auto after = test_support::snapshot(dir);
      struct stat kept, made;
      ASSERT_EQ(::lstat(late.c_str(), &kept), 0);
      ASSERT_EQ(::lstat(node.c_str(), &made), 0);
      EXPECT_EQ(kept.st_mode & S_IFMT, made.st_mode & S_IFMT)
          << "the file that took the target's place stays";
      after.erase(late);
      auto others = before;
      others.erase(late);
      EXPECT_EQ(after, others);
      fs::remove(late);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplacementFileOnto,
                         testing::ValuesIn(test_support::kNonRegularKinds),
                         test_support::kind_test_name);

}  // namespace
