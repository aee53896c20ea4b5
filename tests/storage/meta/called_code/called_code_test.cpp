// Code the library calls (a stopwatch observer at either call, a listener on
// a notification chain, a component event, a fetch callback or filter
// predicate, a collection's callback) frees, deletes, deactivates or
// reopens a component or item that the running operation uses. Each row
// runs one operation with one such call out acting once on one target and
// states whether the operation stands or ends with a library error: it ends
// with one only where the call out came while work that rests on the target
// was still to do; code told once the work is done leaves it standing.
// Every row also checks that the grid, where it is still there, paints what
// its view shows, that the slice left comes back with the right total, and
// (through the sanitizer's leak check) that nothing leaks.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "called_code_scene.h"
#include "components/foundation/stopwatch.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/views/dims_filter.h"
#include "tests/components/grid/pivot_grid/painted_cells.h"

namespace called_code {
namespace {

// The operations the rows run.
enum class Op {
  Open,         // the closed cube opens from its data set
  MicroLoad,    // a micro cube loads a stored cube of the scene's cube
  MicroSave,    // a micro cube over the scene's cube saves it
  CubeLoad,     // the cube loads its own stored cube
  CubeClose,    // the cube is deactivated
  Activate,     // the view is activated over the inactive slice
  Permute,      // A moves to the columns
  Rebuild,      // B moves to the invisible axis
  Filter,       // edits of A and B are applied
  Sort,         // the view's rows are sorted by D
  Resort,       // D, which the rows are sorted by, is redefined
  SliceOff,     // the slice is deactivated
  GridViewOff,  // the grid's view is deactivated
  Restyle,      // the stylesheet changes
  Fetch,        // the values of A are fetched
  Predicate,    // a predicate filters A
  Rename,       // C of the inactive cube is renamed
  HideFact,     // the view hides S
};

// Where the library calls out.
enum class Callout {
  Stopwatch,
  SliceChain,
  ViewChain,
  GridViewChain,
  CubeChain,
  SheetChain,
  BeforeClose,
  AfterClose,
  BeforeOpen,
  AfterOpen,
  CubeWait,
  SliceWait,
  ViewWait,
  Rotated,
  Filtered,
  FetchCallback,
  FilterPredicate,
  DimsCallback,
  FactsCallback,
};

// The item that a row with the target Item frees.
enum class Item { None, CubeDimA, CubeDimC, SliceDimA, SliceDimB, ViewFactD, ViewFactS, CubeFactD };

enum Target : unsigned { Cube, Slice, View, GridView, Grid, MicroCube, AnItem };
enum class Action { Free, Delete, Deactivate, Reopen };

using Targets = unsigned;
constexpr Targets kCube = 1u << Cube, kSlice = 1u << Slice, kView = 1u << View,
                  kGridView = 1u << GridView, kMicro = 1u << MicroCube, kItem = 1u << AnItem;

// The notices a chain listener acts on: any, a deactivation, an activation,
// a filter change.
constexpr unsigned kAnyNotice = 0, kOffNotice = 0x0FFFFFFF, kOnNotice = 0x10000,
                   kFilterNotice = 0x7000;

struct Hook {
  const char* name;
  Op op;
  Callout callout;
  TStopwatchEvent kind;  // of a stopwatch hook
  bool second;           // the stopwatch's second call (the measured times)
  unsigned notice;       // of a chain hook
  Item item;
  // The targets whose loss (Free, delete), deactivation or reopening ends
  // the operation with a library error.
  Targets gone, closed, reopened;
};

Hook timed(const char* name, Op op, TStopwatchEvent kind, bool second, Item item, Targets gone,
           Targets closed, Targets reopened) {
  return {name, op, Callout::Stopwatch, kind, second, kAnyNotice, item, gone, closed, reopened};
}
Hook called(const char* name, Op op, Callout callout, unsigned notice, Item item, Targets gone,
            Targets closed, Targets reopened) {
  return {name, op, callout, swe_None, false, notice, item, gone, closed, reopened};
}

constexpr bool kStart = false, kEnd = true;

const std::vector<Hook>& hooks() {
  static const std::vector<Hook> table = {
      timed("ReadSourceStart", Op::Open, swe_ReadSource, kStart, Item::None, kCube, 0, 0),
      timed("ReadSourceEnd", Op::Open, swe_ReadSource, kEnd, Item::None, kCube, 0, 0),
      // Reopened, the cube is active when the opening installs its own; so
      // it is when a slice or a view reopened opens it.
      timed("BuildCubeStart", Op::Open, swe_BuildCube, kStart, Item::None, kCube, 0,
            kCube | kSlice | kView | kGridView),
      timed("BuildCubeEnd", Op::Open, swe_BuildCube, kEnd, Item::None, kCube, 0,
            kCube | kSlice | kView | kGridView),
      // The container's cube, read before the engine cube is built, is the
      // cube of these rows.
      timed("MicroLoadStart", Op::MicroLoad, swe_LoadCube, kStart, Item::None, kMicro | kCube, 0,
            kCube),
      timed("MicroLoadEnd", Op::MicroLoad, swe_LoadCube, kEnd, Item::None, kMicro | kCube, 0,
            kCube),
      // The engine cube is read after the start: a cube reopened is saved.
      timed("MicroSaveStart", Op::MicroSave, swe_SaveCube, kStart, Item::None, kMicro | kCube,
            kCube, 0),
      timed("MicroSaveEnd", Op::MicroSave, swe_SaveCube, kEnd, Item::None, 0, 0, 0),
      // The slice is not active yet: deactivating it or the view changes
      // nothing, and reopening either activates what is being activated.
      timed("ActivateSliceStart", Op::Activate, swe_ActivateSlice, kStart, Item::None,
            kCube | kSlice | kView, kCube, kCube),
      timed("ActivateSliceEnd", Op::Activate, swe_ActivateSlice, kEnd, Item::None,
            kCube | kSlice | kView, kCube, kCube),
      // A move stands on an inactive slice, and the dimension has moved
      // before the permutation starts. Unsure: the cube freed.
      timed("PermuteSliceStart", Op::Permute, swe_PermuteSlice, kStart, Item::SliceDimA, kSlice, 0,
            0),
      timed("PermuteSliceEnd", Op::Permute, swe_PermuteSlice, kEnd, Item::SliceDimA, 0, 0, 0),
      // The end of A's commit: B's is still to come. A slice reopened has
      // cancelled the edits.
      timed("FilterSliceStart", Op::Filter, swe_FilterSlice, kStart, Item::CubeDimA,
            kCube | kSlice | kItem, kCube | kSlice, kCube | kSlice),
      timed("FilterSliceEnd", Op::Filter, swe_FilterSlice, kEnd, Item::CubeDimA,
            kCube | kSlice | kItem, kCube | kSlice, kCube | kSlice),
      // The grid's view is not what the sort serves. Unsure: the fact sorted
      // by, freed at the start (the view would stay sorted by a fact it lost).
      timed("SortViewStart", Op::Sort, swe_SortView, kStart, Item::ViewFactD,
            kCube | kSlice | kView | kItem, kCube | kSlice | kView, kCube | kSlice | kView),
      timed("SortViewEnd", Op::Sort, swe_SortView, kEnd, Item::ViewFactD, 0, 0, 0),
      // The re-sort follows the redefinition, which does not rest on the
      // view. Unsure: the cube, or the fact redefined, freed.
      timed("ResortStart", Op::Resort, swe_SortView, kStart, Item::CubeFactD, 0, 0, 0),
      timed("ResortEnd", Op::Resort, swe_SortView, kEnd, Item::CubeFactD, 0, 0, 0),

      called("SliceChainRotation", Op::Permute, Callout::SliceChain, kAnyNotice, Item::SliceDimA, 0,
             0, 0),
      // The rebuild activates the slice again right after: a cube closed
      // cannot come back, one reopened can. B has moved already. A cube
      // freed ends the slice's handling of the move, which stands with the
      // slice left off.
      called("SliceChainRebuildOff", Op::Rebuild, Callout::SliceChain, kOffNotice, Item::SliceDimB,
             kSlice, kCube, 0),
      // A slice deactivated by a listener told of its activation stays so.
      called("SliceChainRebuildOn", Op::Rebuild, Callout::SliceChain, kOnNotice, Item::SliceDimB,
             kSlice, 0, 0),
      // A deactivation is done once it is told: a slice freed then took its
      // views off with it.
      called("SliceChainOff", Op::SliceOff, Callout::SliceChain, kOffNotice, Item::None, 0, 0, 0),
      called("ViewChainOff", Op::SliceOff, Callout::ViewChain, kAnyNotice, Item::None, 0, 0, 0),
      // Unsure: the grid goes with its view once the view is off.
      called("GridViewChainOff", Op::GridViewOff, Callout::GridViewChain, kAnyNotice, Item::None, 0,
             0, 0),
      called("GridViewChainFilter", Op::Filter, Callout::GridViewChain, kFilterNotice, Item::None,
             0, 0, 0),
      called("CubeChainClose", Op::CubeClose, Callout::CubeChain, kAnyNotice, Item::None, 0, 0, 0),
      called("StylesheetChain", Op::Restyle, Callout::SheetChain, kAnyNotice, Item::None, 0, 0, 0),

      // Unsure: a close whose cube went before it.
      called("CubeBeforeClose", Op::CubeClose, Callout::BeforeClose, kAnyNotice, Item::None, kCube,
             0, 0),
      called("CubeAfterClose", Op::CubeClose, Callout::AfterClose, kAnyNotice, Item::None, 0, 0, 0),
      // Reopened, the cube is active when the load binds onto it.
      called("CubeBeforeOpen", Op::CubeLoad, Callout::BeforeOpen, kAnyNotice, Item::None, kCube, 0,
             kCube),
      called("CubeAfterOpen", Op::CubeLoad, Callout::AfterOpen, kAnyNotice, Item::None, 0, 0, 0),
      called("CubeActionWait", Op::CubeLoad, Callout::CubeWait, kAnyNotice, Item::None, kCube, 0,
             kCube),
      // Told before the slice reads anything.
      called("SliceActionWait", Op::Activate, Callout::SliceWait, kAnyNotice, Item::None,
             kCube | kSlice | kView, kCube, 0),
      // Told before the sort reads the view: a view reopened serves it.
      called("ViewActionWait", Op::Sort, Callout::ViewWait, kAnyNotice, Item::ViewFactD,
             kCube | kSlice | kView | kItem, kCube | kSlice | kView, kCube | kSlice),
      called("SliceOnRotated", Op::Permute, Callout::Rotated, kAnyNotice, Item::SliceDimA, 0, 0, 0),
      called("SliceOnFiltered", Op::Filter, Callout::Filtered, kAnyNotice, Item::CubeDimA, 0, 0, 0),

      // The values read are the cube's; which of them are visible, the
      // slice's. A predicate makes an edit, which waits for an active slice;
      // its answers are for the values of the cube as it was.
      called("FetchValues", Op::Fetch, Callout::FetchCallback, kAnyNotice, Item::CubeDimA,
             kCube | kSlice | kItem, kCube | kSlice, kCube),
      called("FilterPredicate", Op::Predicate, Callout::FilterPredicate, kAnyNotice, Item::CubeDimA,
             kCube | kSlice | kItem, kCube, kCube),
      // Reopened, the cube is active when its dimension takes the new name
      // (unsure).
      called("CubeDimsRename", Op::Rename, Callout::DimsCallback, kAnyNotice, Item::CubeDimC,
             kCube | kItem, 0, kCube),
      called("ViewFactsVisibility", Op::HideFact, Callout::FactsCallback, kAnyNotice,
             Item::ViewFactS, kView | kItem, 0, 0),
  };
  return table;
}

const char* name_of(Target target) {
  static const char* const names[] = {"Cube", "Slice",     "View", "GridView",
                                      "Grid", "MicroCube", "Item"};
  return names[target];
}
const char* name_of(Action action) {
  static const char* const names[] = {"Free", "Delete", "Deactivate", "Reopen"};
  return names[static_cast<int>(action)];
}

struct Row {
  const Hook* hook;
  Target target;
  Action action;
  bool error;  // the operation ends with a library error, else it stands
  std::string name;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

std::vector<Row> rows() {
  std::vector<Row> out;
  for (const Hook& hook : hooks()) {
    std::vector<Target> targets = {Cube, Slice, View, GridView, Grid};
    if (hook.op == Op::MicroLoad || hook.op == Op::MicroSave) targets.push_back(MicroCube);
    if (hook.item != Item::None) targets.push_back(AnItem);
    for (Target target : targets) {
      std::vector<Action> actions = {Action::Free, Action::Delete, Action::Deactivate,
                                     Action::Reopen};
      if (target == GridView) actions = {Action::Deactivate, Action::Reopen};
      if (target == Grid || target == MicroCube || target == AnItem)
        actions = {Action::Free, Action::Delete};
      for (Action action : actions) {
        const Targets failing = action == Action::Deactivate ? hook.closed
                                : action == Action::Reopen   ? hook.reopened
                                                             : hook.gone;
        const bool error = (failing & (1u << target)) != 0;
        out.push_back({&hook, target, action, error,
                       std::string(hook.name) + "_" + name_of(target) + "_" + name_of(action) +
                           (error ? "_Error" : "_Stands")});
      }
    }
  }
  return out;
}

class CalledCode : public Scene, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    Scene::SetUp();
    previous_ = RegisterStopwatchObserver(TStopwatchObserver(this, &CalledCode::on_stopwatch));
  }
  void TearDown() override {
    RegisterStopwatchObserver(previous_);
    Scene::TearDown();
  }

