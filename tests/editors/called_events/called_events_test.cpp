/*
 * Crosses the events that have a firer with the acts in kActs and runs each pair as one
 * parameterised test. A row makes a fresh Scene for each target index, gives the event a handler
 * that acts on that target once, fires the event, and then looks only at what the scene's free
 * watch recorded. The firer and exemption lists are filled by static objects elsewhere, and rows()
 * joins them with the class registry. A second test goes over the same registry and names the
 * events that neither list covers.
 */
#include "called_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "any_handler.h"
#include "chart/chart_meta_objects.h"
#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/grid/pivot_grid/zerva_register.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "editors/editors_package.h"
#include "platform/chart/chart_classes.h"
#include "platform/chart/chart_series.h"
#include "platform/classes/class_registry.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/control_classes.h"
#include "platform/controls/form.h"
#include "platform/controls/list_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/window_system.h"
#include "platform/report/engine_controls.h"
#include "reporting/print_report.h"
#include "storage/meta/builtin_meta_objects.h"
#include "storage/meta/stored_cubes.h"

namespace called_events {

Scene::Scene() = default;

Scene::~Scene() {
  // Last made first: freeing one may free others (a form its controls).
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
    if (alive(*it)) (*it)->Free();
  headless::reset();
}

// alive() is true only for an object that came through here and has not been reported gone, so a
// target must be watched before the event is fired. Null is let through, so callers need not test
// first.
void Scene::watch(const TPersistent* object) {
  if (!object) return;
  watched_.insert(object);
  watch_.Watch(object);
}

namespace {

// A static inside the function is made on first use, so a Firers object in another file can add to
// it during static initialisation, whatever order the files are initialised in.
std::vector<Firer>& firers() {
  static std::vector<Firer> all;
  return all;
}
std::vector<Exemption>& exemptions() {
  static std::vector<Exemption> all;
  return all;
}

}  // namespace

Firers::Firers(std::vector<Firer> added) {
  for (Firer& f : added) firers().push_back(std::move(f));
}
Exemptions::Exemptions(std::vector<Exemption> added) {
  for (Exemption& e : added) exemptions().push_back(e);
}
const std::vector<Firer>& AllFirers() { return firers(); }
const std::vector<Exemption>& AllExemptions() { return exemptions(); }

// Both rows() and the coverage test call this, so each registration must bear being repeated.
void RegisterEverything() {
  RegisterControlClasses();
  RegisterReportClasses();
  RegisterChartClasses();
  Zervacube::Register();
  ZervaReporting::Register();
  Zervaeditors::Register();
  Zchartbuilder::StartChartPackage();
  Zchartbuilder::Register();
  RegisterStoredCubes();
  Zervautils::RegisterBuiltinMetaObjects();
}

namespace {

// ---- rows

// What the handler does, once.
enum class Act {
  FreeSender,
  DeleteSender,
  FreeOwner,
  DeleteOwner,
  FreeRestsOn,    // each object the sender rests on, one scene each
  DeleteRestsOn,
  CloseRestsOn,   // each cube, slice or view the sender rests on
  LambdaFreesSender,
};
constexpr Act kActs[] = {Act::FreeSender,  Act::DeleteSender,  Act::FreeOwner,    Act::DeleteOwner,
                         Act::FreeRestsOn, Act::DeleteRestsOn, Act::CloseRestsOn, Act::LambdaFreesSender};
// The enum value is the index, so the names must stay in the order of Act: CloseRestsOn is 6 and
// gives names[6].
const char* name_of(Act act) {
  static const char* const names[] = {"FreeSender",  "DeleteSender",  "FreeOwner",    "DeleteOwner",
                                      "FreeRestsOn", "DeleteRestsOn", "CloseRestsOn", "LambdaFreesSender"};
  return names[static_cast<int>(act)];
}

struct Row {
  const Firer* firer;
  TMetaClass* cls;
  std::string event;
  Act act;
  std::string name;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The firer of cls's event: its own, else its nearest family's.
const Firer* firer_of(TMetaClass* cls, const std::string& event) {
  const Firer* best = nullptr;
  int best_distance = 0;
  for (const Firer& f : AllFirers()) {
    // Without the family flag a firer serves its exact class only.
    if (event != f.event || !cls->InheritsFrom(f.cls) || (f.cls != cls && !f.family)) continue;
    int distance = 0;
    // Ends because InheritsFrom has already shown that f.cls is cls or one of its ancestors.
    for (TMetaClass* c = cls; c != f.cls; c = c->ClassParent()) ++distance;
    // The smallest distance wins: for TBarSeries' OnGetMarkText, a firer of TBarSeries itself has
    // distance 0 and beats the family firer of TChartSeries. On a tie the firer added first stays.
    if (!best || distance < best_distance) {
      best = &f;
      best_distance = distance;
    }
  }
  return best;
}

// Unlike a firer, an exemption covers derived classes without any flag.
bool exempt(TMetaClass* cls, const std::string& event) {
  return std::any_of(AllExemptions().begin(), AllExemptions().end(), [&](const Exemption& e) {
    return e.event == event && cls->InheritsFrom(e.cls);
  });
}

// The rows keep pointers into the firer list, so nothing may be added to that list once they are
// made.
std::vector<Row> rows() {
  RegisterEverything();
  std::vector<Row> out;
  auto add = [&](const Firer* firer, TMetaClass* cls, const std::string& event) {
    for (Act act : kActs)
      out.push_back({firer, cls, event, act,
                     std::string(cls->ClassName().c_str()) + "_" + event + "_" + name_of(act)});
  };
  for (TMetaClass* cls : RegisteredClasses()) {
    if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate()) continue;
    for (const TPropInfo* p : cls->Properties())
      if (p->Signature)
        if (const Firer* f = firer_of(cls, p->Name.c_str())) add(f, cls, p->Name.c_str());
  }
  // Events that are no published properties.
  for (const Firer& f : AllFirers())
    if (f.install) add(&f, f.cls, f.event);
  return out;
}

// ---- acting

// What sender rests on, itself left out.
std::vector<TObject*> rests_of(const TComponent* sender) {
  std::vector<const TObject*> listed;
  TRestsOn rests(listed);
  sender->RestsOn(rests);
  std::vector<TObject*> out;
  for (const TObject* o : listed)
    if (o != sender) out.push_back(const_cast<TObject*>(o));
  return out;
}

// Must name the same classes as close(), which leaves an object of any other class as it is.
bool closable(const TObject* o) {
  return dynamic_cast<const TZervaCube*>(o) || dynamic_cast<const TZervaSlice*>(o) ||
         dynamic_cast<const TZervaView*>(o);
}

void close(TObject* o) {
  if (auto* cube = dynamic_cast<TZervaCube*>(o)) cube->set_active(false);
  if (auto* slice = dynamic_cast<TZervaSlice*>(o)) slice->set_active(false);
  if (auto* view = dynamic_cast<TZervaView*>(o)) view->set_active(false);
}

// The target of act in a scene made for it: the sender, its owner, or the
// index-th object it rests on (null: none).
TObject* target_of(Act act, TComponent* sender, size_t index) {
  switch (act) {
    case Act::FreeSender:
    case Act::DeleteSender:
    case Act::LambdaFreesSender:
      // A single target exists at index 0 only; the null at index 1 ends the row's loop.
      return index == 0 ? sender : nullptr;
    case Act::FreeOwner:
    case Act::DeleteOwner:
      return index == 0 ? sender->Owner() : nullptr;
    case Act::FreeRestsOn:
    case Act::DeleteRestsOn:
    case Act::CloseRestsOn: {
      std::vector<TObject*> rests = rests_of(sender);
      // Filtered before indexing, so index counts closable objects only: with a data source and
      // then a cube listed, index 0 is the cube.
      if (act == Act::CloseRestsOn) std::erase_if(rests, [](TObject* o) { return !closable(o); });
      return index < rests.size() ? rests[index] : nullptr;
    }
  }
  return nullptr;
}

void act_on(Act act, TObject* target) {
  switch (act) {
    case Act::DeleteSender:
    case Act::DeleteOwner:
    case Act::DeleteRestsOn:
      delete target;
      break;
    case Act::CloseRestsOn:
      close(target);
      break;
    // FreeSender, FreeOwner and FreeRestsOn come here; LambdaFreesSender does not, as its handler
    // calls Free itself.
    default:
      target->Free();
      break;
  }
}

class CalledEvents : public ::testing::TestWithParam<Row> {};

TEST_P(CalledEvents, NothingThatWentIsRead) {
  const Row& row = GetParam();
  bool any_target = false;
  // The count of targets is known only from a scene, so the loop runs until target_of gives null:
  // two objects rested on make three scenes, the last only to find there is no third.
  for (size_t index = 0;; ++index) {
    SCOPED_TRACE(testing::Message() << "target " << index);
    Scene scene;
    row.firer->set_up(scene, row.cls);
    TComponent* const sender = scene.sender;
    ASSERT_NE(sender, nullptr);
    ASSERT_EQ(sender->ClassType(), row.cls);
    TObject* const target = target_of(row.act, sender, index);
    if (!target) break;
    any_target = true;
    // The free watch takes TPersistent objects, hence the cast.
    if (auto* watched = dynamic_cast<TPersistent*>(target)) scene.watch(watched);
    scene.watch(sender);

    // The handler acts once; the row's scene may tell it again as it goes.
    auto acted = std::make_shared<bool>(false);
    std::function<void()> handler;
    if (row.act == Act::LambdaFreesSender) {
      // 48 characters exceed the usual small-string buffer, so the capture owns heap memory, and
      // reading it after the closure was destroyed would be a read of freed memory.
      handler = [acted, target, captured = std::string(48, 'c')] {
        if (*acted) return;
        *acted = true;
        target->Free();
        // The closure's captures outlive the component whose event it is.
        EXPECT_EQ(captured, std::string(48, 'c'));
      };
    } else {
      handler = [acted, target, act = row.act] {
        if (*acted) return;
        *acted = true;
        act_on(act, target);
      };
    }
    if (row.firer->install) {
      row.firer->install(scene, handler);
    } else {
      const TPropInfo* prop = row.cls->FindProperty(row.event.c_str());
      const TMethod method = any_handler::make(prop, handler);
      // any_handler::make gives an empty method for a signature it does not list; stopping here
      // keeps that from showing up later as an event that was not fired.
      ASSERT_TRUE(method) << "no handler for the signature of " << row.name;
      SetMethodProp(sender, prop, method);
    }

    try {
      row.firer->fire(scene);
    } catch (const Exception& e) {
      EXPECT_FALSE(row.firer->by_message) << "a window message's handling let an error out: " << e.Message;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a library error: " << e.what();
    }
    // From here sender and target may be dangling: their addresses may be compared, but nothing
    // may be read through them.
    EXPECT_TRUE(*acted) << "the event was not fired";
    // Closing leaves the object in existence, so only the freeing and deleting acts expect it
    // gone.
    if (row.act != Act::CloseRestsOn) {
      EXPECT_FALSE(scene.alive(target)) << "the target is still there";
    }
    for (const auto& check : scene.checks) check(scene);
  }
  // For instance, a sender without an owner gives the owner acts no target; the row is then
  // reported as skipped, not passed.
  if (!any_target) GTEST_SKIP() << "nothing to act on";
}

// GoogleTest calls rows() from InitGoogleTest, after static initialisation, so the firers of every
// file are in the list by then. The row's name becomes the test's name and must be unique.
INSTANTIATE_TEST_SUITE_P(Rows, CalledEvents, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });

// Every published event of every registered component class has a firer or
// a reason why it cannot be fired headless.
TEST(CalledEventsCoverage, EveryEventIsFiredOrExempt) {
  RegisterEverything();
  std::vector<std::string> missing;
  for (TMetaClass* cls : RegisteredClasses()) {
    if (!cls->InheritsFrom(TComponent::StaticClass())) continue;
    for (const TPropInfo* p : cls->Properties()) {
      if (!p->Signature) continue;
      const std::string event = p->Name.c_str();
      // A class that cannot be created gets no rows from the registry, so its events are listed
      // here even if a firer or exemption matches.
      if (!cls->CanCreate() || (!firer_of(cls, event) && !exempt(cls, event)))
        missing.push_back(std::string(cls->ClassName().c_str()) + "." + event);
    }
  }
  EXPECT_TRUE(missing.empty()) << "fired by no row and not exempt: " << testing::PrintToString(missing);
}

}  // namespace
}  // namespace called_events
