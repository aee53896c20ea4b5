// The events of the cube, its slices and the views they carry, each fired
// through the operation that fires it: the cube opened from a data set,
// closed, loaded from a stored cube (from a stream, and from a file
// synchronously and asynchronously), saved, asked for a value's text; a
// slice dimension moved (on the axes, to and from the invisible axis), a
// filter applied; a view sorted, collapsed, a fact shown. A form owns the
// small cube of the micro-cube tests (dimensions A, B, C; facts S = sum of
// V and D = S * 2) read from a data set, its slice (A vertical, B
// horizontal, C invisible) and an external view showing S with D hidden.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "called_events.h"
#include "sample_cube.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/stopwatch.h"
#include "components/views/dims_filter.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/prop_info.h"
#include "platform/controls/form.h"
#include "platform/db/data_source.h"

namespace called_events::cube {
namespace {

// The objects of the row that runs: made by its set-up, read by the
// installation of its handler and by its firing (the handler has not run
// yet when either reads them).
struct Parts {
  TComponent* form = nullptr;
  TDataSource* source = nullptr;
  TZervaCube* cube = nullptr;
  TZervaSlice* slice = nullptr;
  TExternalView* view = nullptr;
};
Parts parts;

TCubeDim* cube_dim(const char* name) { return parts.cube->get_dims()->Find(name, true); }
TSliceDim* slice_dim(const char* name) { return parts.slice->get_dims()->Find(name, true); }
TViewFact* view_fact(const char* name) { return parts.view->get_facts()->Find(name, true); }

// The cube stored: its bytes, and files holding them or bytes no reader
// takes, made once per process and removed at its end.
class StoredCube {
 public:
  static const StoredCube& get() {
    static const StoredCube stored;
    return stored;
  }
  StoredCube(const StoredCube&) = delete;
  StoredCube& operator=(const StoredCube&) = delete;
  ~StoredCube() {
    std::remove(path.c_str());
    std::remove(broken_path.c_str());
  }

  // A stream over the stored cube (or over bytes no reader takes).
  std::unique_ptr<TMemoryStream> stream(bool broken = false) const {
    const std::string& data = broken ? kBroken : bytes;
    auto out = std::make_unique<TMemoryStream>();
    out->Write(data.data(), static_cast<int32_t>(data.size()));
    out->SetPosition(0);
    return out;
  }

  std::string bytes;
  std::string path;
  std::string broken_path;

 private:
  static inline const std::string kBroken = "not a stored cube";

