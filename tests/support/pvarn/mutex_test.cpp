#include "support/pvarn/mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(PThreadMutex, IsRecursiveAndExcludesOtherThreads) {
  PThreadMutex mutex;
  long counter = 0;  // deliberately not atomic
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        PTGuard<PThreadMutex> outer(mutex);
        PTRGuard<PThreadMutex> inner(mutex);  // the holder may acquire again
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);

  // Every acquire was released: another thread can take the mutex.
  std::thread([&] { PTGuard<PThreadMutex> guard(mutex); }).join();
}

}  // namespace
