/*
 * Checks that a thread takes its locale id from LC_ALL when it first asks, and that setting the id
 * afterwards changes it for the calling thread alone.
 */
#include "platform/rtl/thread_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

// A new thread reads the environment on first use.
LCID locale_of_new_thread() {
  LCID id = 0;
  // Joining before the return makes the thread's write to id visible here.
  std::thread([&] { id = GetThreadLocale(); }).join();
  return id;
}

TEST(ThreadLocale, ComesFromTheEnvironmentPerThread) {
  // A language without a country is enough, and names not recognised fall back to 0x0409.
  const struct {
    const char* lang;
    LCID expected;
  } cases[] = {
      {"de_AT.UTF-8", 0x0407}, {"sv_SE", 0x041D}, {"pt", 0x0416}, {"C", 0x0409}, {"", 0x0409}, {"xx_YY", 0x0409},
  };
  const char* saved = std::getenv("LC_ALL");
  for (const auto& c : cases) {
    setenv("LC_ALL", c.lang, 1);
    EXPECT_EQ(locale_of_new_thread(), c.expected) << c.lang;
  }
  if (saved)
    setenv("LC_ALL", saved, 1);
  else
    unsetenv("LC_ALL");
}

TEST(ThreadLocale, SetAffectsOnlyTheCallingThread) {
  const LCID before = GetThreadLocale();
  SetThreadLocale(0x0419);
  EXPECT_EQ(GetThreadLocale(), 0x0419u);
  LCID other = 0;
  std::thread([&] {
    SetThreadLocale(0x040C);
    other = GetThreadLocale();
  }).join();
  EXPECT_EQ(other, 0x040Cu);
  EXPECT_EQ(GetThreadLocale(), 0x0419u);
  SetThreadLocale(before);
}

}  // namespace
