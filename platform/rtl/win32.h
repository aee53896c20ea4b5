// The few operating-system calls the components make, by their Win32 names,
// over POSIX.
//
// Events are objects of this process (manual or automatic reset) signalled
// through the signal board of main_thread.h. Modules: "kernel32.dll" is built
// in (its GetProcessTimes, GetTickCount and GetCurrentProcess); any other
// module must be named by an absolute path and is opened with dlopen, so no
// library is ever picked up from a search path. GetLastError is per thread.
#pragma once

#include <cstdint>

#include "platform/rtl/ansi_string.h"

using DWORD = uint32_t;
using BOOL = int;
using LONG = int32_t;
using HANDLE = void*;
using HMODULE = void*;
using FARPROC = void (*)();

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD QS_PAINT = 0x0020;
inline constexpr DWORD QS_ALLINPUT = 0x04FF;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

DWORD GetLastError();
void SetLastError(DWORD code);
// The text of an error code: the module and procedure codes above, else the
// text of the errno value.
AnsiString SysErrorMessage(DWORD code);

HANDLE CreateEventA(void* attributes, BOOL manual_reset, BOOL initial_state, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Waits for the events (any, or all with wait_all) or, on the main thread,
// for work in the main-thread queue (answered WAIT_OBJECT_0 + count); the
// caller then drains the queue with CheckSynchronize. wake_mask is accepted
// for every input kind.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                DWORD wake_mask);
void Sleep(DWORD milliseconds);

LONG InterlockedIncrement(volatile LONG* addend);
LONG InterlockedDecrement(volatile LONG* addend);
LONG InterlockedExchange(volatile LONG* target, LONG value);

// Milliseconds since an arbitrary start, on a monotonic clock.
DWORD GetTickCount();
uint64_t GetTickCount64();
HANDLE GetCurrentProcess();
// Kernel and user CPU time of the process in 100-ns units; creation and exit
// are left zero.
BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user);

HMODULE LoadLibraryA(const char* name);
HMODULE GetModuleHandleA(const char* name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, const char* name);

// The current directory without a trailing '/'; the length written, or the
// size needed (terminating NUL included) when buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
// name made absolute against the current directory, "." and ".." resolved by
// text alone; nothing needs to exist. Same return rule; file_part (if given)
// points to the last component in buffer.
DWORD GetFullPathNameA(const char* name, DWORD size, char* buffer, char** file_part);
