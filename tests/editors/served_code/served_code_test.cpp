// Code up the stack reads nothing that went, whatever component it belongs
// to: every component of a scene (scene.h) freed at every call out of every
// user action and operation (actions.h).
//
// For each action, a first run in a fresh scene counts the call outs that
// fire (g_call_outs.observer) and notes which components are there as each
// returns. Each row is then one call out k, one component c there at k and
// one way to free it (Free() or delete; a collection item, such as a rule or a style an
// editor's page shows, is taken out through its collection's API or
// deleted): a child process runs the action
// in a fresh scene with nothing freed and, as call out k returns, forks
// the row's process (isolated.h), where c is freed and the action goes on;
// then the rest of the scene is freed. A row fails on any sanitizer report
// (the sanitizer build poisons kept memory), on anything the platform
// still keeps once the scene went (KeptCount), when it runs past its time
// limit, on an exception that leaves a window message's dispatch (for
// input, nothing may leave the headless input, also inside a modal
// dialog), on an error that reaches the application's OnException or that
// leaves the posted messages and paints that follow, and when an operation
// the application called ends with anything but the ending that names what
// went (verdict.h; an operation whose own objects stand must go on). With
// nothing freed, every action runs through without any error, keeping
// nothing.
//
// Rows run: a seeded random sample of each action's rows (CI's run); the
// seed is printed. Environment:
//   ZERVA_SCENE_SEED=<n>     the seed (default 4, the sample CI runs;
//                            "random": a fresh one)
//   ZERVA_SCENE_SAMPLE=<n>   rows per action (default 3)
//   ZERVA_ALL_ROWS=1         every row (not run by ctest: the
//                            served_code_all_rows target runs them all on
//                            every core, scripts/served_code_all_rows.sh;
//                            by hand, split them by action with
//                            --gtest_filter and within each action with
//                            ZERVA_SCENE_PART=<i>/<n>, which runs every
//                            n-th row from the i-th on, in n processes)
//   ZERVA_SCENE_ROW=<action>/<k>/<component>/<Free|delete>
//                            that row alone, in this process (a debugger)
//   ZERVA_SCENE_REPORTS=<dir> each failing row's whole output kept there
//   ZERVA_SCENE_TIME_LIMIT=<s> a row's time limit (default 60 seconds)
// A failing row prints "FAILED row <action>/<k>/<component>/<way>" with the
// cause and the first frames of the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "actions.h"
#include "isolated.h"
#include "run.h"

