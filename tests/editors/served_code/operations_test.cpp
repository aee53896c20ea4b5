// Every operation the application calls on a component serves it: freeing
// the component, or anything it rests on, at any call out of the operation
// ends the operation with the library's ending naming what went, and
// nothing reads what went. Rows from the code: every operation of the
// served-code table (actions.h) on the component it is called on, at each
// call out of the operation, with the component, and each object it rests
// on there, freed by Free() and by delete in a child forked from a fresh
// scene. An operation whose call out told of the end of its work (a final
// call) may also return normally.
//
// Rows run: a seeded sample per operation, as the table's
// (ZERVA_SCENE_SEED, ZERVA_SCENE_SAMPLE, ZERVA_ALL_ROWS, ZERVA_SCENE_PART);
// ZERVA_OPERATION_ROW=<operation>/<k>/<object>/<Free|delete> runs that row
// alone, in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "actions.h"
#include "components/foundation/zerva_exceptions.h"
#include "isolated.h"
#include "platform/controls/win_control.h"
#include "platform/controls/window_system.h"
#include "platform/rtl/call_out.h"
#include "run.h"
#include "scene.h"

namespace served_code {
namespace operations {
namespace {

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// ---- the operations

struct Operation {
  std::string name;
  const Role* role;
  std::function<void(Scene&)> set_up;
  std::function<void(Scene&)> run;
};

const Role& role_named(const char* name) {
  for (const Role& role : Roles())
    if (std::strcmp(role.name, name) == 0) return role;
  throw std::logic_error(std::string("no role ") + name);
}

// The component each operation of the table is called on.
const std::map<std::string, const char*>& called_on() {
  static const std::map<std::string, const char*> roles = {
      {"open_cube", "cube"},          {"close_cube", "cube"},
      {"open_slice", "slice"},        {"open_view", "view"},
      {"open_grid", "grid"},          {"open_chart", "chart"},
      {"open_records", "records"},    {"open_cube_on_closed_records", "cube"},
      {"map_dimension", "cube"},      {"sort_grid_view", "grid_view"},
      {"sort_view", "view"},          {"filter_apply", "slice"},
      {"rotate", "slice"},            {"collapse", "grid_view"},
      {"export_csv", "grid"},         {"export_html", "grid"},
      {"export_text", "grid"},        {"export_spreadsheet", "grid"},
      {"print_preview", "print"},     {"print_to_printer", "print"},
      {"show_modal_dialog", "dialog"}, {"editor_ok", "editor"},
      {"show_statistic", "grid"},     {"draw_chart", "chart"},
  };
  return roles;
}

// ---- what each call out finds

// The component and what it rests on, while there.
std::vector<TObject*> victims(Scene& scene, const Role& role) {
  std::vector<TObject*> out;
  TComponent* component = role.find(scene);
  if (!component) return out;
  std::vector<const TObject*> rests;
  TRestsOn listing(rests);
  component->RestsOn(listing);
  if (std::find(rests.begin(), rests.end(), component) == rests.end()) out.push_back(component);
  for (const TObject* o : rests) out.push_back(const_cast<TObject*>(o));
  return out;
}

// Whether the operation (the code at depth 0, quiet or not) told of the
// end of its work before the call out returning now.
bool final_call() {
  for (int quiet = g_call_outs.calls[0].quiet; quiet >= 0; --quiet)
    if (TCallOutCheckpoint::FinalAt(0, quiet)) return true;
  return false;
}

struct Observer {
  Observer(void (*observer)(void*), void* context) {
    g_call_outs.observer = observer;
    g_call_outs.observer_context = context;
  }
  ~Observer() {
    g_call_outs.observer = nullptr;
    g_call_outs.observer_context = nullptr;
  }
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
};

struct Counted {
  std::vector<size_t> victims;  // per call out
  std::vector<bool> final;
  std::string failure;
};

struct Counting {
  Scene* scene;
  const Operation* op;
  Counted* counted;
};

void count(void* context) {
  if (g_call_outs.destructors > 0) return;
  auto* c = static_cast<Counting*>(context);
  c->counted->victims.push_back(victims(*c->scene, *c->op->role).size());
  c->counted->final.push_back(final_call());
}

std::unique_ptr<Scene> scene_for(const Operation& op) {
  auto scene = std::make_unique<Scene>();
  if (op.set_up) op.set_up(*scene);
  return scene;
}

Counted count_call_outs(const Operation& op) {
  Counted counted;
  const std::unique_ptr<Scene> scene = scene_for(op);
  Counting counting{scene.get(), &op, &counted};
  try {
    const Observer observer(&count, &counting);
    op.run(*scene);
  } catch (...) {
    counted.failure = WhatWasThrown(std::current_exception());
  }
  return counted;
}

// ---- a row

struct Row {
  int at;  // the call out, from 1
  size_t victim;
  bool use_delete;
};

// Every component below root, by ownership and parenting.
void note_below(TComponent* root, std::vector<std::pair<std::string, TGoingFlag>>& below) {
  below.emplace_back(root->ClassName().c_str(), TGoingFlag(root));
  for (int i = 0; i < root->ComponentCount(); ++i) note_below(root->Components(i), below);
  if (auto* window = dynamic_cast<TWinControl*>(root))
    for (int i = 0; i < window->ControlCount(); ++i) note_below(window->Controls(i), below);
}

struct Freeing {
  Scene* scene;
  const Operation* op;
  Row row;
  int calls = 0;
  bool freed = false;
  // What was there as the victim went, to tell what went with it.
  std::vector<std::pair<std::string, TGoingFlag>> there;

