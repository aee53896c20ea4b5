#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "components/cube/source_cache.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/stopwatch.h"
#include "platform/controls/application.h"
#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/memory_stream.h"
#include "tests/components/cube/cube_fixture.h"
#include "tests/components/cube/sales_fixture.h"
#include "tests/platform/net/test_http_server.h"

namespace cube_test {
namespace {

// Stands in for the storage layer: a "stored cube" here is cube source text
// with a header, which the reader imports.
void text_reader(TZervaCube* cube, TStream* stream, const TStoredCubeBound& bound) {
  std::string text(static_cast<size_t>(stream->Size()), '\0');
  stream->SetPosition(0);
  stream->Read(text.data(), static_cast<int32_t>(text.size()));
  if (text.rfind("broken", 0) == 0) throw EOLAPCubeRead(131);
  const bool fail_after_import = text.rfind("late:", 0) == 0;
  if (fail_after_import) text.erase(0, 5);
  const std::string path =
      ::testing::TempDir() + "stored_as_text_" + std::to_string(::getpid()) + ".csv";
  std::ofstream(path, std::ios::binary) << text;
  cube->ImportData(path, 1);
  std::remove(path.c_str());
  if (fail_after_import) throw EOLAPCubeRead(131);
  bound();
}

class CubeLoadTest : public SalesCube {
 public:
  void SetUp() override {
    SalesCube::SetUp();
    SetStoredCubeReader(&text_reader);
    stored_ = ::testing::TempDir() + "stored_" + std::to_string(::getpid()) + ".zc";
    std::ofstream(stored_, std::ios::binary)
        << "Region;Product;Date;Quantity;Amount\nEast;Figs;2024-01-02;1;2.5\n";
    cube->BeforeOpen = TNotifyEvent(this, &CubeLoadTest::on_before_open);
    cube->AfterBind = TNotifyEvent(this, &CubeLoadTest::on_after_bind);
    cube->AfterOpen = TNotifyEvent(this, &CubeLoadTest::on_after_open);
    cube->OnCubeLoaded = TNotifyEvent(this, &CubeLoadTest::on_loaded);
    cube->OnActionWait = TActionWaitEvent(this, &CubeLoadTest::on_wait);
  }
  void TearDown() override {
    SetStoredCubeReader(nullptr);
    std::remove(stored_.c_str());
  }
  void on_before_open(TObject*) { log.push_back("BeforeOpen"); }
  void on_after_bind(TObject*) { log.push_back("AfterBind"); }
  void on_after_open(TObject*) { log.push_back("AfterOpen"); }
  void on_loaded(TObject*) { log.push_back("OnCubeLoaded"); }
  void on_wait(TObject*, TWaitActionType, bool start) { log.push_back(start ? "wait+" : "wait-"); }
  void keep_errors(TObject*, Exception& e, bool& raise) {
    log.push_back("error: " + std::string(e.Message));
    raise = false;
  }

  std::string stored_;
  std::vector<std::string> log;
  test_http::Server server;
};

TEST_F(CubeLoadTest, SynchronousLoadFromAPathFiresTheLoadEvents) {
  cube->LoadCube(stored_, 0);
  ASSERT_TRUE(cube->get_active());
  EXPECT_EQ(records(cube.get()), (std::vector<std::string>{"East,Figs,1/2/2024 | 1 2.5"}));
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "wait+", "AfterBind", "AfterOpen",
                                           "OnCubeLoaded", "wait-"}));
  EXPECT_EQ(cube->get_data_path(), stored_);
  EXPECT_EQ(cube->SourceType(), 1);
  // Activation with a DataPath loads the stored cube again.
  cube->set_active(false);
  cube->set_active(true);
  EXPECT_TRUE(cube->get_active());
}

TEST_F(CubeLoadTest, LoadErrors) {
  cube->set_datasource(source.get());
  EXPECT_EQ(error_of([&] { cube->LoadCube(" ", 0); }), 151);
  EXPECT_EQ(cube->get_datasource(), source.get());
  EXPECT_THROW(cube->LoadCube(stored_ + ".missing", 0), EOLAPLoadingFailed);
  EXPECT_FALSE(cube->get_active());
  EXPECT_THROW(cube->LoadCube(server.url("/missing"), 0), EOLAPLoadingFailed);

  // A reader's error reaches OnErrorLoadingCube, which may keep it.
  std::ofstream(stored_, std::ios::binary) << "broken";
  EXPECT_THROW(cube->LoadCube(stored_, 0), EOLAPLoadingException);
  cube->OnErrorLoadingCube = TErrorLoadingCubeEvent(this, &CubeLoadTest::keep_errors);
  EXPECT_NO_THROW(cube->LoadCube(stored_, 0));
  EXPECT_FALSE(cube->get_active());
  EXPECT_EQ(log.back().rfind("error: ", 0), 0u);
  EXPECT_EQ(cube->get_data_path(), stored_);
  // A cube read in part before the error is not left active.
  std::ofstream(stored_, std::ios::binary)
      << "late:Region;Product;Date;Quantity;Amount\nEast;Figs;2024-01-02;1;2.5\n";
  cube->LoadCube(stored_, 0);
  EXPECT_FALSE(cube->get_active());
}