namespace served_code {
namespace {

struct Row {
  int at;  // the call out, from 1
  size_t role;
  bool use_delete;
};

std::string name_of(const Action& action, const Row& row) {
  return std::string(action.name) + "/" + std::to_string(row.at) + "/" + Roles()[row.role].name + "/" +
         (row.use_delete ? "delete" : "Free");
}

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

uint64_t seed() {
  static const uint64_t value = []() -> uint64_t {
    const char* given = env("ZERVA_SCENE_SEED");
    if (!given) return uint64_t{4};
    if (std::strcmp(given, "random") == 0) return uint64_t{std::random_device{}()} << 32 | std::random_device{}();
    return std::strtoull(given, nullptr, 10);
  }();
  return value;
}

// The same for every build: rows of an action are drawn alike whatever
// shard runs it.
uint64_t hash_of(const char* text) {
  uint64_t h = 1469598103934665603ull;
  for (; *text; ++text) h = (h ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
  return h;
}

std::vector<Row> rows_of(const Count& count) {
  std::vector<Row> rows;
  for (size_t k = 0; k < count.present.size(); ++k)
    for (size_t role = 0; role < Roles().size(); ++role)
      if (count.present[k][role])
        for (const bool use_delete : {false, true}) rows.push_back({static_cast<int>(k + 1), role, use_delete});
  return rows;
}

// The rows of this part (ZERVA_SCENE_PART=<i>/<n>: every n-th row from the
// i-th on).
std::vector<Row> part_of(std::vector<Row> rows) {
  const char* part = env("ZERVA_SCENE_PART");
  if (!part) return rows;
  const size_t index = std::strtoul(part, nullptr, 10);
  const size_t parts = std::strtoul(std::strchr(part, '/') ? std::strchr(part, '/') + 1 : "1", nullptr, 10);
  std::vector<Row> out;
  for (size_t i = index; i < rows.size(); i += std::max<size_t>(parts, 1)) out.push_back(rows[i]);
  return out;
}

std::vector<Row> sample(const Action& action, std::vector<Row> rows) {
  if (env("ZERVA_ALL_ROWS")) return part_of(std::move(rows));
  const size_t size = env("ZERVA_SCENE_SAMPLE") ? std::strtoul(env("ZERVA_SCENE_SAMPLE"), nullptr, 10) : 3;
  if (rows.size() <= size) return part_of(std::move(rows));
  std::mt19937_64 random(seed() ^ hash_of(action.name));
  std::shuffle(rows.begin(), rows.end(), random);
  rows.resize(size);
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.at < b.at; });
  return part_of(std::move(rows));
}

void keep_report(const std::string& row_name, const std::string& output) {
  const char* dir = env("ZERVA_SCENE_REPORTS");
  if (!dir) return;
  std::string file = row_name;
  std::replace(file.begin(), file.end(), '/', '_');
  std::ofstream(std::string(dir) + "/" + file + ".txt") << output;
}

// The row ZERVA_SCENE_ROW names, run here; false when it names another
// action's.
bool run_named_row(const Action& action) {
  const std::string wanted = env("ZERVA_SCENE_ROW");
  if (wanted.rfind(std::string(action.name) + "/", 0) != 0) return false;
  const std::string rest = wanted.substr(std::string(action.name).size() + 1);
  const size_t slash = rest.find('/'), last = rest.rfind('/');
  const int at = std::atoi(rest.substr(0, slash).c_str());
  const std::string role = rest.substr(slash + 1, last - slash - 1);
  for (const Role& r : Roles())
    if (role == r.name) {
      EXPECT_EQ(FreeAt(SceneFor(action), action, {at, &r, rest.substr(last + 1) == "delete"}), "") << wanted;
      return true;
    }
  ADD_FAILURE() << "no component " << role << " in the scene";
  return true;
}

class ServedCode : public ::testing::TestWithParam<const Action*> {};

TEST_P(ServedCode, NothingThatWentIsRead) {
  const Action& action = *GetParam();
  ASSERT_TRUE(action.by_message || action.serves) << "an operation says what it serves (Action::serves)";
  if (env("ZERVA_SCENE_ROW")) {
    if (!run_named_row(action)) GTEST_SKIP() << "another action's row";
    return;
  }
  // A scene made and freed first, so that what the first scene of the
  // process makes once is made before the counting.
  { const Scene warm_up; }
  const Count count = CountCallOuts(action);
  ASSERT_EQ(count.failure, "") << "with nothing freed";
  ASSERT_FALSE(count.present.empty()) << "no call out fired";
  const std::vector<Row> all = rows_of(count);
  const std::vector<Row> chosen = sample(action, all);
  std::printf("%s: %zu call outs, %zu rows; running %zu (seed %llu)\n", action.name, count.present.size(),
              all.size(), chosen.size(), static_cast<unsigned long long>(seed()));
  std::vector<FreeRow> rows;
  for (const Row& row : chosen) {
    int fork_at = row.at;
    while (fork_at > 0 && !count.forkable[static_cast<size_t>(fork_at - 1)]) --fork_at;
    rows.push_back({row.at, &Roles()[row.role], row.use_delete, fork_at});
  }
  const std::vector<Outcome> outcomes = RunRows(action, rows);
  size_t failed = 0;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (!outcomes[i].failed) continue;
    ++failed;
    const std::string name = name_of(action, chosen[i]);
    std::printf("FAILED row %s: %s\n", name.c_str(), outcomes[i].summary.c_str());
    keep_report(name, outcomes[i].output);
  }
  std::fflush(stdout);
  EXPECT_EQ(failed, 0u) << failed << " of " << chosen.size() << " rows of " << action.name
                        << " failed (seed " << seed() << ")";
}

std::vector<const Action*> actions() {
  std::vector<const Action*> out;
  for (const Action& a : Actions()) out.push_back(&a);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Actions, ServedCode, ::testing::ValuesIn(actions()),
                         [](const ::testing::TestParamInfo<const Action*>& action) { return action.param->name; });

}  // namespace
}  // namespace served_code