  const Hook& hook() const { return *GetParam().hook; }

  // What the operation needs before it runs.
  void prepare() {
    switch (hook().op) {
      case Op::MicroLoad:
        save_cube(stored_);
        micro = new TZervaMicroCube(nullptr);
        watch(micro);
        break;
      case Op::MicroSave:
        micro = new TZervaMicroCube(nullptr, cube);
        watch(micro);
        break;
      case Op::CubeLoad:
        save_cube(stored_);
        break;
      case Op::Open:
        read_from_data_set();
        break;
      case Op::Activate:
        slice->set_active(false);
        break;
      case Op::Filter:
        slice->GetDimensionsFilter()->FilterValue(cube_dim("A"), Variant(std::string("a1")), true);
        slice->GetDimensionsFilter()->FilterValue(cube_dim("B"), Variant(std::string("b1")), true);
        break;
      case Op::Resort:
        view->SortByFact(view_fact("D"), da_vertical, 0);
        break;
      case Op::Rename:
        cube->set_active(false);
        break;
      default:
        break;
    }
  }

  // Resolves the item and hooks the call out of the row.
  void arm() {
    switch (hook().item) {
      case Item::None:
        break;
      case Item::CubeDimA:
        item = cube_dim("A");
        break;
      case Item::CubeDimC:
        item = cube_dim("C");
        break;
      case Item::SliceDimA:
        item = slice->get_dims()->Find("A");
        break;
      case Item::SliceDimB:
        item = slice->get_dims()->Find("B");
        break;
      case Item::ViewFactD:
        item = view_fact("D");
        break;
      case Item::ViewFactS:
        item = view_fact("S");
        break;
      case Item::CubeFactD:
        item = cube->get_facts()->Find("D", true);
        break;
    }
    if (item) watch(item);
    const auto fire_event = TNotifyEvent([this](TObject*) { fire(); });
    const auto fire_on_start = TActionWaitEvent([this](TObject*, TWaitActionType, bool starting) {
      if (starting) fire();
    });
    switch (hook().callout) {
      case Callout::SliceChain:
        slice->chain().add(listener_);
        break;
      case Callout::ViewChain:
        view->chain().add(listener_);
        break;
      case Callout::GridViewChain:
        grid_view->chain().add(listener_);
        break;
      case Callout::CubeChain:
        cube->chain().add(listener_);
        break;
      case Callout::SheetChain:
        sheet->chain().add(listener_);
        break;
      case Callout::BeforeClose:
        cube->BeforeClose = fire_event;
        break;
      case Callout::AfterClose:
        cube->AfterClose = fire_event;
        break;
      case Callout::BeforeOpen:
        cube->BeforeOpen = fire_event;
        break;
      case Callout::AfterOpen:
        cube->AfterOpen = fire_event;
        break;
      case Callout::CubeWait:
        cube->OnActionWait = fire_on_start;
        break;
      case Callout::SliceWait:
        slice->OnActionWait = fire_on_start;
        break;
      case Callout::ViewWait:
        view->OnActionWait = fire_on_start;
        break;
      case Callout::Rotated:
        slice->OnRotated = fire_event;
        break;
      case Callout::Filtered:
        slice->OnFiltered = fire_event;
        break;
      case Callout::DimsCallback:
        wrap(cube->get_dims(), fcc_Rename);
        break;
      case Callout::FactsCallback:
        wrap(view->get_facts(), fcc_Visibility);
        break;
      case Callout::Stopwatch:
      case Callout::FetchCallback:
      case Callout::FilterPredicate:
        break;
    }
    armed_ = true;
  }