TEST_F(CubeLoadTest, AsynchronousDownloadBuildsTheCubeWhenWaitedFor) {
  std::ifstream in(stored_, std::ios::binary);
  server.add_file("cube.zc", std::string(std::istreambuf_iterator<char>(in), {}));
  cube->LoadCube(server.url("/file/cube.zc"), 1);
  cube->Wait4LoadingCube();
  EXPECT_TRUE(cube->get_active());
  EXPECT_FALSE(cube->LoadingCube());
}

TEST_F(CubeLoadTest, DeactivatingStopsALoad) {
  cube->LoadCube(server.url("/slow"), 1);
  EXPECT_TRUE(cube->LoadingCube());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  cube->set_active(false);
  EXPECT_THROW(cube->Wait4LoadingCube(), EOLAPLoadingTerminated);
  EXPECT_FALSE(cube->get_active());
  // A cube destroyed while loading gets no completion.
  cube->LoadCube(server.url("/slow"), 1);
  cube.reset();
}

TEST_F(CubeLoadTest, AStopAfterTheWorkersStepStillBuildsTheCube) {
  // The worker is held after its step (the local file checked) until the
  // stop has been asked for: the load goes on, builds the cube and fires
  // its events, as the README's Threads section says.
  std::atomic<bool> reached{false};
  std::atomic<bool> stopped{false};
  TSourceCache::after_load_step = [&] {
    reached = true;
    while (!stopped) std::this_thread::yield();
  };
  cube->LoadCube(stored_, 1);
  while (!reached) std::this_thread::yield();
  cube->StopLoadingCube();
  stopped = true;
  EXPECT_NO_THROW(cube->Wait4LoadingCube());
  TSourceCache::after_load_step = nullptr;
  EXPECT_TRUE(cube->get_active());
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "wait+", "AfterBind", "AfterOpen",
                                           "OnCubeLoaded", "wait-"}));
}

// Stands in for the storage layer's writer: the cube's records as text;
// "fail" in the path makes it write a little and then fail.
bool writer_fails = false;
void text_writer(TZervaCube* cube, TStream* stream) {
  const std::string head = "Region;Product;Date;Quantity;Amount\n";
  stream->WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
  if (writer_fails) throw EOLAPCubeWrite(140);
  const std::string rows = std::to_string(cube->get_datapoint_count()) + " records\n";
  stream->WriteBuffer(rows.data(), static_cast<int64_t>(rows.size()));
}

