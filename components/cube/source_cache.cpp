#include "components/cube/source_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "components/foundation/zerva_message_ids.h"
#include "platform/classes/file_stream.h"
#include "platform/controls/application.h"
#include "platform/controls/window_system.h"
#include "platform/net/url_download.h"
#include "platform/rtl/main_thread.h"
#include "platform/rtl/thread.h"
#include "platform/rtl/win32.h"
#include "support/pvarn/regular_file.h"
#include "support/pvarn/system_error.h"

// The worker of one load: runs the load step, signals its event and, in a
// windowed application, hands the completion to the main thread.
//
// The completion's fate is one atomic state, so that dropping it and handing
// it over never interleave: a drop before the hand-over leaves nothing
// pending, a drop after it takes back what was handed over.
class TLoadingThread : public TThread {
 public:
  // Its hand-over to the main thread is the library's own code.
  using TLibraryCode = TLoadingThread;

  TLoadingThread(std::function<void()> completion, std::function<void()> load, bool windowed)
      : TThread(true),
        event_(CreateEventA(nullptr, 1, 0, nullptr)),
        completion_(std::move(completion)),
        load_(std::move(load)),
        windowed_(windowed) {
    if (!event_) throw EOSError("Cannot create the loader's event", 0);
  }
  ~TLoadingThread() override { CloseHandle(event_); }

  HANDLE event() const { return event_; }
  bool windowed() const { return windowed_; }
  // Whether the completion was handed over and has neither run nor been
  // dropped.
  bool completion_pending() const { return fate_ == pending; }
  // Whether the completion runs now (on the main thread).
  bool completion_running() const { return fate_ == running; }
  // Runs the completion when it is still pending. The completion may
  // destroy this thread object (in a console program, where the worker has
  // ended): nothing of it is touched afterwards.
  void do_pending() {
    uint8_t expected = pending;
    if (fate_.compare_exchange_strong(expected, running)) completion_();
  }
  // The completion will not run (one that runs goes on).
  void drop_completion() {
    if (fate_ != running) fate_ = finished;
  }

  std::atomic<bool> terminate_requested{false};

 protected:
  void Execute() override {
    load_();
    if (TSourceCache::after_load_step) TSourceCache::after_load_step();
    uint8_t expected = loading;
    const bool handed_over = fate_.compare_exchange_strong(expected, pending);
    SetEvent(event_);
    if (windowed_ && handed_over) Synchronize(TThreadMethod(this, &TLoadingThread::do_pending));
  }

 private:
  // loading: the load step runs; pending: handed over; running: runs or
  // ran; finished: dropped.
  enum : uint8_t { loading, pending, running, finished };

  HANDLE event_;
  std::function<void()> completion_;
  std::function<void()> load_;
  bool windowed_;
  std::atomic<uint8_t> fate_{loading};
};

namespace {

// The loads waited for on this thread, innermost first. A completion whose
// code freed its loader leaves its error to the load's waiter: the worker
// that handed the completion over (in a windowed application) is no place
// for it.
struct load_waiter {
  const TSourceCache* loader;
  std::exception_ptr error;
  load_waiter* outer;
};
thread_local load_waiter* g_load_waiters = nullptr;

class waiting_for {
 public:
  explicit waiting_for(const TSourceCache* loader) : waiter_{loader, nullptr, g_load_waiters} {
    g_load_waiters = &waiter_;
  }
  ~waiting_for() { g_load_waiters = waiter_.outer; }
  waiting_for(const waiting_for&) = delete;
  waiting_for& operator=(const waiting_for&) = delete;
  // Raises the error a completion left for this load.
  void raise_left_error() const {
    if (waiter_.error) std::rethrow_exception(waiter_.error);
  }

