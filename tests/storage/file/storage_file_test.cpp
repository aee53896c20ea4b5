/*
 * Exercises saving and loading cubes by path on a real file system: the bytes and permissions of
 * the result, the errors raised, and which files remain after a save that succeeds, throws or is
 * killed. The fixture gives each test a fresh folder with a tmp subfolder that $TMPDIR names, so
 * counting directory entries reveals leftovers. Tests of failed saves first write a good file,
 * keep its bytes, provoke the failure and compare. In-memory saves serve as the reference for what
 * the path functions write.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "storage/file/storage_error.h"
#include "storage/file/storage_file.h"
#include "storage_test_util.h"
#include "support/pvarn/system_error.h"

namespace {

using namespace storage_test;
namespace fs = std::filesystem;

// Runs each test with $TMPDIR pointing at a folder of its own.
class StorageFiles : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/storage_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv below, which may invalidate the pointer getenv returned.
    saved = old ? old : "";
    // Tells an unset variable from one set to an empty string, so TearDown can restore either
    // state.
    had = old != nullptr;
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    fs::create_directory(dir / "tmp");
  }
  void TearDown() override {
    if (had)
      setenv("TMPDIR", saved.c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(dir);
  }
  // Counts direct entries without descending, and a subfolder counts as one: a folder with
  // cube.zcs and tmp gives 2 whatever tmp holds.
  std::size_t files_in(const fs::path& folder) const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  // Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string.
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
  std::string saved;
  bool had = false;
};

TEST_F(StorageFiles, NoTemporaryFileOutlivesASaveALoadOrAFailedLoad) {
  PTDirectSmartPtr<HyperCube> cube =
      make_cube({{ovt::id_int32, 0, 5}, {ovt::id_string_ptr, 0, 3}}, 50, 2, 4);
  const std::string bytes = save(*cube);
  EXPECT_EQ(files_in(dir / "tmp"), 0u) << "after the save";
  PTDirectSmartPtr<MicroStorage> storage = read_storage(bytes);
  EXPECT_EQ(files_in(dir / "tmp"), 0u) << "after the storage is read";
  PTDirectSmartPtr<HyperCube> loaded(new MicroCube(*storage));
  // Releases the test's own reference before the comparison, so the cube must hold by itself
  // whatever it needs from the storage.
  storage = nullptr;
  EXPECT_EQ(files_in(dir / "tmp"), 0u);
  expect_same_cube(*cube, *loaded);

  // One cut falls in the middle; the other removes two bytes from the gzip trailer of the last
  // fact plane, so even a nearly complete file has to be refused.
  for (std::size_t cut : {bytes.size() / 2, bytes.size() - 2}) {
    try {
      load(bytes.substr(0, cut));
      ADD_FAILURE() << cut;
    } catch (const storage_error&) {
    }
    EXPECT_EQ(files_in(dir / "tmp"), 0u) << cut;
  }
}

TEST_F(StorageFiles, SavesAndLoadsAPath) {
  PTDirectSmartPtr<HyperCube> cube =
      make_cube({{ovt::id_char, 3, 6}, {ovt::id_double, 0, 4}}, 40, 1, 5);
  const fs::path path = dir / "cube.zcs";
  save_storage_file(path.string(), *cube, 0x10000000, nullptr);
  // No metadata is written, so the mode word leaves no trace and the in-memory save gives the same
  // bytes.
  EXPECT_EQ(contents(path), save(*cube));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // umask can be read just by setting it, hence the swap and immediate restore. With a mask of 022
  // the file must have mode 0644, as a normally created file would, and not the 0600 that mkstemp
  // gives.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  PTDirectSmartPtr<MicroStorage> storage = load_storage_file(path.string(), nullptr);
  expect_same_cube(*cube, *PTDirectSmartPtr<HyperCube>(new MicroCube(*storage)));
  EXPECT_THROW(load_storage_file((dir / "none").string(), nullptr), pvarn::posix_error);
  try {
    load_storage_file(dir.string(), nullptr);
    ADD_FAILURE() << "a folder was read";
  } catch (const pvarn::file_error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir.string() +
                                         "\". It is a folder; a read takes only a regular file");
  }
  EXPECT_EQ(files_in(dir), 2u) << "the file and the temporary folder";
}

TEST_F(StorageFiles, AFailedSaveLeavesThePreviousFileIntact) {
  PTDirectSmartPtr<HyperCube> cube = make_cube({{ovt::id_int32, 0, 5}}, 20, 1, 6);
  const fs::path path = dir / "cube.zcs";
  save_storage_file(path.string(), *cube, 0, nullptr);
  const std::string before = contents(path);

  // Throws after seven bytes were accepted, so the save is abandoned with output already under
  // way. The exception has to reach the caller as a runtime_error.
  struct Failing : MicroAttrWriter {
    void write(pvarn::raw_ostream& out) override {
      out.write("partial", 7);
      throw std::runtime_error("metadata failed");
    }
  } failing;
  EXPECT_THROW(save_storage_file(path.string(), *cube, 0, &failing), std::runtime_error);
  // A dimension type without a storage code fails after the preamble was written.
  PTDirectSmartPtr<HyperCube> money = make_cube({{ovt::id_int32, 0, 5}}, 20, 1, 6);
  ovt::SLayout layout;
  layout.items.emplace_back(ovt::id_money, 0, 0u, "M");
  // Replaces the record type alone; the dimension data stays that of the int32 cube.
  money->record_type = ovt::SType(std::string(), layout);
  EXPECT_THROW(save_storage_file(path.string(), *money, 0, nullptr), internal_error);
  EXPECT_THROW(save_storage_file(path.string(), *cube, 0x20000000, nullptr), bad_header);

  EXPECT_EQ(contents(path), before);
  EXPECT_EQ(files_in(dir), 2u) << "no file of a failed save remains";
  // With no parent folder the save cannot create its file, which is reported as a system error.
  EXPECT_THROW(save_storage_file((dir / "missing" / "cube.zcs").string(), *cube, 0, nullptr),
               pvarn::posix_error);
}

// A save killed by SIGKILL at any point keeps the previous file and leaves no
// file of its own, beside the target or among the temporaries. The child
// stops inside the save, where the metadata is written: the braids and facts
// are staged then.
// Keeps the process on the first processor it may use while it lives.
class OneProcessor {
 public:
  // Saves the current mask, then narrows it to its lowest processor: a mask of {2, 3, 5} becomes
  // {2}. Process id 0 means the calling thread, and threads it starts later inherit the narrowed
  // mask. The checks are EXPECT since a fatal assertion cannot be used in a constructor.
  OneProcessor() {
    EXPECT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &one);
        break;
      }
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof saved_, &saved_); }
  // A copy would restore the mask a second time, at the end of its own lifetime.
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t saved_;
};

// On one processor the columns are deflated one after the other; the bytes
// are those of a save on every processor. Fact 0 holds whole numbers, whose
// constant planes are shared.
TEST_F(StorageFiles, OneProcessorWritesTheBytesOfAThreadedSave) {
  PTDirectSmartPtr<HyperCube> cube = make_cube(
      {{ovt::id_int32, 0, 900}, {ovt::id_int32, 0, 800}, {ovt::id_char, 3, 9}}, 3000, 2, 7);
  // Whole numbers below 50 need at most five fraction bits, which lie in bytes 6 and 5 of the
  // double. Bytes 0 to 4 are therefore zero in every record, giving five identical planes.
  for (unsigned r = 0; r < 3000; ++r) cube->facts(0)[r] = static_cast<double>(r % 50);
  // Taken before the processor mask is narrowed; the order matters for the comparison.
  const std::string threaded = save(*cube);
  const fs::path path = dir / "cube.zcs";
  {
    // The inner scope ends the restriction as soon as the file is written.
    OneProcessor one;
    save_storage_file(path.string(), *cube, 0x10000000, nullptr);
  }
  EXPECT_EQ(contents(path), threaded);
  expect_same_cube(*cube, *load(contents(path)));
}

TEST_F(StorageFiles, ASaveKilledMidwayLeavesThePreviousFileAndNothingElse) {
  PTDirectSmartPtr<HyperCube> cube = make_cube({{ovt::id_int32, 0, 50}, {ovt::id_int32, 0, 20}}, 20000, 2, 7);
  const fs::path path = dir / "cube.zcs";
  save_storage_file(path.string(), *cube, 0, nullptr);
  const std::string before = contents(path);

  // The child reports through this pipe that it is inside the metadata writer, so the kill needs
  // no timing guess.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Each way out of this branch is _exit or the kill, so the child does not run the fixture's
  // TearDown, which would delete the parent's folder.
  if (child == 0) {
    struct Stalling : MicroAttrWriter {
      int signal_fd;
      void write(pvarn::raw_ostream& out) override {
        out.write("metadata", 8);
        if (::write(signal_fd, "!", 1) != 1) ::_exit(2);
        // pause returns after a handled signal, so it is repeated until SIGKILL ends the process.
        for (;;) ::pause();
      }
    } stalling;
    stalling.signal_fd = ready[1];
    save_storage_file(path.string(), *cube, 0x10000000, &stalling);
    ::_exit(3);
  }
  ::close(ready[1]);
  char signal_byte = 0;
  // Blocks until the child has signalled. The parent has closed its own write end, so a child that
  // exits early produces end of file: read returns 0 and the assertion fails where it would
  // otherwise hang.
  ASSERT_EQ(::read(ready[0], &signal_byte, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is gone before the folders are inspected.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that left through one of its _exit calls was not stopped inside the save, and the
  // checks below would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(contents(path), before);
  EXPECT_EQ(files_in(dir), 2u) << "the file and the temporary folder";
  EXPECT_EQ(files_in(dir / "tmp"), 0u);
}

}  // namespace
