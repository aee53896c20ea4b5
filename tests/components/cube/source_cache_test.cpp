/*
 * Runs TCubeFileDataCache over local files and URLs and checks the resulting state, error code,
 * completion call and leftover files. Load(0) returns the final state, whereas Load(1) returns
 * while a worker is still busy, and CheckError then waits, lets the completion run on the main
 * thread and raises any failure. The fixture supplies the completion, a test server and a private
 * temporary folder. Tests that depend on timing hold back the server or stop the worker in the
 * after_load_step hook. Those that replace the global Application and IsConsole must put them back
 * before they end.
 */
#include "components/cube/source_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "platform/controls/application.h"
#include "platform/controls/win_control.h"
#include "platform/rtl/main_thread.h"
#include "tests/components/cube/cube_fixture.h"
#include "tests/platform/net/test_http_server.h"

namespace cube_test {
namespace {

namespace fs = std::filesystem;

// Downloads go to a temporary folder of the test's own, so that leftovers show.
class SourceCacheTest : public ::testing::Test {
 protected:
  // The process id keeps test programs that run at the same time out of each other's folder. The
  // old TMPDIR is copied before setenv, which may invalidate the pointer from getenv, and
  // had_tmpdir_ tells an unset variable from an empty one.
  SourceCacheTest() {
    folder_ = fs::path(::testing::TempDir()) / ("source_cache_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const char* old = std::getenv("TMPDIR");
    old_tmpdir_ = old ? old : "";
    had_tmpdir_ = old != nullptr;
    ::setenv("TMPDIR", folder_.c_str(), 1);
  }
  // Removes the variable if there was none before, so that later tests in this process see the
  // original environment.
  ~SourceCacheTest() override {
    had_tmpdir_ ? ::setenv("TMPDIR", old_tmpdir_.c_str(), 1) : ::unsetenv("TMPDIR");
    fs::remove_all(folder_);
  }
  // Counts the files whose name starts with "zcube-": rfind with position 0 can match only at the
  // start. "zcube-1" counts, the "stored.zc" of local_file does not.
  int leftovers() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder_))
      n += entry.path().filename().string().rfind("zcube-", 0) == 0;
    return n;
  }
  // The unnamed stream closes at the end of its statement, so the bytes are in the file before the
  // path is returned. The name is fixed, and a second call in the same test overwrites the first
  // file.
  std::string local_file(const std::string& bytes) {
    const std::string path = (folder_ / "stored.zc").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Rewinds first, as the stream may have been left at any position.
  static std::string read_all(TStream* stream) {
    std::string out(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->Read(out.data(), static_cast<int32_t>(out.size()));
    return out;
  }

  // The completion: records its thread and what it read.
  void completed(TObject* sender) {
    // Count and thread are noted before the possible throw, so a failing completion is still seen
    // to have run.
    ++completions;
    completion_thread = std::this_thread::get_id();
    if (fail_completion) throw EOLAPStateError(65);
    content = read_all(static_cast<TSourceCache*>(sender)->get_source());
  }
  // The event points at the fixture, which outlives the loaders because they are locals of the
  // test bodies.
  TNotifyEvent completion() { return TNotifyEvent(this, &SourceCacheTest::completed); }

  int completions = 0;
  bool fail_completion = false;
  std::thread::id completion_thread;
  std::string content;
  test_http::Server server;

 private:
  fs::path folder_;
  std::string old_tmpdir_;
  bool had_tmpdir_ = false;
};

TEST_F(SourceCacheTest, SynchronousLoadOfALocalFile) {
  TCubeFileDataCache loader(completion(), local_file("stored bytes"));
  EXPECT_EQ(loader.Load(0), TSourceCache::sc_loaded);
  // No wait comes before this check: a synchronous load has run the completion by the time Load
  // returns.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completion_thread, MainThreadID);
  EXPECT_EQ(content, "stored bytes");
  EXPECT_EQ(loader.get_error_code(), 0);
  EXPECT_NO_THROW(loader.CheckError());
  // A new load starts from idle.
  EXPECT_EQ(loader.Load(0), TSourceCache::sc_loaded);
  EXPECT_EQ(completions, 2);
}

TEST_F(SourceCacheTest, MissingFileFails) {
  TCubeFileDataCache loader(completion(), "no_such_dir/cube.zc");
  EXPECT_EQ(loader.Load(0), TSourceCache::sc_failed);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(loader.get_error_code(), 106);
  // The slash before no_such_dir shows that the relative path was expanded before it went into the
  // message.
  EXPECT_NE(loader.error_text().find("/no_such_dir/cube.zc' is not found"), std::string::npos)
      << loader.error_text();
  EXPECT_THROW(loader.CheckError(), EOLAPLoadingFailed);
  // Asking a failed loader for its data raises the same error as CheckError, rather than giving an
  // empty stream.
  EXPECT_THROW(loader.get_source(), EOLAPLoadingFailed);
}

TEST_F(SourceCacheTest, DownloadLeavesNoTemporaryFile) {
  server.add_file("cube.zc", "downloaded bytes");
  TCubeFileDataCache loader(completion(), server.url("/file/cube.zc"));
  EXPECT_EQ(loader.Load(0), TSourceCache::sc_loaded);
  EXPECT_EQ(content, "downloaded bytes");
  // The loader is still alive here, so the temporary file went with the load and not with the
  // destructor.
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(SourceCacheTest, FailingUrlsGiveTheirMessages) {
  struct Case {
    std::string url;
    int code;
  };
  // An absent document on the server gives 106, the same code as an absent local file. The gopher
  // URL and the /to-ftp path share 110.
  const Case cases[] = {{server.url("/missing"), 106},
                        {server.url("/fail"), 114},
                        {server.url("/secret"), 112},
                        {server.url("/to-ftp"), 110},
                        {"gopher://127.0.0.1/x", 110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    TCubeFileDataCache loader(completion(), c.url);
    EXPECT_EQ(loader.Load(0), TSourceCache::sc_failed);
    EXPECT_EQ(loader.get_error_code(), c.code);
    EXPECT_THROW(loader.CheckError(), EOLAPLoadingFailed);
    EXPECT_EQ(leftovers(), 0);
  }
  // The counter runs on through the loop, so this covers all the cases.
  EXPECT_EQ(completions, 0);
}

TEST_F(SourceCacheTest, AsynchronousLoadCompletesInTheWaitingThreadOfAConsoleProgram) {
  server.add_file("cube.zc", "async");
  // The download cannot end before Load has returned, however busy the machine.
  server.hold();
  TCubeFileDataCache loader(completion(), server.url("/file/cube.zc"));
  EXPECT_EQ(loader.Load(1), TSourceCache::sc_loading);
  // Must come before CheckError, which would otherwise wait for a download that is still held.
  server.release();
  loader.CheckError();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completion_thread, MainThreadID);
  EXPECT_EQ(content, "async");
}

TEST_F(SourceCacheTest, TerminatingASlowDownload) {
  TCubeFileDataCache loader(completion(), server.url("/slow"));
  EXPECT_EQ(loader.Load(1), TSourceCache::sc_loading);
  // A second Load while one is running is refused with 101 and leaves the first one going.
  EXPECT_EQ(error_of([&] { loader.Load(1); }), 101);
  // Gives the worker time to get into the download, so that the stop meets a transfer under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  loader.TerminateLoading();
  // A stopped load raises its own exception class, which lets a caller tell it from a failed one.
  EXPECT_THROW(loader.CheckError(), EOLAPLoadingTerminated);
  EXPECT_EQ(loader.state(), TSourceCache::sc_terminated);
  EXPECT_EQ(loader.get_error_code(), 102);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(leftovers(), 0);
}

// The bytes load without trouble, but an error in the completion turns the whole load into a
// failure. The loader takes over its code, 65, and keeps the original exception as Inner.
TEST_F(SourceCacheTest, AFailingCompletionFailsTheLoad) {
  fail_completion = true;
  TCubeFileDataCache loader(completion(), local_file("x"));
  EXPECT_EQ(loader.Load(0), TSourceCache::sc_failed);
  EXPECT_EQ(loader.get_error_code(), 65);
  try {
    loader.CheckError();
    FAIL() << "reported success";
  } catch (const EOLAPLoadingException& e) {
    // ASSERT leaves the test here, as the next line would follow a null pointer.
    ASSERT_TRUE(e.Inner);
    EXPECT_EQ(e.Inner->ErrorCode, 65);
  }
}

TEST_F(SourceCacheTest, DestroyingALoaderLeavesNoCompletionPending) {
  {
    // This loader is destroyed while the slow download is still running; the one in the second
    // block has had time to finish its load.
    TCubeFileDataCache loader(completion(), server.url("/slow"));
    loader.Load(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  server.add_file("cube.zc", "done");
  {
    // Loaded but not yet waited for: the completion is dropped.
    TCubeFileDataCache loader(completion(), server.url("/file/cube.zc"));
    loader.Load(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Runs whatever calls are queued for the main thread. One left behind by a destroyed loader
  // would run here, raise the counter and use a dead object, so this has to follow both blocks.
  CheckSynchronize();
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(SourceCacheTest, ALoaderDestroyedAsItsWorkerEndsNeitherCompletesNorGoesFirst) {
  // The worker is held between its load step and the completion's hand-over
  // until its loader is being destroyed (the stop request is set), in a
  // console program and in a windowed one.
  TApplication app(nullptr);
  for (const bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowed" : "console");
    TApplication* keep = std::exchange(Application, windowed ? &app : Application);
    IsConsole = !windowed;
    completions = 0;
    // held and reached are shared with the worker and therefore atomic. whole is a plain bool: it
    // relies on the loader's destructor waiting for the worker before the main thread reads it.
    std::atomic<TSourceCache*> held{nullptr};
    std::atomic<bool> reached{false};
    bool whole = false;
    TSourceCache::after_load_step = [&] {
      TSourceCache* loader = held.load();
      reached = true;
      while (!loader->terminate_requested()) std::this_thread::yield();
      // Once the destructor of the derived class has finished, the object counts only as its base
      // and this cast gives null. A non-null result shows that the loader was still complete while
      // its worker used it.
      whole = dynamic_cast<TCubeFileDataCache*>(loader) != nullptr;
    };
    {
      TCubeFileDataCache loader(completion(), local_file("bytes"));
      // Set before Load, since the worker may reach the hook at once and reads the pointer there.
      held = &loader;
      loader.Load(1);
      while (!reached) std::this_thread::yield();
    }
    // The hook is static and refers to locals of this pass, so it must not stay set after them.
    TSourceCache::after_load_step = nullptr;
    CheckSynchronize();
    IsConsole = true;
    Application = keep;
    EXPECT_EQ(completions, 0) << "the completion of a dropped load ran";
    EXPECT_TRUE(whole) << "the loader was torn down while its worker still used it";
  }
}

TEST_F(SourceCacheTest, WindowedApplicationRunsTheCompletionOnTheMainThread) {
  TApplication app(nullptr);
  TApplication* keep = std::exchange(Application, &app);
  IsConsole = false;
  server.add_file("cube.zc", "windowed");
  {
    server.hold();
    TCubeFileDataCache loader(completion(), server.url("/file/cube.zc"));
    EXPECT_EQ(loader.Load(1), TSourceCache::sc_loading);
    server.release();
    loader.CheckError();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completion_thread, MainThreadID);
    EXPECT_EQ(content, "windowed");

    // A failure of an asynchronous load reaches the application once:
    // raised to the code that waits for it, else told to the application.
    int reported = 0;
    // A local struct cannot capture variables, so it gets the address of the counter.
    struct Catcher {
      int* count;
      void on_exception(TObject*, Exception* e) {
        ++*count;
        EXPECT_EQ(dynamic_cast<EOLAPLoadingFailed*>(e) != nullptr, true);
      }
    } catcher{&reported};
    app.OnException = TExceptionEvent(&catcher, &Catcher::on_exception);
    TCubeFileDataCache failing(completion(), server.url("/missing"));
    // The waiting CheckError takes this failure, so the application must not hear of it as well.
    failing.Load(3);
    EXPECT_THROW(failing.CheckError(), EOLAPLoadingFailed);
    EXPECT_EQ(reported, 0);
    TCubeFileDataCache unwaited(completion(), server.url("/missing"));
    unwaited.Load(3);
    // The time limit ends the loop if no report arrives, and the check below then fails with 0.
    // The first failing loader is still alive, so a late second report of its error would show as
    // 2.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reported == 0 && std::chrono::steady_clock::now() < deadline) app.HandleMessage();
    EXPECT_EQ(reported, 1);
  }
  IsConsole = true;
  Application = keep;
}

}  // namespace
}  // namespace cube_test