 private:
  load_waiter waiter_;
};

load_waiter* waiter_of(const TSourceCache* loader) {
  for (load_waiter* w = g_load_waiters; w; w = w->outer)
    if (w->loader == loader) return w;
  return nullptr;
}

bool windowed_application() {
  return Application && IsWindowedApplication();
}

// Workers let go while their completion ran up the stack. A worker ends only
// once that completion returned, so waiting for it any sooner (in a message
// loop of the completion's own code, such as another load's wait) would wait
// for itself: each is freed once it has ended, at the next load or wait, or
// when the program ends. Main thread only.
class retired_workers {
 public:
  retired_workers() = default;
  retired_workers(const retired_workers&) = delete;
  retired_workers& operator=(const retired_workers&) = delete;
  ~retired_workers() {
    for (auto& worker : list_) worker->WaitFor();
  }
  void add(std::unique_ptr<TLoadingThread> worker) { list_.push_back(std::move(worker)); }
  void free_finished() {
    std::erase_if(list_, [](const std::unique_ptr<TLoadingThread>& worker) {
      if (!worker->Finished()) return false;
      worker->WaitFor();
      return true;
    });
  }

 private:
  std::vector<std::unique_ptr<TLoadingThread>> list_;
};

retired_workers& retired() {
  static retired_workers workers;
  return workers;
}

[[noreturn]] void raise_failed(int id, const AnsiString& path) {
  const TVarRec args[] = {path};
  throw EOLAPLoadingFailed(id, OLAPException::format_message(id, args, 0));
}

int message_of(net::TDownloadStatus status) {
  using net::TDownloadStatus;
  switch (status) {
    case TDownloadStatus::bad_url:
      return ERR_DOWNLOAD_BADURL;
    case TDownloadStatus::cannot_connect:
      return ERR_DOWNLOAD_CONNECT;
    case TDownloadStatus::not_found:
      return ERR_DOWNLOAD_RESOURCE;
    case TDownloadStatus::no_data:
      return ERR_DOWNLOAD_NODATA;
    case TDownloadStatus::auth_required:
      return ERR_DOWNLOAD_AUTH;
    case TDownloadStatus::request_failed:
      return ERR_DOWNLOAD_REQFAILED;
    case TDownloadStatus::timeout:
      return ERR_DOWNLOAD_TIMEOUT;
    case TDownloadStatus::unknown_protocol:
      return ERR_DOWNLOAD_PROTOCOL;
    case TDownloadStatus::security:
      return ERR_DOWNLOAD_SECURITY;
    case TDownloadStatus::redirect_failed:
      return ERR_DOWNLOAD_REDIRECTION;
    case TDownloadStatus::out_of_memory:
      return ERR_DOWNLOAD_MEMORY;
    default:
      return ERR_DOWNLOAD_FAILED;
  }
}

// How a load ends for an error of its step or its completion: a stop, or
// the load given up for another one, ends it terminated; anything else
// fails it, with the library exception that ended it, if any.
struct load_failure {
  int code;
  AnsiString text;
  TSourceCache::TState state;
  std::unique_ptr<OLAPException> exception;
};

load_failure failure_of(const std::exception_ptr& error) {
  const auto ended = [](int code) {
    return code == ERR_DOWNLOAD_TERMINATED ? TSourceCache::sc_terminated : TSourceCache::sc_failed;
  };
  try {
    std::rethrow_exception(error);
  } catch (const EOLAPLoadingError& e) {
    return {e.ErrorCode, e.Message, ended(e.ErrorCode), nullptr};
  } catch (const OLAPException& e) {
    return {e.ErrorCode, e.Message, ended(e.ErrorCode), std::unique_ptr<OLAPException>(e.Clone())};
  } catch (const Exception& e) {
    return {2, e.Message, TSourceCache::sc_failed, nullptr};
  } catch (const std::exception& e) {
    return {2, e.what(), TSourceCache::sc_failed, nullptr};
  } catch (...) {
    return {2, OLAPException::GetMessageFormat(2), TSourceCache::sc_failed, nullptr};
  }
}

// What waiting for a failed load raises.
[[noreturn]] void raise_failure(int code, const AnsiString& text, const OLAPException* exception) {
  if (!exception) throw EOLAPLoadingFailed(code, text);
  throw EOLAPLoadingException(code, text, exception->Clone());
}

// Reports a failed load that nobody waits for to the application, as an
// error of a message it handles; nothing the application's handler raises
// goes further. A load waited for raises its failure to the waiter: it is
// reported once, there.
void tell_application(const TSourceCache* loader, const load_failure& failure) {
  if (failure.state != TSourceCache::sc_failed || !Application || waiter_of(loader)) return;
  try {
    raise_failure(failure.code, failure.text, failure.exception.get());
  } catch (Exception& e) {
    try {
      if (Application->OnException)
        Application->OnException(Application, &e);
      else
        Application->ShowException(&e);
    } catch (...) {
    }
  }
}

std::string temporary_folder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

AnsiString URLDownloadToCache(const AnsiString& path,
                              const std::function<bool(int64_t, int64_t)>& progress,
                              bool& downloaded) {
  downloaded = false;
  if (!net::IsUrl(path)) {
    std::error_code ec;
    const AnsiString full =
        std::filesystem::absolute(std::filesystem::path(std::string(path)), ec).string();
    const AnsiString name = ec ? path : full;
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || ::access(name.c_str(), R_OK) != 0)
      raise_failed(ERR_DOWNLOAD_RESOURCE, name);
    try {
      pvarn::refuse_unless_regular(name, O_RDONLY);
    } catch (const pvarn::file_error& e) {
      throw EOLAPLoadingFailed(ERR_DOWNLOAD_RESOURCE, e.what());
    }
    return name;
  }
  std::string pattern = temporary_folder() + "zcube-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) raise_failed(ERR_DOWNLOAD_FAILED, path);
  const net::TDownloadResult result = net::DownloadUrl(path, fd, progress);
  ::close(fd);
  if (result.status != net::TDownloadStatus::ok) {
    std::remove(name.data());
    if (result.status == net::TDownloadStatus::aborted) throw EOLAPLoadingTerminated();
    raise_failed(message_of(result.status), path);
  }
  downloaded = true;
  return AnsiString(name.data());
}