  void run() {
    switch (hook().op) {
      case Op::Open:
        cube->set_active(true);
        break;
      case Op::MicroLoad:
        micro->LoadCube(&stored_);
        break;
      case Op::MicroSave:
        micro->SaveCube(&saved_);
        break;
      case Op::CubeLoad:
        cube->LoadCube(&stored_);
        break;
      case Op::CubeClose:
        cube->set_active(false);
        break;
      case Op::Activate:
        view->set_active(true);
        break;
      case Op::Permute:
        slice->get_dims()->Find("A")->MoveTo(da_horizontal, -1);
        break;
      case Op::Rebuild:
        slice->get_dims()->Find("B")->MoveTo(da_invisible, -1);
        break;
      case Op::Filter:
        slice->GetDimensionsFilter()->Apply();
        break;
      case Op::Sort:
        view->SortByFact(view_fact("D"), da_vertical, 0);
        break;
      case Op::Resort:
        cube->get_facts()->Find("D", true)->set_formula("S * 3");
        break;
      case Op::SliceOff:
        slice->set_active(false);
        break;
      case Op::GridViewOff:
        grid_view->set_active(false);
        break;
      case Op::Restyle:
        sheet->BeginUpdate();
        sheet->EndUpdate();
        break;
      case Op::Fetch:
        slice->GetDimensionsFilter()->FetchValues(
            cube_dim("A"),
            TFetchFilterValue([this](TCubeDim*, const Variant&, TFilterState, bool&) { fire(); }),
            ALLFilterStates);
        break;
      case Op::Predicate:
        slice->GetDimensionsFilter()->Filter(cube_dim("A"),
                                             TFilterPredicate([this](TCubeDim*, const Variant&) {
                                               fire();
                                               return true;
                                             }));
        break;
      case Op::Rename:
        cube_dim("C")->set_name("CC");
        break;
      case Op::HideFact:
        view_fact("S")->set_visible(false);
        break;
    }
  }