  bool went(const std::string& class_name) const {
    for (const auto& [name, flag] : there)
      if (name == class_name && flag.going()) return true;
    return false;
  }
};

void free_at(void* context) {
  if (g_call_outs.destructors > 0) return;
  auto* f = static_cast<Freeing*>(context);
  if (++f->calls != f->row.at) return;
  const std::vector<TObject*> there = victims(*f->scene, *f->op->role);
  if (f->row.victim >= there.size()) return;
  TObject* victim = there[f->row.victim];
  f->there.emplace_back(victim->ClassName().c_str(), TGoingFlag(victim));
  if (auto* component = dynamic_cast<TComponent*>(victim)) note_below(component, f->there);
  for (HWND top : window_system::top_level_windows())
    if (TWinControl* window = FindControl(top)) note_below(window, f->there);
  std::fprintf(stderr, "freeing %s with %s at call out %d\n", victim->ClassName().c_str(),
               f->row.use_delete ? "delete" : "Free", f->row.at);
  f->freed = true;
  if (f->row.use_delete)
    delete victim;
  else
    victim->Free();
}

constexpr const char* kFreedTail = " was freed by code that the library called; the operation cannot go on";

// The errors that say a component the operation serves went or was closed.
bool served_state_error(int code) {
  static const std::set<int> codes = {40, 64, 65, 70, 102, 164, 165, 221, 226, 234, 235, 241, 245};
  return codes.count(code) != 0;
}

// Why the row fails ("" when it passes).
std::string run_row(std::unique_ptr<Scene> scene, const Operation& op, const Row& row, bool final) {
  Freeing freeing{scene.get(), &op, row, 0, false, {}};
  std::string ending = "returned normally";
  try {
    const Observer observer(&free_at, &freeing);
    op.run(*scene);
    if (final) ending.clear();
  } catch (const OLAPException& e) {
    ending = served_state_error(e.ErrorCode) ? "" : WhatWasThrown(std::current_exception());
  } catch (const Exception& e) {
    const std::string message = e.Message.c_str();
    const bool freed_one = message.rfind("A ", 0) == 0 && message.size() > std::strlen(kFreedTail) + 2 &&
                           message.compare(message.size() - std::strlen(kFreedTail), std::string::npos, kFreedTail) == 0;
    const bool names_what_went =
        freed_one && freeing.went(message.substr(2, message.size() - 2 - std::strlen(kFreedTail)));
    ending = names_what_went ? "" : WhatWasThrown(std::current_exception()) + ", which names nothing that went";
  } catch (...) {
    ending = WhatWasThrown(std::current_exception());
  }
  scene.reset();
  if (!freeing.freed) return "nothing to free at call out " + std::to_string(row.at);
  return ending;
}

// ---- the sample

uint64_t seed() {
  const char* given = env("ZERVA_SCENE_SEED");
  return given ? std::strtoull(given, nullptr, 10) : 4;
}

uint64_t hash_of(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

std::vector<Row> sample(const std::string& name, const Counted& counted, size_t size) {
  std::vector<Row> rows;
  for (size_t k = 0; k < counted.victims.size(); ++k)
    for (size_t v = 0; v < counted.victims[k]; ++v)
      for (const bool use_delete : {false, true}) rows.push_back({static_cast<int>(k + 1), v, use_delete});
  if (!env("ZERVA_ALL_ROWS") && rows.size() > size) {
    std::mt19937_64 random(seed() ^ hash_of(name));
    std::shuffle(rows.begin(), rows.end(), random);
    rows.resize(size);
  }
  if (const char* part = env("ZERVA_SCENE_PART")) {
    const size_t index = std::strtoul(part, nullptr, 10);
    const char* slash = std::strchr(part, '/');
    const size_t parts = std::max<size_t>(slash ? std::strtoul(slash + 1, nullptr, 10) : 1, 1);
    std::vector<Row> mine;
    for (size_t i = index; i < rows.size(); i += parts) mine.push_back(rows[i]);
    rows = std::move(mine);
  }
  return rows;
}

std::string name_of(const Operation& op, const Row& row) {
  return op.name + "/" + std::to_string(row.at) + "/" + std::to_string(row.victim) + "/" +
         (row.use_delete ? "delete" : "Free");
}

// Runs the sampled rows of op (or the one ZERVA_OPERATION_ROW names, here);
// answers the failures, one line each.
std::vector<std::string> check(const Operation& op, size_t sample_size) {
  const Counted counted = count_call_outs(op);
  if (!counted.failure.empty()) return {op.name + " with nothing freed: " + counted.failure};
  std::vector<Row> rows = sample(op.name, counted, sample_size);
  if (const char* named = env("ZERVA_OPERATION_ROW")) {
    rows = sample(op.name, counted, SIZE_MAX);
    for (const Row& row : rows)
      if (name_of(op, row) == named) {
        const std::string failure = run_row(scene_for(op), op, row, counted.final[static_cast<size_t>(row.at - 1)]);
        return failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{named + (": " + failure)};
      }
    return {};
  }
  std::unique_ptr<Scene> scene = scene_for(op);
  const std::vector<Outcome> outcomes = RunIsolated(rows.size(), [&](size_t i) {
    return run_row(std::move(scene), op, rows[i], counted.final[static_cast<size_t>(rows[i].at - 1)]);
  });
  std::vector<std::string> failures;
  for (size_t i = 0; i < rows.size(); ++i)
    if (outcomes[i].failed)
      failures.push_back(name_of(op, rows[i]) + ": " + outcomes[i].summary);
  return failures;
}

size_t sample_size(size_t fallback) {
  const char* given = env("ZERVA_SCENE_SAMPLE");
  return given ? std::strtoul(given, nullptr, 10) : fallback;
}

void expect_none(const std::vector<std::string>& failures) {
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

// ---- the tests

class TableOperations : public ::testing::TestWithParam<const Action*> {};

TEST_P(TableOperations, EndWithWhatWent) {
  const Action& action = *GetParam();
  const auto on = called_on().find(action.name);
  ASSERT_NE(on, called_on().end()) << "say which component " << action.name << " is called on";
  const Operation op{action.name, &role_named(on->second), action.set_up, action.run};
  expect_none(check(op, sample_size(3)));
}

std::vector<const Action*> table_operations() {
  std::vector<const Action*> out;
  for (const Action& a : Actions())
    if (!a.by_message) out.push_back(&a);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Table, TableOperations, ::testing::ValuesIn(table_operations()),
                         [](const ::testing::TestParamInfo<const Action*>& a) { return a.param->name; });

}  // namespace
}  // namespace operations
}  // namespace served_code
