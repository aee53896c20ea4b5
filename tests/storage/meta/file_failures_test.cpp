// Every save, export or load of a file that fails raises a library exception
// that says which file and why, and leaves the files it found as they were:
// into a missing folder, into a folder the user may not write (directly or
// through a link), on a full disk (a file size limit plays it), through
// another user's link in a folder shared by all, onto or from a file that
// is not a regular file, from a file larger than memory, with an import
// value too long to quote whole and with broken metadata text. A save
// killed midway where the file system has no unnamed files leaves a
// temporary that the next save removes. Each case runs in a child process,
// which may lower its file size limit or address space, or give up root's
// rights.
#include <gmock/gmock.h>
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
#include <optional>
#include <string>

#include "components/foundation/forms/re_editor.h"
#include "components/foundation/forms/stored_component.h"
#include "components/foundation/zerva_exceptions.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/form.h"
#include "platform/db/db_error.h"
#include "platform/db/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/format.h"
#include "tests/storage/meta/micro_cube_fixture.h"
#include "tests/support/killed_midway.h"
#include "tests/support/non_regular_files.h"

namespace file_failures {
namespace {

namespace fs = std::filesystem;

enum class Condition {
  none,
  missing_folder,
  read_only_folder,
  read_only_folder_through_link,
  full_disk,
  foreign_link,
  killed_midway,
  small_address_space,
};

constexpr uid_t kNobody = 65534;
// Seconds a child may take; every failure here is at once.
constexpr unsigned kPatience = 20;
// What a child with a small address space may map beyond what it has.
constexpr rlim_t kHeadroom = rlim_t{256} << 20;

// The bytes of address space the process has mapped.
rlim_t address_space() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
  return 0;
}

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
    cube->get_calc_context()->get_constants()->Add("Rate", 0.19);
    cube->get_calc_context()->get_functions()->Add("Net(x) =\nx -% #Rate");
    char pattern[] = "/tmp/file_failures_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    // Open to all, so that a child that gave up root's rights still reaches it.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(folder / "ro");
    // Where another user's link waits for a save to follow it.
    fs::create_directory(folder / "shared");
    fs::permissions(folder / "shared", fs::perms::all | fs::perms::sticky_bit);
    std::ofstream(folder / "report.txt", std::ios::binary) << "the saver's report";
    fs::create_symlink("../report.txt", folder / "shared" / "cube.zc");
    if (::geteuid() == 0) ::lchown((folder / "shared" / "cube.zc").c_str(), kNobody, kNobody);
    fs::create_symlink("ro/cube.zc", folder / "ro.zc");
  }
  void TearDown() override {
    fs::permissions(folder / "ro", fs::perms::owner_all);
    fs::remove_all(folder);
    MicroCubeTest::TearDown();
  }

  // The target of a save under condition, its folder holding an old file.
  fs::path target_for(Condition condition) {
    switch (condition) {
      case Condition::missing_folder:
        return folder / "missing" / "cube.zc";
      case Condition::foreign_link:
        return folder / "shared" / "cube.zc";
      case Condition::read_only_folder_through_link:
        std::ofstream(folder / "ro" / "cube.zc", std::ios::binary) << "old contents";
        return folder / "ro.zc";
      default:
        break;
    }
    const fs::path at =
        condition == Condition::read_only_folder ? folder / "ro" / "cube.zc" : folder / "cube.zc";
    std::ofstream(at, std::ios::binary) << "old contents";
    return at;
  }

  // What act raises in a child process under condition; size_limit is the
  // child's largest file on a full disk. A child that does not end within
  // kPatience is killed by SIGALRM. An exception that is not of the
  // expected kind, when one is given, is reported as such.
  static std::string failure_in_child(
      Condition condition, rlim_t size_limit, const std::function<void()>& act,
      const std::function<bool(const Exception&)>& expected = nullptr) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_ends[0]);
      ::alarm(kPatience);
      if (condition == Condition::full_disk || condition == Condition::killed_midway) {
        // Past the limit a write fails, or the signal it raises kills the save.
        if (condition == Condition::full_disk) ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{size_limit, size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (condition == Condition::small_address_space) {
        const rlimit limit{address_space() + kHeadroom, address_space() + kHeadroom};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
      }
      // Root may write any folder; as another user it may not write one it owns.
      if ((condition == Condition::read_only_folder ||
           condition == Condition::read_only_folder_through_link) &&
          ::geteuid() == 0 &&
          (::setresgid(kNobody, kNobody, kNobody) != 0 ||
           ::setresuid(kNobody, kNobody, kNobody) != 0))
        ::_exit(3);
      std::string message = "no error";
      try {
        act();
      } catch (const Exception& e) {
        message = (expected && !expected(e) ? "of another kind: " : "") + std::string(e.Message);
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
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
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

const Saver kSavers[] = {
    {"micro cube SaveCube",
     [](TZervaCube* c, const std::string& target) {
       TZervaMicroCube(nullptr, c).SaveCube(target);
     }},
    {"micro cube SaveMetaData",
     [](TZervaCube* c, const std::string& target) {
       TZervaMicroCube(nullptr, c).SaveMetaData(target);
     }},
    {"cube SaveCube", [](TZervaCube* c, const std::string& target) { c->SaveCube(target); }},
    {"cube ExportData", [](TZervaCube* c, const std::string& target) { c->ExportData(target, 1); }},
    {"calculation context Save",
     [](TZervaCube* c, const std::string& target) { c->get_calc_context()->Save(target); }},
};

// Half of what a whole save of saver writes: the new file cannot be completed.
rlim_t half_a_save(const Saver& saver, TZervaCube* cube, const fs::path& folder) {
  const fs::path probe = folder / "probe";
  saver.save(cube, probe.string());
  const rlim_t half = fs::file_size(probe) / 2;
  fs::remove(probe);
  return half;
}

TEST_F(FileFailures, EverySaveNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  const struct {
    Condition condition;
    const char* message;
    const char* named;  // what the message names, under folder; nullptr: the target
  } conditions[] = {
      {Condition::missing_folder, "Cannot create file \"%s\". No such file or directory", nullptr},
      {Condition::read_only_folder, "Cannot create file \"%s\". Permission denied", nullptr},
      // The folder the system refused, not the link that led there.
      {Condition::read_only_folder_through_link, "Cannot create file \"%s\". Permission denied",
       "ro/cube.zc"},
      {Condition::full_disk, "Cannot write file \"%s\". File too large", nullptr},
      {Condition::foreign_link,
       "Cannot create file \"%s\". It is another user's symbolic link in a folder that others "
       "may write; a save does not follow it",
       nullptr},
  };
  fs::permissions(folder / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  for (const Saver& saver : kSavers) {
    const rlim_t half = half_a_save(saver, cube, folder);
    for (const auto& c : conditions) {
      // Only root can give a link to another user.
      if (c.condition == Condition::foreign_link && ::geteuid() != 0) continue;
      SCOPED_TRACE(std::string(saver.name) + " " + c.message);
      const std::string target = target_for(c.condition).string();
      const std::string named = c.named ? (folder / c.named).string() : target;
      const auto before = files_under(folder);
      const std::string got =
          failure_in_child(c.condition, half, [&] { saver.save(cube, target); });
      EXPECT_EQ(got, std::string(Format(c.message, {AnsiString(named)})));
      EXPECT_EQ(files_under(folder), before);
    }
  }
}

// Where the file system has no unnamed files, a save killed midway leaves its
// temporary, whatever the format it writes, and the next save removes it.
TEST_F(FileFailures, TheTemporaryOfAKilledSaveGoesWithTheNextSave) {
  test_support::WithoutUnnamedFiles file_system;
  for (const Saver& saver : kSavers) {
    SCOPED_TRACE(saver.name);
    const rlim_t half = half_a_save(saver, cube, folder);
    const fs::path target = target_for(Condition::none);
    const auto before = files_under(folder);
    EXPECT_EQ(failure_in_child(Condition::killed_midway, half,
                               [&] { saver.save(cube, target.string()); }),
              "killed by signal " + std::to_string(SIGXFSZ));
    EXPECT_EQ(files_under(folder).size(), before.size() + 1) << "the killed save's temporary";
    EXPECT_EQ(file_text(target), "old contents");
    saver.save(cube, target.string());
    EXPECT_EQ(files_under(folder).size(), before.size());
    EXPECT_NE(file_text(target), "old contents");
  }
}

// Every save onto a folder, a FIFO, a socket or a device, directly or
// through a link to it or to its folder, names that file and leaves everything as it was, with
// unnamed files or without.
class FileFailuresOnto : public FileFailures,
                         public testing::WithParamInterface<test_support::non_regular_kind> {};

TEST_P(FileFailuresOnto, EverySaveRefusesANonRegularFile) {
  const fs::path node = folder / "node";
  MAKE_NON_REGULAR_OR_SKIP(GetParam(), node.string());
  fs::create_symlink("node", folder / "node.lnk");
  fs::create_directory_symlink(".", folder / "here");
  const std::string message =
      "Cannot create file \"" + node.string() + "\"" + test_support::refusal_of(GetParam());
  for (const bool unnamed : {true, false}) {
    std::optional<test_support::WithoutUnnamedFiles> file_system;
    if (!unnamed) file_system.emplace();
    for (const Saver& saver : kSavers) {
      for (const char* name : {"node", "node.lnk", "here/node"}) {
        SCOPED_TRACE(std::string(saver.name) + " to " + name +
                     (unnamed ? "" : " without unnamed files"));
        const auto before = test_support::snapshot(folder);
        EXPECT_EQ(failure_in_child(Condition::none, 0,
                                   [&] { saver.save(cube, (folder / name).string()); }),
                  message);
        EXPECT_EQ(test_support::snapshot(folder), before);
      }
    }
  }
}

struct Reader {
  const char* name;
  std::function<void(TZervaCube* cube, const std::string& path)> read;
  bool (*expected)(const Exception& e);
};

template <class E>
bool is(const Exception& e) {
  return dynamic_cast<const E*>(&e) != nullptr;
}

// The rich-text editor's Open command, with path chosen in its dialog. The
// dialog refuses what is no regular file in a message box, in the words of
// the read's error: that text is thrown here as the read's error.
void open_in_rich_text_editor(const std::string& path) {
  TApplication application(nullptr);
  Application = &application;
  TForm host(nullptr);
  auto* frame = CreateStored<Zervautils::TREEditorFrame>(&host);
  headless::set_dialog_handler([&](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->SetFileName(path.c_str());
    return true;
  });
  const size_t boxes = headless::message_boxes().size();
  frame->FileOpen(nullptr);
  if (headless::message_boxes().size() > boxes)
    throw EFOpenError(headless::message_boxes().back().Text);
}

const Reader kReaders[] = {
    {"cube ImportData", [](TZervaCube* c, const std::string& path) { c->ImportData(path, 0); },
     is<EOLAPRuntimeError>},
    {"cube ImportData of a file with a header line",
     [](TZervaCube* c, const std::string& path) { c->ImportData(path, 1); },
     is<EOLAPRuntimeError>},
    {"cube LoadCube", [](TZervaCube* c, const std::string& path) { c->LoadCube(path, 0); },
     is<EOLAPLoadingFailed>},
    {"micro cube LoadCube",
     [](TZervaCube*, const std::string& path) { TZervaMicroCube(nullptr).LoadCube(path); },
     is<EOLAPLoadingFailed>},
    {"micro cube LoadMetaData",
     [](TZervaCube*, const std::string& path) { TZervaMicroCube(nullptr).LoadMetaData(path); },
     is<EOLAPLoadingFailed>},
    {"calculation context Load",
     [](TZervaCube* c, const std::string& path) { c->get_calc_context()->Load(path); },
     is<EFOpenError>},
    {"bitmap LoadFromFile", [](TZervaCube*, const std::string& path) { TBitmap().LoadFromFile(path); },
     is<EFOpenError>},
    {"rich-text editor Open",
     [](TZervaCube*, const std::string& path) { open_in_rich_text_editor(path); },
     is<EFOpenError>},
    {"SQLite query Open",
     [](TZervaCube*, const std::string& path) {
       TSQLiteQuery query(nullptr);
       query.SetDatabaseName(path);
       query.SetSQL("SELECT 1");
       query.Open();
     },
     is<EDatabaseError>},
};

// Every read by name refuses a folder, a FIFO nobody writes, a socket or a
// device at once, directly or through a link to it or to its folder, naming
// the file at the end of the links; nothing waits and nothing reads as an empty success. The
// names have an extension, which the editor's Open dialog keeps.
TEST_P(FileFailuresOnto, EveryReadRefusesANonRegularFile) {
  const fs::path node = folder / "node.dat";
  MAKE_NON_REGULAR_OR_SKIP(GetParam(), node.string());
  fs::create_symlink("node.dat", folder / "node.lnk");
  fs::create_directory_symlink(".", folder / "here");
  const std::string message =
      "Cannot open file \"" + node.string() + "\"" + test_support::read_refusal_of(GetParam());
  for (const Reader& reader : kReaders) {
    for (const char* name : {"node.dat", "node.lnk", "here/node.dat"}) {
      SCOPED_TRACE(std::string(reader.name) + " of " + name);
      const auto before = test_support::snapshot(folder);
      EXPECT_EQ(failure_in_child(Condition::none, 0,
                                 [&] { reader.read(cube, (folder / name).string()); },
                                 reader.expected),
                message);
      EXPECT_EQ(test_support::snapshot(folder), before);
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// A read larger than the memory the process may have ends with a library
// error, never the process: the readers that take the whole file say they
// ran out of memory (the rich-text editor that it is past its limit), the
// others refuse what is no file of theirs on its first bytes (SQLite reads
// only what a statement needs); /dev/zero, which
// would never end, is refused at once. The sanitizers' own mappings leave
// no address space to limit.
TEST_F(FileFailures, EveryReadLargerThanMemoryEndsWithALibraryError) {
  const fs::path large = folder / "large.dat";
  std::ofstream(large).close();
  fs::resize_file(large, 3 * kHeadroom);  // sparse: zeros that take no disk
  fs::create_symlink("/dev/zero", folder / "zero.dat");
  // Metadata text whose one string runs on for longer than memory.
  const fs::path large_text = folder / "large.txt";
  std::ofstream(large_text) << "object TMetaDataObject\n  Version = 1\n  Name = '";
  fs::resize_file(large_text, 3 * kHeadroom);
  const std::string out_of_memory = "Out of memory: the system refused the memory this needs.";
  const std::map<std::string, std::string> of_large = {
      {"cube ImportData", out_of_memory},
      {"cube ImportData of a file with a header line", out_of_memory},
      {"cube LoadCube", "The stream is not a valid microcube storage"},
      {"micro cube LoadCube", "The stream is not a valid microcube storage"},
      {"micro cube LoadMetaData", "Bad stream format."},
      {"calculation context Load", out_of_memory},
      {"bitmap LoadFromFile", out_of_memory},
      // Past the editor's 256 MB: refused before it is read.
      {"rich-text editor Open", "Cannot read file \"" + large.string() +
                                    "\". File too large; a rich edit takes at most 256 MB"},
      {"SQLite query Open", "no error"},
  };
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    EXPECT_EQ(failure_in_child(Condition::small_address_space, 0,
                               [&] { reader.read(cube, (folder / "zero.dat").string()); },
                               reader.expected),
              "Cannot open file \"/dev/zero\". It is a character device; a read takes only a "
              "regular file");
    EXPECT_EQ(failure_in_child(Condition::small_address_space, 0,
                               [&] { reader.read(cube, large.string()); }),
              of_large.at(reader.name));
  }
  EXPECT_EQ(failure_in_child(Condition::small_address_space, 0,
                             [&] { TZervaMicroCube(nullptr).LoadMetaData(large_text.string()); }),
            out_of_memory);
}
#endif

// A read that fails is never taken for the end of the file: every read by
// name ends with a library error naming the file at the end of its links
// and the system's reason. Every read of /proc/self/mem (the reading
// process's, at the end of the link /proc/self) at its start fails with
// EIO. The bitmap takes the size the file claims, which is 0, before it
// reads (a file stream's read errors raise, stream_test.cpp).
TEST_F(FileFailures, EveryReadThatFailsNamesTheFileAndTheReason) {
  fs::create_symlink("/proc/self/mem", folder / "failing.dat");
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    const std::string got = failure_in_child(
        Condition::none, 0, [&] { reader.read(cube, (folder / "failing.dat").string()); });
    if (std::string(reader.name) == "bitmap LoadFromFile")
      EXPECT_EQ(got, "Invalid bitmap: bad stream size");
    else
      EXPECT_THAT(got, testing::MatchesRegex(
                           "Cannot read file \"/proc/[0-9]+/mem\"\\. Input/output error"));
  }
}

// A file past the rich-text editor's 256 MB is refused at once, named, in
// the words of the other reads.
TEST_F(FileFailures, TheRichTextEditorNamesAFileTooLargeForIt) {
  const fs::path large = folder / "large.rtf";
  std::ofstream(large).close();
  fs::resize_file(large, (std::uintmax_t{256} << 20) + 1);  // sparse: zeros that take no disk
  EXPECT_EQ(failure_in_child(Condition::none, 0, [&] { open_in_rich_text_editor(large.string()); },
                             is<EReadError>),
            "Cannot read file \"" + large.string() +
                "\". File too large; a rich edit takes at most 256 MB");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileFailuresOnto,
                         testing::ValuesIn(test_support::kNonRegularKinds),
                         test_support::kind_test_name);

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