  // The row's action on its target, once.
  void fire() {
    if (!armed_) return;
    armed_ = false;
    fired_ = true;
    try {
      act();
    } catch (const Exception&) {
      // A reactivation may be refused; the operation's outcome is what counts.
    }
  }

  void act() {
    const Row& row = GetParam();
    TPersistent* object = nullptr;
    std::function<void(bool)> set_active;
    TZervaCube* target_cube = cube;
    if (hook().op == Op::MicroLoad) {
      loaded_cube = micro ? micro->cube() : nullptr;
      if (loaded_cube) watch(loaded_cube);
      target_cube = loaded_cube;
    }
    switch (row.target) {
      case Cube:
        object = target_cube;
        set_active = [this, target_cube](bool on) {
          if (on)
            target_cube->ImportData(path_, 0);
          else
            target_cube->set_active(false);
        };
        break;
      case Slice:
        object = slice;
        set_active = [this](bool on) { slice->set_active(on); };
        break;
      case View:
        object = view;
        set_active = [this](bool on) { view->set_active(on); };
        break;
      case GridView:
        object = grid_view;
        set_active = [this](bool on) { grid_view->set_active(on); };
        break;
      case Grid:
        object = grid;
        break;
      case MicroCube:
        object = micro;
        break;
      case AnItem:
        object = item;
        break;
    }
    ASSERT_NE(object, nullptr) << "nothing to act on";
    switch (row.action) {
      case Action::Free:
        object->Free();
        break;
      case Action::Delete:
        delete object;
        break;
      case Action::Deactivate:
        set_active(false);
        break;
      case Action::Reopen:
        set_active(false);
        set_active(true);
        break;
    }
  }

