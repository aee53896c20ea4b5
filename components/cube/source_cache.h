// The stored-cube loader: on a worker thread, downloads a URL into a local
// file or, for a local path, only checks that the file is there, is a
// regular file and may be read; then hands the file to its owner on the
// main thread, where the completion opens and reads it.
//
// TSourceCache is the state machine (idle, loading, loaded, failed,
// terminated) with its worker thread; TFileDataCache loads a path or URL
// into a local file and opens it as a stream; TCubeFileDataCache is the
// cube's loader. Load starts the worker; a synchronous load waits for it
// and for the completion. The completion runs on the main thread: handed
// over by the worker in a windowed application (the waiting owner keeps
// handling messages), or run by the thread that waits for the load
// otherwise. The worker touches only the loader's state, its error and the
// local file name, under the loader's lock; the terminate request is an
// atomic flag. Destroying a loader stops its worker and waits for it; a
// completion that has not run by then never runs. The completion may destroy
// its own loader (the code it calls frees the owner): the loader then reads
// nothing of itself again, and the completion's error, if any, reaches
// whoever waits for the load, and the application when the load's flags
// ask for that.
//
// The worker calls the virtual load_data() and uses the loader until it is
// stopped, so the most derived class stops it (terminate_synchronously) at
// the start of its own destructor, before any of its parts goes; the
// classes here do, and TCubeFileDataCache is final so that none comes after
// it.
//
// Local paths are opened directly; URLs (http and https only) are
// downloaded into a new file of the system's temporary folder (mode 0600),
// which is removed as soon as it is opened, and also when the load fails or
// the loader goes without opening it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/stream.h"
#include "platform/classes/tobject.h"
#include "platform/rtl/closure.h"

class TLoadingThread;

class TSourceCache : public TObject {
 public:
  enum TState : uint8_t { sc_idle, sc_loading, sc_loaded, sc_failed, sc_terminated };

  // completion: called on the main thread with the loader once the load
  // step has ended well (may be empty).
  explicit TSourceCache(const TNotifyEvent& completion);
  ~TSourceCache() override;
  TSourceCache(const TSourceCache&) = delete;
  TSourceCache& operator=(const TSourceCache&) = delete;

  // Starts a load: flags bit 0 asynchronous, bit 1 report a failure of an
  // asynchronous load in a windowed application to the application.
  // EOLAPStateError 101 while loading. A synchronous load has finished,
  // completion included, when it returns. Returns the state.
  TState Load(unsigned flags);
  // Asks the worker to stop (does not wait). Heeded before the load step
  // begins (the load ends sc_terminated) and during a download (aborted,
  // sc_terminated); a local path's check and a load step that is over go
  // on, and the completion still runs.
  void TerminateLoading();
  bool terminate_requested() const;
  // Waits for the worker (and a completion it handed over), then answers
  // the error code (0: none, also when the completion freed this loader).
  int get_error_code();
  // Waits; raises EOLAPLoadingTerminated, EOLAPLoadingFailed or (with the
  // library exception that ended the load) EOLAPLoadingException. Nothing
  // when the completion freed this loader.
  void CheckError();
  // Waits, raises the load's error, then the stream over the loaded data
  // (owned by the loader; null when nothing was loaded).
  TStream* get_source();
  // Takes the stream over from the loader.
  std::unique_ptr<TStream> take_source();
  TState state() const { return state_.load(); }
  AnsiString error_text() const;

  // Test seam: when set, every worker calls it on its own thread after its
  // load step and before it hands the completion over.
  static inline std::function<void()> after_load_step;

 protected:
  // The worker's job: fetches the data.
  virtual void load_data() = 0;
  // The stream over the fetched data.
  virtual TStream* create_stream() = 0;
  // Raises EOLAPLoadingTerminated when the terminate request is set (and
  // clears it).
  void check_terminate();
  // Stops the worker, drops a completion not yet run and waits.
  void terminate_synchronously();

 private:
  friend class TLoadingThread;

  void init();
  void reset_thread();
  // Waits for the worker and runs a completion it left: false when the
  // completion freed this loader, which the caller may then no longer read.
  bool wait_for_load();
  void do_load_data();
  void do_loaded();
  template <class Step>
  void do_safe_call(Step step);
  void record(int code, const AnsiString& text, TState state, OLAPException* exception = nullptr);

  TNotifyEvent completion_;
  std::unique_ptr<TLoadingThread> thread_;
  std::unique_ptr<TStream> stream_;
  unsigned flags_ = 0;
  mutable std::mutex mutex_;  // guards the error fields
  int error_code_ = 0;
  AnsiString error_text_;
  std::unique_ptr<OLAPException> exception_;
  std::atomic<TState> state_{sc_idle};
};

class TFileDataCache : public TSourceCache {
 public:
  TFileDataCache(const TNotifyEvent& completion, const AnsiString& path);
  ~TFileDataCache() override;
  const AnsiString& path() const { return path_; }

 protected:
  void load_data() override;
  TStream* create_stream() override;
  // The file opened for reading, others allowed to read only.
  virtual TStream* open_stream(const AnsiString& name);

 private:
  void remove_download();

  AnsiString path_;
  AnsiString local_file_;
  bool downloaded_ = false;  // local_file_ is a temporary file of ours
};

// Final: a class below it would be torn down while the worker still runs,
// since the worker is stopped here.
class TCubeFileDataCache final : public TFileDataCache {
 public:
  using TFileDataCache::TFileDataCache;
  ~TCubeFileDataCache() override;
  // Set by the cube when its OnErrorLoadingCube handler kept the error.
  bool handled = false;
};

// The local file of path: a URL (http or https) is downloaded into a new
// temporary file, reporting (received, expected) to progress, which aborts
// by answering false; any other path is made absolute and must be a
// readable regular file. EOLAPLoadingTerminated when aborted,
// EOLAPLoadingFailed with the message of the failure otherwise: 106 for a
// missing file, and 106 with pvarn::open_regular_file's text naming the
// file for a folder, FIFO, socket or device.
// downloaded tells whether the answer is a temporary file for the caller to
// remove.
AnsiString URLDownloadToCache(const AnsiString& path,
                              const std::function<bool(int64_t, int64_t)>& progress,
                              bool& downloaded);