TSourceCache::TSourceCache(const TNotifyEvent& completion) : completion_(completion) {}

TSourceCache::~TSourceCache() {
  terminate_synchronously();
}

void TSourceCache::init() {
  state_ = sc_idle;
  reset_thread();
  std::lock_guard<std::mutex> lock(mutex_);
  error_code_ = 0;
  error_text_.clear();
  stream_.reset();
  exception_.reset();
}

TSourceCache::TState TSourceCache::Load(unsigned flags) {
  if (state_ == sc_loading) throw EOLAPStateError(ERR_DOWNLOAD_LOADING);
  const bool windowed = windowed_application();
  flags_ = flags;
  if (!(windowed && (flags & 1))) flags_ &= ~2u;
  init();
  state_ = sc_loading;
  thread_ = std::make_unique<TLoadingThread>([this] { do_loaded(); }, [this] { do_load_data(); },
                                             windowed);
  thread_->Start();
  if (!(flags & 1)) {
    if (!wait_for_load()) return sc_loaded;
    reset_thread();
  }
  return state_;
}

void TSourceCache::TerminateLoading() {
  if (thread_) thread_->terminate_requested = true;
}

bool TSourceCache::terminate_requested() const {
  return thread_ && thread_->terminate_requested;
}

void TSourceCache::check_terminate() {
  if (thread_ && thread_->terminate_requested.exchange(false)) throw EOLAPLoadingTerminated();
}

void TSourceCache::terminate_synchronously() {
  if (!thread_) return;
  thread_->drop_completion();
  TerminateLoading();
  get_error_code();
  reset_thread();
}

void TSourceCache::reset_thread() {
  if (!thread_) return;
  if (thread_->windowed() && thread_->completion_running()) {
    // Called from the completion's code, which the worker waits for in
    // Synchronize: the worker is waited for once the completion returned.
    retired().add(std::move(thread_));
    return;
  }
  thread_->WaitFor();
  thread_.reset();
  retired().free_finished();
}

bool TSourceCache::wait_for_load() {
  if (!thread_) return true;
  // The completion's code may free the owner, and this loader and its
  // worker with it.
  const TGoingFlag self(this);
  const waiting_for waiting(this);
  TLoadingThread& t = *thread_;
  HANDLE event = t.event();
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &event, 0, INFINITE, QS_PAINT);
    if (r == WAIT_OBJECT_0) break;
    if (t.windowed())
      Application->ProcessMessages();
    else
      CheckSynchronize();
    if (self.going()) break;
  }
  if (!self.going()) {
    if (t.windowed()) {
      const UINT_PTR timer = SetTimer(nullptr, 0, 200, nullptr);
      while (!self.going() && t.completion_pending()) Application->HandleMessage();
      KillTimer(nullptr, timer);
    } else {
      t.do_pending();
    }
  }
  if (!self.going()) return true;
  waiting.raise_left_error();
  return false;
}

