// Run-time bound calls through the module cache.
#include "components/foundation/dynamic_modules.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>
#include <vector>

#include "platform/rtl/exception.h"

namespace {

// The test also calls zlib directly, so a result from the bound procedure can be compared with the
// real one.
const char* const kZlib = "libz.so.1";

TEST(DynamicModules, BindsAProcedureAndCachesTheModuleOnce) {
  using version_fn = const char* (*)();
  auto version = reinterpret_cast<version_fn>(GetModuleProc(kZlib, "zlibVersion", true));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), zlibVersion());
  // Counted after the first binding, so it does not matter whether the module was loaded before. A
  // second procedure of the same module must add no entry.
  int cached = CachedModuleCount();
  EXPECT_NE(GetModuleProc(kZlib, "crc32", true), nullptr);
  EXPECT_EQ(CachedModuleCount(), cached);
}

TEST(DynamicModules, FailuresRaiseWithTheNamesAndAreNotCached) {
  int cached = CachedModuleCount();
  try {
    GetModuleProc("libzerva-no-such-module.so", "f", true);
    FAIL() << "no error";
  } catch (const EOSError& e) {
    // rfind with position 0 tests for a prefix. Whatever follows the line break is left unchecked
    // and is only printed on failure.
    EXPECT_EQ(e.Message.rfind("Error loading module 'libzerva-no-such-module.so'.\r\n", 0), 0u)
        << e.Message;
  }
  EXPECT_EQ(CachedModuleCount(), cached);
  // With the last argument false the same failure gives a null pointer instead of an exception.
  EXPECT_EQ(GetModuleProc("libzerva-no-such-module.so", "f", false), nullptr);

  try {
    GetModuleProc(kZlib, "no_such_procedure", true);
    FAIL() << "no error";
  } catch (const EOSError& e) {
    EXPECT_EQ(
        e.Message.rfind("Can not find procedure 'no_such_procedure' in module 'libz.so.1'.\r\n", 0),
        0u)
        << e.Message;
  }
  EXPECT_EQ(GetModuleProc(kZlib, "no_such_procedure", false), nullptr);
}

TEST(DynamicModules, TheCacheIsSharedSafelyBetweenThreads) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes to its own element and the vector never
  // reallocates. The results are read after every thread has been joined.
  std::vector<void*> found(8);
  for (size_t i = 0; i < found.size(); ++i)
    threads.emplace_back([&found, i] { found[i] = GetModuleProc("libm.so.6", "cos", true); });
  for (std::thread& t : threads) t.join();
  for (void* address : found) EXPECT_EQ(address, found[0]);
}

}  // namespace
