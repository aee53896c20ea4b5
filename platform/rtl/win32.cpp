/*
 * Emulates events, waits, modules, clocks and path calls on POSIX primitives. Events share the one
 * mutex and condition of the signal board: a setter changes a flag under the mutex, and setting
 * wakes the waiters, which then re-test their own handles. Loading and symbol lookup try the
 * built-in module before dlopen and dlsym. Failures are reported by the return value plus a
 * per-thread error code.
 */
#include "platform/rtl/win32.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/main_thread.h"

namespace {

// Successful calls do not clear this, so it means something only right after a call that reported
// failure.
thread_local DWORD last_error = 0;

struct EventObject {
  bool manual_reset;
  bool signaled;  // guarded by the signal board's mutex
};

// Handles that CloseHandle must not free.
char process_pseudo_handle;

struct BuiltinProc {
  const char* name;
  FARPROC proc;
};

struct BuiltinModule {
  const char* name;
  std::vector<BuiltinProc> procs;
};

// The object is never destroyed, so its address can serve as the module handle until the process
// ends, static destruction included.
BuiltinModule& kernel32() {
  static BuiltinModule& module = *new BuiltinModule{"kernel32.dll",
                              {{"GetProcessTimes", reinterpret_cast<FARPROC>(&GetProcessTimes)},
                               {"GetTickCount", reinterpret_cast<FARPROC>(&GetTickCount)},
                               {"GetCurrentProcess", reinterpret_cast<FARPROC>(&GetCurrentProcess)}}};
  return module;
}

BuiltinModule* builtin_module(const char* name) {
  return name && strcasecmp(name, kernel32().name) == 0 ? &kernel32() : nullptr;
}

FILETIME to_filetime(const timeval& tv) {
  // A second is 10,000,000 units of 100 ns and a microsecond is 10, so 1.5 s gives 15,000,000. The
  // low word alone would overflow after about 429 s, hence the split into two.
  const uint64_t units = static_cast<uint64_t>(tv.tv_sec) * 10'000'000u + static_cast<uint64_t>(tv.tv_usec) * 10u;
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// Which events a wait is satisfied by; an automatic event is reset by the wait.
bool events_ready(DWORD count, const HANDLE* handles, bool wait_all, DWORD& which) {
  // The caller holds the board's mutex. All events are tested before any is reset, so a wait that
  // is not yet satisfied consumes no automatic event.
  if (wait_all) {
    for (DWORD i = 0; i < count; ++i)
      if (!static_cast<EventObject*>(handles[i])->signaled) return false;
    for (DWORD i = 0; i < count; ++i) {
      auto* e = static_cast<EventObject*>(handles[i]);
      if (!e->manual_reset) e->signaled = false;
    }
    which = 0;
    return true;
  }
  // The lowest signaled index wins and only that event is reset; the others stay signaled for a
  // later wait.
  for (DWORD i = 0; i < count; ++i) {
    auto* e = static_cast<EventObject*>(handles[i]);
    if (e->signaled) {
      if (!e->manual_reset) e->signaled = false;
      which = i;
      return true;
    }
  }
  return false;
}

// Common body of both wait calls. Null and the process pseudo handle are turned away first,
// because every handle past that check is treated as an EventObject.
DWORD wait(DWORD count, const HANDLE* handles, bool wait_all, DWORD milliseconds, bool watch_queue) {
  for (DWORD i = 0; i < count; ++i)
    if (!handles[i] || handles[i] == &process_pseudo_handle) {
      last_error = ERROR_INVALID_HANDLE;
      return WAIT_FAILED;
    }
  TSignalBoard& board = SignalBoard();
  std::unique_lock lock(board.Mutex);
  DWORD result = WAIT_TIMEOUT;
  // Runs under the lock at each wake-up. When it returns true it has already consumed the
  // automatic events, so the wait must end there. Events are tested before the queue, so a
  // signaled event wins over pending work.
  auto ready = [&] {
    DWORD which = 0;
    if (events_ready(count, handles, wait_all, which)) {
      result = WAIT_OBJECT_0 + which;
      return true;
    }
    if (watch_queue && !board.MainQueue.empty()) {
      // With three handles, indexes 0 to 2 name events and 3 means queued work.
      result = WAIT_OBJECT_0 + count;
      return true;
    }
    return false;
  };
  // INFINITE taken as a number would end the wait after about 49.7 days, so it gets a wait without
  // a deadline. A timeout of 0 just tests the condition and leaves WAIT_TIMEOUT if nothing is
  // ready.
  if (milliseconds == INFINITE)
    board.Changed.wait(lock, ready);
  else
    board.Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  return result;
}

}  // namespace

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

AnsiString SysErrorMessage(DWORD code) {
  if (code == ERROR_MOD_NOT_FOUND) return "The specified module could not be found.";
  if (code == ERROR_PROC_NOT_FOUND) return "The specified procedure could not be found.";
  if (code == ERROR_INVALID_HANDLE) return "The handle is invalid.";
  if (code == ERROR_INSUFFICIENT_BUFFER) return "The data area passed to a system call is too small.";
  char buf[256];
  // This form of strerror_r returns the text and may not use buf at all, so the result is taken
  // from the return value.
  return AnsiString(strerror_r(static_cast<int>(code), buf, sizeof buf));
}

HANDLE CreateEventA(void*, BOOL manual_reset, BOOL initial_state, const char*) {
  // The name is ignored: two calls with the same name give two separate events. The caller owns
  // the event until CloseHandle.
  return new EventObject{manual_reset != 0, initial_state != 0};
}

static BOOL set_event_state(HANDLE event, bool signaled) {
  if (!event || event == &process_pseudo_handle) {
    last_error = ERROR_INVALID_HANDLE;
    return 0;
  }
  TSignalBoard& board = SignalBoard();
  {
    std::lock_guard lock(board.Mutex);
    static_cast<EventObject*>(event)->signaled = signaled;
  }
  // Waiters for different events sleep on the same condition, so waking just one could pick a
  // thread that waits for something else. A reset can satisfy no wait and wakes nobody.
  if (signaled) board.Changed.notify_all();
  return 1;
}

BOOL SetEvent(HANDLE event) { return set_event_state(event, true); }
BOOL ResetEvent(HANDLE event) { return set_event_state(event, false); }

BOOL CloseHandle(HANDLE handle) {
  if (!handle) {
    last_error = ERROR_INVALID_HANDLE;
    return 0;
  }
  // The event is freed at once, so no thread may still be waiting on it. The pseudo handle is the
  // address of a static object and must not be deleted.
  if (handle != &process_pseudo_handle) delete static_cast<EventObject*>(handle);
  return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) { return wait(1, &handle, false, milliseconds, false); }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds, DWORD) {
  return wait(count, handles, wait_all != 0, milliseconds, IsMainThread());
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Returns the value after the change, as InterlockedDecrement does; InterlockedExchange returns
// the value before it.
LONG InterlockedIncrement(volatile LONG* addend) {
  return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedDecrement(volatile LONG* addend) {
  return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

uint64_t GetTickCount64() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low 32 bits, so the count wraps about every 49.7 days. Unsigned subtraction of two
// readings still gives the right interval across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

HANDLE GetCurrentProcess() { return &process_pseudo_handle; }

BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user) {
  if (process != &process_pseudo_handle) {
    last_error = ERROR_INVALID_HANDLE;
    return 0;
  }
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) {
    last_error = static_cast<DWORD>(errno);
    return 0;
  }
  if (creation) *creation = FILETIME{0, 0};
  if (exit) *exit = FILETIME{0, 0};
  if (kernel) *kernel = to_filetime(usage.ru_stime);
  if (user) *user = to_filetime(usage.ru_utime);
  return 1;
}

HMODULE LoadLibraryA(const char* name) {
  if (BuiltinModule* m = builtin_module(name)) return m;
  if (!name || name[0] != '/') {
    last_error = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) last_error = ERROR_MOD_NOT_FOUND;
  return handle;
}

// Finds the built-in module only; a library opened through LoadLibraryA is not found here.
HMODULE GetModuleHandleA(const char* name) {
  if (BuiltinModule* m = builtin_module(name)) return m;
  last_error = ERROR_MOD_NOT_FOUND;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) {
    last_error = ERROR_INVALID_HANDLE;
    return 0;
  }
  // This handle did not come from dlopen and must not reach dlclose.
  if (module == &kernel32()) return 1;
  return dlclose(module) == 0;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) {
    last_error = ERROR_PROC_NOT_FOUND;
    return nullptr;
  }
  if (module == &kernel32()) {
    for (const BuiltinProc& p : kernel32().procs)
      if (std::strcmp(p.name, name) == 0) return p.proc;
    last_error = ERROR_PROC_NOT_FOUND;
    return nullptr;
  }
  void* symbol = dlsym(module, name);
  if (!symbol) last_error = ERROR_PROC_NOT_FOUND;
  return reinterpret_cast<FARPROC>(symbol);
}

