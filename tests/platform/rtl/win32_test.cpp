/*
 * Checks Win32 calls provided on a POSIX system: events and waits, interlocked counters, module
 * lookup, error reporting and path resolution. They keep the Win32 conventions, so a failed lookup
 * returns null and leaves its code for GetLastError, from which RaiseLastOSError builds an
 * EOSError. The error checks therefore follow directly on the call that failed.
 */
#include "platform/rtl/win32.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "platform/rtl/exception.h"

namespace {

TEST(Win32, EventsResetManuallyOrAutomatically) {
  HANDLE manual = CreateEventA(nullptr, true, false, nullptr);
  HANDLE automatic = CreateEventA(nullptr, false, true, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  // The automatic event starts signaled and the first successful wait resets it, so the second one
  // times out.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  std::thread setter([&] { SetEvent(manual); });
  EXPECT_EQ(WaitForSingleObject(manual, INFINITE), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  HANDLE both[] = {manual, automatic};
  SetEvent(automatic);
  // Only the second handle is signaled, hence WAIT_OBJECT_0 + 1. This wait also resets the
  // automatic event, so the next one runs out after 10 ms.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, false, 0, QS_PAINT), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, false, 10, QS_PAINT), WAIT_TIMEOUT);
  CloseHandle(manual);
  CloseHandle(automatic);
}

TEST(Win32, InterlockedCounts) {
  volatile LONG n = 0;
  std::thread a([&] {
    for (int i = 0; i < 10000; ++i) InterlockedIncrement(&n);
  });
  for (int i = 0; i < 10000; ++i) InterlockedIncrement(&n);
  a.join();
  // Two threads of 10000 increments make 20000 if none is lost. InterlockedDecrement returns the
  // new value, 19999, while InterlockedExchange returns the one it replaces.
  EXPECT_EQ(InterlockedDecrement(&n), 19999);
  EXPECT_EQ(InterlockedExchange(&n, 5), 19999);
}

TEST(Win32, ProcessTimesAreFoundThroughTheBuiltInKernelModule) {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  ASSERT_NE(kernel, nullptr);
  auto get_times = reinterpret_cast<BOOL (*)(HANDLE, FILETIME*, FILETIME*, FILETIME*, FILETIME*)>(
      GetProcAddress(kernel, "GetProcessTimes"));
  ASSERT_NE(get_times, nullptr);
  volatile double burn = 0;
  // Uses up some user time so that the total read below is above zero; volatile keeps the loop
  // from being optimized away.
  for (int i = 0; i < 3'000'000; ++i) burn = burn + i * 0.5;
  FILETIME c, e, k, u;
  EXPECT_TRUE(get_times(GetCurrentProcess(), &c, &e, &k, &u));
  EXPECT_GT((uint64_t{u.dwHighDateTime} << 32) | u.dwLowDateTime, 0u);
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchProc"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(Win32, ModulesAreOpenedOnlyByAbsolutePath) {
  EXPECT_EQ(LoadLibraryA("libz.so.1"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA("/no/such/lib.so"), nullptr);
  try {
    RaiseLastOSError();
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(e.Message, "System Error.  Code: 126.\r\nThe specified module could not be found.");
  }
}

TEST(Win32, PathsAreResolvedAgainstTheCurrentDirectory) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  char buf[4096];
  char* file = nullptr;
  ASSERT_GT(GetFullPathNameA("a/./b/../c.txt", sizeof buf, buf, &file), 0u);
  EXPECT_EQ(std::string(buf), std::string(cwd) + "/a/c.txt");
  EXPECT_STREQ(file, "c.txt");
  GetFullPathNameA("/x/../../y", sizeof buf, buf, nullptr);
  EXPECT_STREQ(buf, "/y");
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), strlen(cwd));
  EXPECT_STREQ(buf, cwd);
  // When the buffer is too small, the result is the size needed, including the terminating null;
  // on success it is the length without it.
  EXPECT_EQ(GetCurrentDirectoryA(2, buf), strlen(cwd) + 1);
}

}  // namespace