  StoredCube() {
    TComponent form(nullptr);
    TZervaCube* cube = make_cube(&form, make_records(&form));
    cube->set_active(true);
    TMemoryStream out;
    cube->SaveCube(&out);
    bytes.assign(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
    const std::string stem = ::testing::TempDir() + "called_events_cube_" + std::to_string(::getpid());
    path = stem + ".zc";
    broken_path = stem + "_broken.zc";
    std::ofstream(path, std::ios::binary) << bytes;
    std::ofstream(broken_path, std::ios::binary) << kBroken;
  }
};

// How a row's objects start.
enum Start : unsigned {
  kClosed = 0,       // nothing active
  kSliceClosed = 1,  // the cube open, the slice and the view closed
  kOpen = 2,         // everything open
  kDeepRows = 3,     // everything open, C on the rows after A (a level to collapse)
  kMapped = 4,       // everything open, A's values mapped by the application
};

TComponent* sender_of(TMetaClass* cls) {
  if (cls == TZervaCube::StaticClass()) return parts.cube;
  if (cls == TZervaSlice::StaticClass()) return parts.slice;
  return parts.view;
}

void make(Scene& scene, TMetaClass* cls, Start start) {
  auto* form = scene.root(new TComponent(nullptr));
  TDataSource* source = make_records(form);
  TZervaCube* cube = make_cube(form, source);
  auto* slice = new TZervaSlice(form, cube);
  slice->get_dims()->Add("A", da_vertical, -1);
  slice->get_dims()->Add("B", da_horizontal, -1);
  slice->get_dims()->Add("C", da_invisible, -1);
  if (start == kDeepRows) slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);
  if (start == kMapped) cube->get_dims()->Find("A")->set_mapping_type(dmt_user);
  auto* view = new TExternalView(form);
  view->set_slice(slice);
  view->get_facts()->Add("S", "")->set_visible(true);
  view->get_facts()->Add("D", "");
  if (start == kSliceClosed) cube->set_active(true);
  if (start >= kOpen) view->set_active(true);
  for (TPersistent* part : {static_cast<TPersistent*>(source), static_cast<TPersistent*>(cube),
                            static_cast<TPersistent*>(slice), static_cast<TPersistent*>(view)})
    scene.watch(part);
  parts = {form, source, cube, slice, view};
  scene.sender = sender_of(cls);
  // What the handler left still works: the view comes back over its slice
  // and cube, which open from the data set.
  scene.checks.push_back([=](Scene& s) {
    for (const TObject* part : {static_cast<const TObject*>(form), static_cast<const TObject*>(source),
                                static_cast<const TObject*>(cube), static_cast<const TObject*>(slice),
                                static_cast<const TObject*>(view)})
      if (!s.alive(part)) return;
    try {
      if (!cube->get_active()) {
        cube->set_data_path("");
        cube->set_datasource(source);
      }
      view->set_active(true);
    } catch (const Exception& e) {
      ADD_FAILURE() << "the view does not come back: " << e.Message.c_str();
    }
    EXPECT_TRUE(view->get_active());
  });
}

std::function<void(Scene&, TMetaClass*)> set_up(Start start) {
  return [start](Scene& scene, TMetaClass* cls) { make(scene, cls, start); };
}

// The handlers of the extra rows: the OnActionWait of the part of class
// cls told at the start (or end) of a wait of one kind, or a cube's event.
std::function<void(Scene&, std::function<void()>)> on_wait(TMetaClass* cls, TWaitActionType type, bool start) {
  return [cls, type, start](Scene&, std::function<void()> handler) {
    const TActionWaitEvent event([handler, type, start](TObject*, TWaitActionType t, bool starting) {
      if (t == type && starting == start) handler();
    });
    if (cls == TZervaCube::StaticClass())
      parts.cube->OnActionWait = event;
    else if (cls == TZervaSlice::StaticClass())
      parts.slice->OnActionWait = event;
    else
      parts.view->OnActionWait = event;
  };
}

std::function<void(Scene&, std::function<void()>)> on_notify(TNotifyEvent TZervaCube::*member) {
  return [member](Scene&, std::function<void()> handler) {
    parts.cube->*member = TNotifyEvent([handler](TObject*) { handler(); });
  };
}

// The slice's OnRotated.
void on_rotated(Scene&, std::function<void()> handler) {
  parts.slice->OnRotated = TNotifyEvent([handler](TObject*) { handler(); });
}

// ---- the operations

void open_from_data_set(Scene&) { parts.view->set_active(true); }
void close_cube(Scene&) { parts.cube->set_active(false); }
void load_stream(Scene&) { parts.cube->LoadCube(StoredCube::get().stream().get()); }
void load_broken_stream(Scene&) { parts.cube->LoadCube(StoredCube::get().stream(true).get()); }
void load_sync(Scene&) { parts.cube->LoadCube(StoredCube::get().path, 0); }
// The completion runs as the load is waited for.
void load_async(Scene&) {
  TZervaCube* cube = parts.cube;
  cube->LoadCube(StoredCube::get().path, 1);
  cube->Wait4LoadingCube();
}
void load_broken_async(Scene&) {
  TZervaCube* cube = parts.cube;
  cube->LoadCube(StoredCube::get().broken_path, 1);
  cube->Wait4LoadingCube();
}
void save(Scene&) {
  TMemoryStream out;
  parts.cube->SaveCube(&out);
}
// The text of the first row's A, which the application maps.
void map_first_row() { TViewAxisSection(parts.view->get_axis(da_vertical), 0).get_display_text(0); }
void map_value(Scene&) { map_first_row(); }
void rotate(Scene&) { slice_dim("A")->MoveTo(da_horizontal, -1); }
// C, the second dimension of the rows, becomes the root: it moves to the
// first place.
void root_c(Scene&) { parts.slice->set_root_dim("C"); }
void to_invisible(Scene&) { slice_dim("B")->MoveTo(da_invisible, -1); }
void from_invisible(Scene&) { slice_dim("C")->MoveTo(da_horizontal, -1); }
void apply_filter(Scene&) {
  TDimsFilter* filter = parts.slice->GetDimensionsFilter();
  filter->FilterValue(cube_dim("A"), Variant(std::string("a1")), true);
  filter->Apply();
}
void sort(Scene&) { parts.view->SortByFact(view_fact("S"), da_vertical, 0); }
void collapse(Scene&) { parts.view->get_dims()->Find("A", true)->Collapse(true, false); }
void show_fact(Scene&) { view_fact("D")->set_visible(true); }

// What a sort started by other called code came to; a row fails for an
// error that is not the library's, or a sort that never ran.
std::shared_ptr<std::string> sort_outcome(Scene& scene) {
  auto outcome = std::make_shared<std::string>("not run");
  scene.checks.push_back([outcome](Scene&) {
    EXPECT_TRUE(*outcome == "stood" || *outcome == "library error") << "the sort: " << *outcome;
  });
  return outcome;
}

std::function<void()> sort_into(TExternalView* view, TViewFact* fact, std::shared_ptr<std::string> outcome) {
  return [view, fact, outcome] {
    try {
      view->SortByFact(fact, da_vertical, 0);
      *outcome = "stood";
    } catch (const Exception&) {
      *outcome = "library error";
    } catch (const std::exception& e) {
      *outcome = std::string("not a library error: ") + e.what();
    }
  };
}

// The stopwatch's observer sorts the view when told that a rotation of
// the slice starts.
void sort_in_observer(Scene& scene) {
  struct restore {
    TStopwatchObserver previous;
    ~restore() { RegisterStopwatchObserver(previous); }
  };
  const std::function<void()> sort_view = sort_into(parts.view, view_fact("S"), sort_outcome(scene));
  auto started = std::make_shared<bool>(false);
  const restore guard{RegisterStopwatchObserver(
      TStopwatchObserver([sort_view, started](TObject*, TStopwatchEvent kind, unsigned long, double, double) {
        if (kind != swe_PermuteSlice || *started) return;
        *started = true;
        sort_view();
      }))};
  rotate(scene);
}

// A form of the application sorts the view as it is destroyed.
void sort_in_on_destroy(Scene& scene) {
  auto* form = scene.root(new TForm(nullptr));
  const std::function<void()> sort_view = sort_into(parts.view, view_fact("S"), sort_outcome(scene));
  form->OnDestroy = TNotifyEvent([sort_view](TObject*) { sort_view(); });
  form->Free();
}

// An application's closure chained onto the slice dimensions' callback: told
// that a change is whole, it calls the callback it replaced, then acts, and
// then reads its own captures (a slice freed resets the callback as it goes).
void chain_onto_dims(Scene&, std::function<void()> handler) {
  TSliceDims* dims = parts.slice->get_dims();
  const TFieldsChangeEvent replaced = dims->callback();
  dims->set_callback(TFieldsChangeEvent(
      [replaced, handler, note = std::string(48, 'n')](TObject* sender, unsigned code, bool before) {
        if (replaced) replaced(sender, code, before);
        if (before) return;
        handler();
        EXPECT_EQ(note, std::string(48, 'n'));
      }));
}

TMetaClass* const kCube = TZervaCube::StaticClass();
TMetaClass* const kSlice = TZervaSlice::StaticClass();
TMetaClass* const kView = TExternalView::StaticClass();
constexpr bool kStart = true, kEnd = false;

const Firers cube_firers({
    // The cube opens from its data set as the view over it opens.
    {kCube, "BeforeOpen", set_up(kClosed), open_from_data_set},
    {kCube, "AfterOpen", set_up(kClosed), open_from_data_set},
    {kCube, "OnActionWait", set_up(kClosed), open_from_data_set},
    {kCube, "BeforeClose", set_up(kOpen), close_cube},
    {kCube, "AfterClose", set_up(kOpen), close_cube},
    {kCube, "AfterBind", set_up(kOpen), load_stream},
    {kCube, "OnCubeLoaded", set_up(kOpen), load_async},
    {kCube, "OnErrorLoadingCube", set_up(kOpen), load_broken_stream},
    {kCube, "OnDimMapping", set_up(kMapped), map_value},
    // The other operations that fire them.
    {kCube, "OnActionWait_OpenEnd", set_up(kClosed), open_from_data_set, false, false,
     on_wait(kCube, wat_Open, kEnd)},
    {kCube, "OnActionWait_SaveStart", set_up(kOpen), save, false, false, on_wait(kCube, wat_Save, kStart)},
    {kCube, "OnActionWait_SaveEnd", set_up(kOpen), save, false, false, on_wait(kCube, wat_Save, kEnd)},
    {kCube, "OnActionWait_LoadAsyncStart", set_up(kOpen), load_async, false, false,
     on_wait(kCube, wat_Open, kStart)},
    {kCube, "OnActionWait_LoadAsyncEnd", set_up(kOpen), load_async, false, false,
     on_wait(kCube, wat_Open, kEnd)},
    {kCube, "BeforeClose_LoadSync", set_up(kOpen), load_sync, false, false, on_notify(&TZervaCube::BeforeClose)},
    {kCube, "BeforeOpen_LoadSync", set_up(kOpen), load_sync, false, false, on_notify(&TZervaCube::BeforeOpen)},
    {kCube, "AfterBind_LoadSync", set_up(kOpen), load_sync, false, false, on_notify(&TZervaCube::AfterBind)},
    {kCube, "AfterOpen_LoadSync", set_up(kOpen), load_sync, false, false, on_notify(&TZervaCube::AfterOpen)},
    {kCube, "OnCubeLoaded_LoadSync", set_up(kOpen), load_sync, false, false,
     on_notify(&TZervaCube::OnCubeLoaded)},
    {kCube, "BeforeOpen_LoadAsync", set_up(kOpen), load_async, false, false,
     on_notify(&TZervaCube::BeforeOpen)},
    {kCube, "AfterBind_LoadAsync", set_up(kOpen), load_async, false, false, on_notify(&TZervaCube::AfterBind)},
    {kCube, "AfterOpen_LoadAsync", set_up(kOpen), load_async, false, false, on_notify(&TZervaCube::AfterOpen)},
    {kCube, "OnErrorLoadingCube_LoadAsync", set_up(kOpen), load_broken_async, false, false,
     [](Scene&, std::function<void()> handler) {
       parts.cube->OnErrorLoadingCube =
           TErrorLoadingCubeEvent([handler](TObject*, Exception&, bool&) { handler(); });
     }},
});

const Firers slice_firers({
    {kSlice, "OnRotated", set_up(kOpen), rotate},
    {kSlice, "OnFiltered", set_up(kOpen), apply_filter},
    // The slice opens over the open cube as its view opens.
    {kSlice, "OnActionWait", set_up(kSliceClosed), open_from_data_set},
    {kSlice, "OnActionWait_OpenEnd", set_up(kSliceClosed), open_from_data_set, false, false,
     on_wait(kSlice, wat_Open, kEnd)},
    {kSlice, "OnActionWait_RotateStart", set_up(kOpen), rotate, false, false,
     on_wait(kSlice, wat_Permute, kStart)},
    {kSlice, "OnActionWait_RotateEnd", set_up(kOpen), rotate, false, false, on_wait(kSlice, wat_Permute, kEnd)},
    // A dimension that joins or leaves the invisible axis rebuilds the
    // engine slice.
    {kSlice, "OnActionWait_ToInvisibleStart", set_up(kOpen), to_invisible, false, false,
     on_wait(kSlice, wat_Permute, kStart)},
    {kSlice, "OnActionWait_ToInvisibleEnd", set_up(kOpen), to_invisible, false, false,
     on_wait(kSlice, wat_Permute, kEnd)},
    {kSlice, "OnActionWait_FromInvisibleStart", set_up(kOpen), from_invisible, false, false,
     on_wait(kSlice, wat_Permute, kStart)},
    {kSlice, "OnActionWait_FromInvisibleEnd", set_up(kOpen), from_invisible, false, false,
     on_wait(kSlice, wat_Permute, kEnd)},
    {kSlice, "OnActionWait_FilterStart", set_up(kOpen), apply_filter, false, false,
     on_wait(kSlice, wat_Filter, kStart)},
    {kSlice, "OnActionWait_FilterEnd", set_up(kOpen), apply_filter, false, false,
     on_wait(kSlice, wat_Filter, kEnd)},
    {kSlice, "OnRotated_ToInvisible", set_up(kOpen), to_invisible, false, false, on_rotated},
    {kSlice, "OnRotated_RootDim", set_up(kDeepRows), root_c, false, false, on_rotated},
    {kSlice, "OnActionWait_RootDimStart", set_up(kDeepRows), root_c, false, false,
     on_wait(kSlice, wat_Permute, kStart)},
    {kSlice, "OnActionWait_RootDimEnd", set_up(kDeepRows), root_c, false, false,
     on_wait(kSlice, wat_Permute, kEnd)},
    {kSlice, "DimsCallbackChained_Rotate", set_up(kOpen), rotate, false, false, chain_onto_dims},
    {kSlice, "DimsCallbackChained_ToInvisible", set_up(kOpen), to_invisible, false, false, chain_onto_dims},
});

// TExternalView is no registered class: its events are extra rows.
const Firers view_firers({
    {kView, "OnFactStateChanged", set_up(kOpen), show_fact, false, false,
     [](Scene&, std::function<void()> handler) {
       parts.view->OnFactStateChanged = TNotifyEvent([handler](TObject*) { handler(); });
     }},
    {kView, "OnActionWait_SortStart", set_up(kOpen), sort, false, false, on_wait(kView, wat_Sort, kStart)},
    {kView, "OnActionWait_SortEnd", set_up(kOpen), sort, false, false, on_wait(kView, wat_Sort, kEnd)},
    {kView, "OnActionWait_CollapseStart", set_up(kDeepRows), collapse, false, false,
     on_wait(kView, wat_Collapse, kStart)},
    {kView, "OnActionWait_CollapseEnd", set_up(kDeepRows), collapse, false, false,
     on_wait(kView, wat_Collapse, kEnd)},
    // A sort that other called code starts, where call outs are quiet:
    // its own checkpoints are asked all the same.
    {kView, "OnActionWait_SortInObserver", set_up(kOpen), sort_in_observer, false, false,
     on_wait(kView, wat_Sort, kStart)},
    {kView, "OnActionWait_SortInOnDestroy", set_up(kOpen), sort_in_on_destroy, false, false,
     on_wait(kView, wat_Sort, kStart)},
});

// Code the family calls frees the item the operation works on: the slice
// dimensions' callback told of a move frees the dimension that moves,
// OnDimMapping frees the dimension whose value it maps. Told before the
// operation's work is done, it ends with the library's error (it would
// write into, or read, what went); told once the move is whole, it stands.
struct ItemRow {
  const char* name;
  // Installs act, to be run once where the row's code is called.
  std::function<void(const std::function<void()>& act)> install;
  std::function<void()> run;
  const char* outcome;
  // Makes what is left whole again, for the scene's checks (null: nothing).
  std::function<void()> tidy = nullptr;
};

void TestItemFreed(const ItemRow& row, TPersistent* (*item)(), bool use_delete) {
  SCOPED_TRACE(testing::Message() << row.name << (use_delete ? ", delete" : ", Free"));
  Scene scene;
  make(scene, kSlice, kMapped);
  TPersistent* const target = item();
  scene.watch(target);
  bool acted = false;
  row.install([&] {
    if (acted) return;
    acted = true;
    if (use_delete)
      delete target;
    else
      target->Free();
  });
  std::string outcome = "stood";
  try {
    row.run();
  } catch (const Exception&) {
    outcome = "library error";
  } catch (const std::exception& e) {
    outcome = std::string("not a library error: ") + e.what();
  }
  EXPECT_TRUE(acted);
  EXPECT_FALSE(scene.alive(target));
  EXPECT_EQ(outcome, row.outcome);
  if (row.tidy) row.tidy();
  for (const auto& check : scene.checks) check(scene);
}

// The application's closure on the slice dimensions' callback, after the
// one it replaced, told before (or once) a move is made.
std::function<void(const std::function<void()>&)> on_move(bool before) {
  return [before](const std::function<void()>& act) {
    TSliceDims* dims = parts.slice->get_dims();
    const TFieldsChangeEvent replaced = dims->callback();
    dims->set_callback(TFieldsChangeEvent([replaced, act, before](TObject* sender, unsigned code, bool is_before) {
      if (replaced) replaced(sender, code, is_before);
      if (is_before == before && (code & 8)) act();
    }));
  };
}

TEST(CalledEventsCube, CalledCodeFreesTheItemWorkedOn) {
  const ItemRow moves[] = {
      {"dimension moved, told before", on_move(true), [] { slice_dim("A")->MoveTo(da_horizontal, -1); },
       "library error"},
      {"dimension moved, told once whole", on_move(false), [] { slice_dim("A")->MoveTo(da_horizontal, -1); },
       "stood"},
  };
  const ItemRow mapped = {"dimension mapped",
                          [](const std::function<void()>& act) {
                            parts.cube->OnDimMapping = TDimMappingEvent(
                                [act](TObject*, TCubeDim*, const Variant&, AnsiString& text) {
                                  text = "mapped";
                                  act();
                                });
                          },
                          map_first_row, "library error",
                          // The slice drops the dimension the cube lost.
                          [] { slice_dim("A")->Free(); }};
  for (const bool use_delete : {false, true}) {
    for (const ItemRow& row : moves)
      TestItemFreed(row, [] { return static_cast<TPersistent*>(slice_dim("A")); }, use_delete);
    TestItemFreed(mapped, [] { return static_cast<TPersistent*>(cube_dim("A")); }, use_delete);
  }
}

// Each event of the family, its handler closing the component whose event
// it is (the rows close only what the sender rests on): an operation that
// finds its slice or view closed under it reads nothing of what it had.
struct Own {
  TMetaClass* cls;
  std::string event;
};

void PrintTo(const Own& row, std::ostream* os) { *os << row.cls->ClassName().c_str() << "." << row.event; }

std::vector<Own> own_rows() {
  std::vector<Own> out;
  for (const Firer& f : AllFirers())
    if (f.cls == kCube || f.cls == kSlice || f.cls == kView) out.push_back({f.cls, f.event});
  return out;
}

template <class Closure>
struct handler_of;
template <class... A>
struct handler_of<TClosure<void(A...)>> {
  static TMethod make(const std::function<void()>& body) {
    return TClosure<void(A...)>([body](A...) { body(); }).Method();
  }
};

// The handler of a published event, for the few signatures of the family.
TMethod published_handler(const TPropInfo* prop, const std::function<void()>& body) {
  const std::type_info& signature = *prop->Signature;
  if (signature == typeid(TNotifyEvent::Signature)) return handler_of<TNotifyEvent>::make(body);
  if (signature == typeid(TActionWaitEvent::Signature)) return handler_of<TActionWaitEvent>::make(body);
  if (signature == typeid(TErrorLoadingCubeEvent::Signature))
    return handler_of<TErrorLoadingCubeEvent>::make(body);
  if (signature == typeid(TDimMappingEvent::Signature)) return handler_of<TDimMappingEvent>::make(body);
  ADD_FAILURE() << "no handler for the signature of " << prop->Name.c_str();
  return {};
}

class CloseSender : public ::testing::TestWithParam<Own> {};

TEST_P(CloseSender, NothingOfItIsRead) {
  const Own& row = GetParam();
  const Firer* firer = nullptr;
  for (const Firer& f : AllFirers())
    if (f.cls == row.cls && row.event == f.event) firer = &f;
  ASSERT_NE(firer, nullptr);
  Scene scene;
  firer->set_up(scene, row.cls);
  TComponent* const sender = scene.sender;
  auto acted = std::make_shared<bool>(false);
  const std::function<void()> handler = [acted, sender] {
    if (*acted) return;
    *acted = true;
    if (auto* cube = dynamic_cast<TZervaCube*>(sender)) cube->set_active(false);
    if (auto* slice = dynamic_cast<TZervaSlice*>(sender)) slice->set_active(false);
    if (auto* view = dynamic_cast<TZervaView*>(sender)) view->set_active(false);
  };
  if (firer->install) {
    firer->install(scene, handler);
  } else {
    const TPropInfo* prop = row.cls->FindProperty(row.event.c_str());
    SetMethodProp(sender, prop, published_handler(prop, handler));
  }
  try {
    firer->fire(scene);
  } catch (const Exception&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a library error: " << e.what();
  }
  EXPECT_TRUE(*acted) << "the event was not fired";
  for (const auto& check : scene.checks) check(scene);
}

INSTANTIATE_TEST_SUITE_P(CubeFamily, CloseSender, ::testing::ValuesIn(own_rows()),
                         [](const ::testing::TestParamInfo<Own>& row) {
                           return std::string(row.param.cls->ClassName().c_str()) + "_" + row.param.event;
                         });

}  // namespace
}  // namespace called_events::cube