// The two results count differently: for "/tmp" a size of 4 returns 5, the space needed with the
// NUL, while a size of 5 copies the text and returns 4.
static DWORD copy_out(const std::string& text, DWORD size, char* buffer) {
  if (!buffer || text.size() + 1 > size) {
    last_error = ERROR_INSUFFICIENT_BUFFER;
    return static_cast<DWORD>(text.size() + 1);
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

static std::string current_directory() {
  std::vector<char> buf(256);
  // ERANGE means the buffer is too small, so it doubles and tries again; another error gives an
  // empty string.
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
  const std::string dir = current_directory();
  if (dir.empty()) {
    last_error = static_cast<DWORD>(errno);
    return 0;
  }
  return copy_out(dir, size, buffer);
}

DWORD GetFullPathNameA(const char* name, DWORD size, char* buffer, char** file_part) {
  if (!name || !*name) {
    last_error = ERROR_INVALID_HANDLE;
    return 0;
  }
  const std::string path = name[0] == '/' ? std::string(name) : current_directory() + "/" + name;
  std::vector<std::string> parts;
  size_t from = 0;
  // The bound includes path.size() so that the text after the last slash is handled too; from then
  // passes the end and stops the loop. "/a/./b/../c/" leaves the parts a and c.
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(from, slash - from);
    if (part == "..") {
      // At the root ".." has nothing to remove and is dropped.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    from = slash + 1;
  }
  std::string full;
  for (const std::string& p : parts) full += "/" + p;
  // A trailing slash is kept, so the example above becomes "/a/c/", and a path with no parts left
  // becomes "/".
  if (full.empty() || path.back() == '/') full += "/";
  const DWORD result = copy_out(full, size, buffer);
  // When the buffer is too small the result exceeds size and file_part is left untouched. A path
  // ending in a slash has no last component and gives null.
  if (file_part && result < size) {
    const size_t last = full.rfind('/');
    *file_part = last + 1 < full.size() ? buffer + last + 1 : nullptr;
  }
  return result;
}