int TSourceCache::get_error_code() {
  if (!wait_for_load()) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return error_code_;
}

AnsiString TSourceCache::error_text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_text_;
}

void TSourceCache::CheckError() {
  if (!wait_for_load()) return;
  const TState state = state_;
  if (state == sc_terminated) throw EOLAPLoadingTerminated();
  if (state != sc_failed) return;
  std::lock_guard<std::mutex> lock(mutex_);
  raise_failure(error_code_, error_text_, exception_.get());
}

TStream* TSourceCache::get_source() {
  CheckError();
  if (state_ != sc_idle && !stream_) stream_.reset(create_stream());
  return stream_.get();
}

std::unique_ptr<TStream> TSourceCache::take_source() {
  get_source();
  return std::move(stream_);
}

void TSourceCache::record(int code, const AnsiString& text, TState state,
                          OLAPException* exception) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A failure always carries a code, so that it is never read as success.
    error_code_ = code != 0 ? code : 2;
    error_text_ = text;
    if (exception) exception_.reset(exception);
  }
  state_ = state;
}

template <class Step>
void TSourceCache::do_safe_call(Step step) {
  try {
    step();
  } catch (...) {
    load_failure failure = failure_of(std::current_exception());
    record(failure.code, failure.text, failure.state, failure.exception.release());
  }
}

void TSourceCache::do_load_data() {
  do_safe_call([this] {
    check_terminate();
    load_data();
    state_ = sc_loaded;
  });
}

void TSourceCache::do_loaded() {
  // An error of the completion fails the load with that error. A
  // completion that freed this loader (its owner went) leaves its error,
  // if any, to whoever waits for the load, and nothing here to read; the
  // application hears of it all the same when the flags ask for that.
  const TGoingFlag self(this);
  const bool report = (flags_ & 2) != 0;
  std::exception_ptr error;
  try {
    const TFinalCalls checks_for_itself;
    if (completion_ && state_ == sc_loaded) completion_(this);
  } catch (...) {
    error = std::current_exception();
  }
  if (self.going()) {
    if (!error) return;
    if (report) tell_application(this, failure_of(error));
    if (load_waiter* waiter = waiter_of(this)) waiter->error = std::move(error);
    return;
  }
  if (error) do_safe_call([&error] { std::rethrow_exception(error); });
  if (state_ != sc_failed || !report) return;
  std::unique_lock<std::mutex> lock(mutex_);
  load_failure failure{error_code_, error_text_, sc_failed,
                       std::unique_ptr<OLAPException>(exception_ ? exception_->Clone() : nullptr)};
  lock.unlock();
  tell_application(this, failure);
}

TFileDataCache::TFileDataCache(const TNotifyEvent& completion, const AnsiString& path)
    : TSourceCache(completion), path_(path) {}

TFileDataCache::~TFileDataCache() {
  terminate_synchronously();
  remove_download();
}

TCubeFileDataCache::~TCubeFileDataCache() {
  terminate_synchronously();
}

void TFileDataCache::remove_download() {
  if (downloaded_ && !local_file_.empty()) std::remove(local_file_.c_str());
  downloaded_ = false;
  local_file_.clear();
}

void TFileDataCache::load_data() {
  remove_download();
  bool downloaded = false;
  AnsiString file = URLDownloadToCache(
      path_, [this](int64_t, int64_t) { return !terminate_requested(); }, downloaded);
  local_file_ = file;
  downloaded_ = downloaded;
}

TStream* TFileDataCache::create_stream() {
  TStream* stream = open_stream(local_file_);
  // The open file keeps the data of a removed temporary file.
  remove_download();
  return stream;
}

TStream* TFileDataCache::open_stream(const AnsiString& name) {
  return new TFileStream(name, fmOpenRead | fmShareDenyWrite);
}