// A reader that moves DataPath, as binding a stored cube's properties does.
void path_moving_reader(TZervaCube* cube, TStream* stream, const TStoredCubeBound& bound) {
  cube->set_data_path("elsewhere.zc");
  text_reader(cube, stream, bound);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CubeLoadTest, SavingGoesThroughTheWriterAndReplacesAFileOnlyWhenComplete) {
  SetStoredCubeWriter(&text_writer);
  // A folder of the test's own, so that what stays in it can be listed.
  const std::string folder = ::testing::TempDir() + "cube_save_" + std::to_string(::getpid());
  std::filesystem::create_directory(folder);
  const std::string target = folder + "/cube.zc";
  std::ofstream(target, std::ios::binary) << "previous";
  cube->set_datasource(source.get());
  EXPECT_EQ(error_of([&] { cube->SaveCube(target); }), 64);  // inactive
  cube->set_active(true);
  EXPECT_EQ(error_of([&] { cube->SaveCube(static_cast<TStream*>(nullptr)); }), 27);
  log.clear();
  writer_fails = true;
  EXPECT_EQ(error_of([&] { cube->SaveCube(target); }), 140);
  writer_fails = false;
  EXPECT_EQ(file_text(target), "previous");
  EXPECT_EQ(log, (std::vector<std::string>{"wait+", "wait-"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

  cube->SaveCube(target);
  EXPECT_EQ(file_text(target), "Region;Product;Date;Quantity;Amount\n" +
                                   std::to_string(cube->get_datapoint_count()) + " records\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(folder);

  SetStoredCubeWriter(nullptr);
  TMemoryStream stream;
  EXPECT_EQ(error_of([&] { cube->SaveCube(&stream); }), 131);
}

TEST_F(CubeLoadTest, DataPathOutlivesWhatTheReaderSets) {
  SetStoredCubeReader(&path_moving_reader);
  cube->LoadCube(stored_, 0);
  EXPECT_TRUE(cube->get_active());
  EXPECT_EQ(cube->get_data_path(), stored_);
  std::ofstream(stored_, std::ios::binary) << "broken";
  EXPECT_THROW(cube->LoadCube(stored_, 0), EOLAPLoadingException);
  EXPECT_EQ(cube->get_data_path(), stored_);
  // From a stream the path stays what it was, empty here.
  cube->set_datasource(source.get());
  TMemoryStream stream;
  stream.WriteBuffer("broken", 6);
  EXPECT_THROW(cube->LoadCube(&stream), EOLAPCubeRead);
  EXPECT_EQ(cube->get_data_path(), "");
}

TEST_F(CubeLoadTest, StreamsNeedAReader) {
  SetStoredCubeReader(nullptr);
  TMemoryStream stream;
  EXPECT_EQ(error_of([&] { cube->LoadCube(&stream); }), 131);
  EXPECT_FALSE(cube->get_active());
}

// Code the load calls frees the cube, or starts another load that takes the
// first one's loader. Before the cube is read (the stopwatch's observer,
// BeforeOpen, AfterBind) the load ends with the cube's inactive error, or
// the aborted download's when another load took over; once it is read
// (AfterOpen, OnCubeLoaded) the load stands. Either way neither the cube nor
// the loader is read after it went, synchronously or when the completion
// runs in Wait4LoadingCube (in a windowed application, where the worker
// waits for it), and another load keeps the cube it opened.
enum class Hook { observer, before_open, after_bind, after_open, loaded };

struct CalledCodeCase {
  const char* name;
  Hook at;
  bool reload;  // else frees the cube
  bool asynchronous;
  int error;
  bool windowed = false;
};

// Makes the program a windowed application while it lives.
class Windowed {
 public:
  explicit Windowed(bool on) : on_(on), keep_(Application) {
    if (!on_) return;
    Application = &app_;
    IsConsole = false;
  }
  ~Windowed() {
    if (!on_) return;
    IsConsole = true;
    Application = keep_;
  }
  Windowed(const Windowed&) = delete;
  Windowed& operator=(const Windowed&) = delete;

 private:
  bool on_;
  TApplication* keep_;
  TApplication app_{nullptr};
};

class LoadCalledCodeTest : public CubeLoadTest, public ::testing::WithParamInterface<CalledCodeCase> {
 protected:
  void TearDown() override {
    RegisterStopwatchObserver(previous_);
    CubeLoadTest::TearDown();
  }
  void act() {
    if (!GetParam().reload) {
      cube.reset();
    } else if (!reloaded_) {
      reloaded_ = true;
      cube->LoadCube(stored_, 0);
    }
  }

  TStopwatchObserver previous_;
  bool reloaded_ = false;

 public:
  void on_hook(TObject*) { act(); }
};

TEST_P(LoadCalledCodeTest, NothingThatWentIsRead) {
  const CalledCodeCase& c = GetParam();
  const TNotifyEvent hook(this, &LoadCalledCodeTest::on_hook);
  switch (c.at) {
    case Hook::observer:
      previous_ = RegisterStopwatchObserver(
          TStopwatchObserver([this](TObject* sender, TStopwatchEvent, unsigned long, double cpu, double) {
            if (cpu == -1.0 && cube && sender == cube.get()) act();
          }));
      break;
    case Hook::before_open: cube->BeforeOpen = hook; break;
    case Hook::after_bind: cube->AfterBind = hook; break;
    case Hook::after_open: cube->AfterOpen = hook; break;
    case Hook::loaded: cube->OnCubeLoaded = hook; break;
  }
  TZervaCube* const loading = cube.get();
  {
    const Windowed windowed(c.windowed);
    const int error = error_of([&] {
      loading->LoadCube(stored_, c.asynchronous ? 1 : 0);
      if (c.asynchronous) loading->Wait4LoadingCube();
    });
    EXPECT_EQ(error, c.error);
  }
  if (!c.reload) {
    EXPECT_EQ(cube, nullptr);
    return;
  }
  ASSERT_TRUE(cube->get_active());
  EXPECT_EQ(records(cube.get()), (std::vector<std::string>{"East,Figs,1/2/2024 | 1 2.5"}));
  EXPECT_FALSE(cube->LoadingCube());
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, LoadCalledCodeTest,
    ::testing::Values(CalledCodeCase{"Observer_Free", Hook::observer, false, false, 64},
                      CalledCodeCase{"BeforeOpen_Free", Hook::before_open, false, false, 64},
                      CalledCodeCase{"AfterBind_Free", Hook::after_bind, false, false, 64},
                      CalledCodeCase{"AfterOpen_Free", Hook::after_open, false, false, 0},
                      CalledCodeCase{"OnCubeLoaded_Free", Hook::loaded, false, false, 0},
                      CalledCodeCase{"Observer_FreeAsync", Hook::observer, false, true, 64},
                      CalledCodeCase{"BeforeOpen_FreeAsync", Hook::before_open, false, true, 64},
                      CalledCodeCase{"AfterBind_FreeAsync", Hook::after_bind, false, true, 64},
                      CalledCodeCase{"AfterOpen_FreeAsync", Hook::after_open, false, true, 0},
                      CalledCodeCase{"OnCubeLoaded_FreeAsync", Hook::loaded, false, true, 0},
                      CalledCodeCase{"BeforeOpen_Reload", Hook::before_open, true, false, 102},
                      CalledCodeCase{"AfterBind_Reload", Hook::after_bind, true, false, 102},
                      CalledCodeCase{"AfterOpen_Reload", Hook::after_open, true, false, 0},
                      CalledCodeCase{"BeforeOpen_ReloadAsync", Hook::before_open, true, true, 102},
                      CalledCodeCase{"AfterBind_ReloadAsync", Hook::after_bind, true, true, 102},
                      CalledCodeCase{"OnCubeLoaded_ReloadAsync", Hook::loaded, true, true, 0},
                      CalledCodeCase{"BeforeOpen_FreeWindowed", Hook::before_open, false, true, 64, true},
                      CalledCodeCase{"AfterOpen_FreeWindowed", Hook::after_open, false, true, 0, true},
                      CalledCodeCase{"Observer_FreeWindowedSync", Hook::observer, false, false, 64, true},
                      CalledCodeCase{"AfterBind_FreeWindowed", Hook::after_bind, false, true, 64, true},
                      CalledCodeCase{"AfterBind_ReloadWindowed", Hook::after_bind, true, true, 102, true},
                      CalledCodeCase{"AfterOpen_ReloadWindowed", Hook::after_open, true, true, 0, true}),
    [](const ::testing::TestParamInfo<CalledCodeCase>& row) { return std::string(row.param.name); });

// In a windowed application an asynchronous load whose flags ask for its
// failure to be reported tells the application (OnException) when it
// fails, though nobody waits for it, whatever its handlers freed on the
// way; a failure that OnErrorLoadingCube kept is not reported.
enum class FreeAt { nowhere, before_open, wait_end, on_error, on_error_kept };

struct ReportCase {
  const char* name;
  FreeAt at;
  std::vector<std::string> heard;
};

class LoadReportTest : public CubeLoadTest, public ::testing::WithParamInterface<ReportCase> {
 public:
  void free_cube(TObject*) { cube.reset(); }
  void free_at_wait_end(TObject*, TWaitActionType, bool start) {
    if (!start) cube.reset();
  }
  void free_on_error(TObject*, Exception&, bool& raise) {
    raise = GetParam().at != FreeAt::on_error_kept;
    cube.reset();
  }
  void hear(TObject*, Exception* e) { heard.push_back(std::string(e->Message)); }

  std::vector<std::string> heard;
};

TEST_P(LoadReportTest, AFailureReachesTheApplicationWhateverWent) {
  const ReportCase& c = GetParam();
  std::ofstream(stored_, std::ios::binary) << "broken";
  if (c.at == FreeAt::before_open) cube->BeforeOpen = TNotifyEvent(this, &LoadReportTest::free_cube);
  if (c.at == FreeAt::wait_end)
    cube->OnActionWait = TActionWaitEvent(this, &LoadReportTest::free_at_wait_end);
  if (c.at == FreeAt::on_error || c.at == FreeAt::on_error_kept)
    cube->OnErrorLoadingCube = TErrorLoadingCubeEvent(this, &LoadReportTest::free_on_error);
  const Windowed windowed(true);
  Application->OnException = TExceptionEvent(this, &LoadReportTest::hear);
  cube->LoadCube(stored_, 3);
  // Nobody waits: the application's loop runs the completion.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (cube && heard.empty() && std::chrono::steady_clock::now() < deadline)
    Application->HandleMessage();
  EXPECT_EQ(cube == nullptr, c.at != FreeAt::nowhere);
  EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Frees, LoadReportTest,
    ::testing::Values(ReportCase{"Nothing", FreeAt::nowhere, {"General error handling microcube storage"}},
                      ReportCase{"BeforeOpen", FreeAt::before_open, {"Cannot perform operation on inactive cube."}},
                      ReportCase{"WaitEnd", FreeAt::wait_end, {"General error handling microcube storage"}},
                      ReportCase{"OnErrorLoadingCube", FreeAt::on_error, {"General error handling microcube storage"}},
                      ReportCase{"OnErrorLoadingCubeKeepingIt", FreeAt::on_error_kept, {}}),
    [](const ::testing::TestParamInfo<ReportCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace cube_test
