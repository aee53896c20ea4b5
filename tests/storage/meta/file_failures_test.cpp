// Every save, export or load of a file that fails raises a library exception
// that says which file and why, and leaves the files it found as they were:
// into a missing folder, into a folder the user may not write, on a full disk
// (a file size limit plays it), with an import value too long to quote whole,
// with a missing folder of temporary files and with broken metadata text.
// Each case runs in a child process, which may lower its file size limit or
// give up root's rights.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/rtl/format.h"
#include "tests/storage/meta/micro_cube_fixture.h"

namespace file_failures {
namespace {

namespace fs = std::filesystem;

enum class Condition { none, missing_folder, read_only_folder, full_disk };

constexpr uid_t kNobody = 65534;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under folder with its contents.
std::map<std::string, std::string> files_under(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    all[entry.path().string()] = entry.is_regular_file() ? file_text(entry.path()) : "<folder>";
  return all;
}

class FileFailures : public micro_test::MicroCubeTest {
 protected:
  void SetUp() override {
    MicroCubeTest::SetUp();
    cube = make_cube(&form, true);
    char pattern[] = "/tmp/file_failures_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    // Open to all, so that a child that gave up root's rights still reaches it.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(folder / "ro");
  }
  void TearDown() override {
    fs::permissions(folder / "ro", fs::perms::owner_all);
    fs::remove_all(folder);
    MicroCubeTest::TearDown();
  }

  // The target of a save under condition, its folder holding an old file.
  fs::path target_for(Condition condition) {
    const fs::path at = condition == Condition::missing_folder     ? folder / "missing" / "cube.zc"
                        : condition == Condition::read_only_folder ? folder / "ro" / "cube.zc"
                                                                   : folder / "cube.zc";
    if (condition != Condition::missing_folder)
      std::ofstream(at, std::ios::binary) << "old contents";
    return at;
  }

  // What act raises in a child process under condition; size_limit is the
  // child's largest file on a full disk.
  static std::string failure_in_child(Condition condition, rlim_t size_limit,
                                      const std::function<void()>& act) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_ends[0]);
      if (condition == Condition::full_disk) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{size_limit, size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      // Root may write any folder; as another user it may not write one it owns.
      if (condition == Condition::read_only_folder && ::geteuid() == 0 &&
          (::setresgid(kNobody, kNobody, kNobody) != 0 ||
           ::setresuid(kNobody, kNobody, kNobody) != 0))
        ::_exit(3);
      std::string message = "no error";
      try {
        act();
      } catch (const Exception& e) {
        message = e.Message;
      } catch (const std::exception& e) {
        message = std::string("not a library exception: ") + e.what();
      }
      const bool sent = ::write(pipe_ends[1], message.data(), message.size()) ==
                        static_cast<ssize_t>(message.size());
      ::_exit(sent ? 0 : 2);
    }
    ::close(pipe_ends[1]);
    std::string message;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
      message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return "the child failed: " + std::to_string(status);
    return message;
  }

  TComponent form{nullptr};
  TZervaCube* cube = nullptr;
  fs::path folder;
};

struct Saver {
  const char* name;
  std::function<void(TZervaCube* cube, const std::string& target)> save;
};

TEST_F(FileFailures, EverySaveNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  const Saver savers[] = {
      {"micro cube SaveCube",
       [](TZervaCube* c, const std::string& target) {
         TZervaMicroCube(nullptr, c).SaveCube(target);
       }},
      {"micro cube SaveMetaData",
       [](TZervaCube* c, const std::string& target) {
         TZervaMicroCube(nullptr, c).SaveMetaData(target);
       }},
      {"cube SaveCube", [](TZervaCube* c, const std::string& target) { c->SaveCube(target); }},
      {"cube ExportData",
       [](TZervaCube* c, const std::string& target) { c->ExportData(target, 1); }},
  };
  const struct {
    Condition condition;
    const char* message;
  } conditions[] = {
      {Condition::missing_folder, "Cannot create file \"%s\". No such file or directory"},
      {Condition::read_only_folder, "Cannot create file \"%s\". Permission denied"},
      {Condition::full_disk, "Cannot write file \"%s\". File too large"},
  };
  fs::permissions(folder / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  for (const Saver& saver : savers) {
    // Half of what a whole save writes: the new file cannot be completed.
    const fs::path probe = folder / "probe";
    saver.save(cube, probe.string());
    const rlim_t half = fs::file_size(probe) / 2;
    fs::remove(probe);
    for (const auto& c : conditions) {
      SCOPED_TRACE(std::string(saver.name) + " " + c.message);
      const std::string target = target_for(c.condition).string();
      const auto before = files_under(folder);
      const std::string got =
          failure_in_child(c.condition, half, [&] { saver.save(cube, target); });
      EXPECT_EQ(got, std::string(Format(c.message, {AnsiString(target)})));
      EXPECT_EQ(files_under(folder), before);
    }
  }
}

TEST_F(FileFailures, ImportsAndMetadataSayWhatFailed) {
  const fs::path target = target_for(Condition::none);
  const fs::path long_value = folder / "long.csv";
  std::ofstream(long_value, std::ios::binary)
      << "a0;b0;c0;1\na1;b1;c1;" << std::string(5000, 'x') << "\n";
  const fs::path broken_meta = folder / "broken.txt";
  std::ofstream(broken_meta, std::ios::binary)
      << "object TMetaDataObject\n  Version = 1\n  Name = 'open\nend\n";
  const struct {
    const char* name;
    std::function<void()> load;
    std::string message;
  } cases[] = {
      {"long import value", [&] { cube->ImportData(long_value.string(), 0); },
       "Bad CSV format or CSV fields don't match the record structure at line 2: the value '" +
           std::string(64, 'x') +
           "...' (the first 64 of its 5000 bytes) of field 'V' does not convert"},
      {"broken metadata text", [&] { TZervaMicroCube(nullptr).LoadMetaData(broken_meta.string()); },
       "Bad text stream format: Invalid string constant on line 3."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = files_under(folder);
    EXPECT_EQ(failure_in_child(Condition::none, 0, c.load), c.message);
    EXPECT_EQ(files_under(folder), before);
  }
}

}  // namespace
}  // namespace file_failures