  TCubeDim* cube_dim(const char* name) const { return cube->get_dims()->Find(name, true); }
  TViewFact* view_fact(const char* name) const { return view->get_facts()->Find(name, true); }

  bool fired_ = false;

 private:
  void on_stopwatch(TObject*, TStopwatchEvent kind, unsigned long sequence, double, double) {
    if (!armed_ || hook().callout != Callout::Stopwatch || kind != hook().kind) return;
    const bool second = !started_.insert(sequence).second;
    if (second == hook().second) fire();
  }
  // A deactivation carries every bit: only its own hook takes it.
  void on_notice(TObject*, unsigned bits) {
    bits &= kOffNotice;
    const unsigned wanted = hook().notice;
    if (wanted == kAnyNotice ||
        ((bits & wanted) == wanted && (bits == kOffNotice) == (wanted == kOffNotice)))
      fire();
  }
  // Puts the row's action after the owner's own handling of the code.
  void wrap(TOLAPFields* fields, unsigned code) {
    const TFieldsChangeEvent owner = fields->callback();
    fields->set_callback(
        TFieldsChangeEvent([this, owner, code](TObject* sender, unsigned c, bool before) {
          if (owner) owner(sender, c, before);
          if (before && (c & code) == code) fire();
        }));
  }

  bool armed_ = false;
  std::set<unsigned long> started_;  // the sequences of the timed kind seen
  TMemoryStream stored_;
  TMemoryStream saved_;
  notify_listener_t listener_{notify_listener_t::TChangeEvent(this, &CalledCode::on_notice)};
  TStopwatchObserver previous_;
};

TEST_P(CalledCode, Outcome) {
  const Row& row = GetParam();
  prepare();
  arm();
  bool raised = false;
  std::string message;
  try {
    run();
  } catch (const OLAPException& e) {
    raised = true;
    message = e.Message.c_str();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a library error: " << e.what();
  }
  ASSERT_TRUE(fired_) << "the called code was not called";
  EXPECT_EQ(raised, row.error) << (raised ? "raised: " + message : std::string("stood"));
  if (grid && form) painted_cells::expect_grid_shows_view(grid, form, row.name);
  // What is left still works: the slice comes back over its cube.
  if (row.target == AnItem || hook().op == Op::MicroLoad || !cube || !slice) return;
  try {
    if (!cube->get_active()) cube->ImportData(path_, 0);
    slice->set_active(true);
    slice->GetDimensionsFilter()->Reset();
    slice->GetDimensionsFilter()->Apply();
    EXPECT_EQ(grand_total(), 31);
  } catch (const Exception& e) {
    ADD_FAILURE() << "the slice does not come back: " << e.Message.c_str();
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CalledCode, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });

}  // namespace
}  // namespace called_code
