// Seeded random sequences of what a grid user does to a slice and its view
// (moves over all four axes, transposing, collapsing, drilling, rolling up,
// filtering, single-value mode, pending filter edits across moves and across
// an activation inside an update bracket, filter edits left pending on an
// inactive slice across moves and dimensions taken out and added back, sorting,
// descending orders, showing, hiding, removing and re-adding facts, hiding
// every fact of a view, scale factors, redefining a fact, deactivating (also
// by a listener told of a move), moving the view to another slice) over random cubes of a few to 2,000
// records, shown in a pivot grid. The two slices hold random parts of the
// cube's dimensions, some of them in single-value mode from the start; a
// plain view joined the first slice before the grid's view. After every step
// each header and each cell (of every fact the view has, statistics over
// records and over leaves among them) is checked against values recomputed
// from the raw records, every filter state against the records that pass,
// the order of each axis against its sort, its descending flags and its
// totals, the roll-up each axis shows against the one the user set, the grid,
// painted, against the view, and a sample of the plain view's cells. Only
// its slice's deactivation takes the plain view's activity away, and a move
// that leaves the slice active leaves every view active that was.
//
// About one step in three runs with a listener (on the chain of the cube, a
// slice, the plain view or the grid's view) or the stopwatch's observer
// armed to free, delete or deactivate the cube, a slice, a view or the grid
// at a random call. The step interrupted so either completes or ends with a
// library error; no view stays active over a slice that went or closed, and
// the grid paints what its view shows. Then what went is made again as the
// sequence first made it, and the checks after the step go on over it.
//
// ZERVA_RANDOM_SEED=<n> replays one seed; ZERVA_RANDOM_SEEDS=<n> runs seeds
// 1 .. n (default 16) and ZERVA_RANDOM_STEPS=<n> makes each sequence n
// steps long (default 20): the longer run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "components/cube/cube_dim.h"
#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/dims_filter.h"
#include "components/views/view_axis.h"
#include "components/views/view_cell.h"
#include "components/views/view_dims.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "engine/views/view.h"
#include "engine/views/view_axis.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/headless_input.h"
#include "tests/components/foundation/error_code.h"
#include "tests/components/grid/pivot_grid/painted_cells.h"
#include "tests/components/grid/random_operations/armed_call_outs.h"

namespace {

struct Record {
  std::vector<int> members;  // per dimension
  int value;
};

// The cube's facts and how each folds the values of the records beneath a
// cell; "F" is defined either way by the redefine step. A leaf groups a
// cell's records by the slice's vertical and horizontal dimensions.
enum Kind { kSum, kMin, kMax, kCount, kFormula, kAverage, kMinLeaf, kAverageLeaf };
struct FactDef {
  const char* name;
  const char* formula;
  Kind kind;
};
const FactDef kFacts[] = {{"S", "SUM($self, V)", kSum},          {"Lo", "MIN($self, V)", kMin},
                          {"Hi", "MAX($self, V)", kMax},         {"N", "COUNT($record)", kCount},
                          {"F", "S * 2 + Hi", kFormula},         {"Avg", "AVG(S, $record)", kAverage},
                          {"LeafLo", "MIN(S, $leaf)", kMinLeaf}, {"LeafAvg", "AVG(S, $leaf)", kAverageLeaf}};
constexpr int kFactCount = static_cast<int>(std::size(kFacts));
// The facts of the plain view: statistics over records alone.
const int kPlainFacts[] = {0, 1, 3, 4, 5};

const char* const kAxes[] = {"vertical", "horizontal", "outside", "invisible"};

std::string member_text(int m) {
  char text[8];
  std::snprintf(text, sizeof text, "m%02d", m);
  return text;
}

std::string dim_name(int d) { return "D" + std::to_string(d); }

// The member number of the dimension's value at index n.
int member_of(const TCubeDim* dim, int n) {
  Variant value;
  dim->GetValue(n, value);
  return std::atoi(value.AsString().c_str() + 1);
}

// What the records beneath a point fold to.
struct Totals {
  double sum = 0, lo = INFINITY, hi = -INFINITY;
  int count = 0;
  std::map<std::vector<int>, double> leaves;  // leaf key -> sum
};

// What code the library calls does, armed for a step: frees (by Free() or
// delete) or deactivates one of the components.
enum Target { kCube, kSlice0, kSlice1, kPlainView, kGridView, kGrid, kTargets };
const char* const kTargetNames[] = {"cube", "slice 0", "slice 1", "plain view", "grid's view", "grid"};
struct Interruption {
  Target target = kCube;
  bool free = false, by_delete = false;
};

// Thrown by the test's own look at a component once code the library called
// freed or closed something: the user's step stops there.
struct StepInterrupted {};

class RandomOperations {
 public:
  RandomOperations(unsigned seed, const std::string& path) : seed_(seed), random_(seed), path_(path) {}

  ~RandomOperations() {
    // One at a time: the form owns the grid and its view.
    if (form_) form_->Free();
    if (plain_) plain_->Free();
    for (TZervaSlice* s : slices_)
      if (s) s->Free();
    if (cube_) cube_->Free();
    headless::reset();
    std::remove(path_.c_str());
  }

  // Runs the sequence; the log of steps goes with the first failure.
  void run(int steps) {
    build();
    check();
    for (int s = 0; s < steps && !::testing::Test::HasFailure(); ++s) {
      step();
      check();
    }
    if (::testing::Test::HasFailure()) ADD_FAILURE() << "seed " << seed_ << ", steps:\n" << log_.str();
  }

 private:
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return pick(100) < percent; }

  // ---- the cube, its slices and the grid ----

  // The records, the cube over them, both slices, the plain view and the
  // grid, as the sequence starts.
  void build() {
    make_records();
    make_cube();
    for (int k = 0; k < 2; ++k) make_slice(k, k == 0);
    form_ = new TCustomControl(nullptr);
    watch_.Watch(form_);
    form_->SetBounds(0, 0, 520, 330);
    form_->HandleNeeded();
    // The plain view joins the first slice before the grid's view.
    make_plain();
    make_grid();
    // The facts are not active yet.
    bad_formula();
    activating(0, [&] {
      view()->set_active(true);
      plain()->set_active(true);
    });
    plain_active_ = true;
  }

  void make_records() {
    dims_ = 2 + pick(3);
    cards_.assign(static_cast<size_t>(dims_), 0);
    for (int& c : cards_) c = 2 + pick(11);
    // Holes: each dimension uses a random part of its members, and the
    // records cover only some of their combinations.
    std::vector<std::vector<int>> used(static_cast<size_t>(dims_));
    for (int d = 0; d < dims_; ++d) {
      for (int m = 0; m < cards_[static_cast<size_t>(d)]; ++m)
        if (chance(75)) used[static_cast<size_t>(d)].push_back(m);
      if (used[static_cast<size_t>(d)].empty()) used[static_cast<size_t>(d)].push_back(0);
    }
    // One cube in eight holds a few hundred to 2,000 records.
    const int count = seed_ % 8 == 0 ? 300 + pick(1701) : 1 + pick(40);
    big_ = count > 100;
    std::ofstream out(path_, std::ios::binary);
    for (int i = 0; i < count; ++i) {
      Record r;
      for (int d = 0; d < dims_; ++d) {
        const std::vector<int>& u = used[static_cast<size_t>(d)];
        r.members.push_back(u[static_cast<size_t>(pick(static_cast<int>(u.size())))]);
        out << member_text(r.members.back()) << ";";
      }
      r.value = pick(401) - 200;
      out << r.value << "\n";
      records_.push_back(r);
    }
    out.close();
    log_ << "cube: " << dims_ << " dimensions, " << count << " records\n";
  }

  // A fresh cube over the records.
  void make_cube() {
    cube_ = new TZervaCube(nullptr);
    watch_.Watch(cube_);
    call_outs_.listen(cube_, ArmedCallOuts::kCubeChain);
    for (int d = 0; d < dims_; ++d) cube_->get_dims()->Add(dim_name(d).c_str(), oft_String);
    cube_->get_basefacts()->Add("V", dsa_SUM);
    for (const FactDef& f : kFacts) cube_->get_facts()->AddFormula(f.name, f.formula);
    cube_->ImportData(path_.c_str(), 0);
    formula_twice_sum_ = false;
  }

  // A fresh slice k over the cube: dimension 0 in each, the others in three
  // of four slices.
  void make_slice(int k, bool activated_next) {
    slices_[k] = new TZervaSlice(nullptr, cube_);
    watch_.Watch(slices_[k]);
    call_outs_.listen(slices_[k], ArmedCallOuts::kSliceChain);
    for (int d = 0; d < dims_; ++d) {
      if (d > 0 && !chance(75)) continue;
      const TDimAxis axis = d == 0 ? da_vertical : static_cast<TDimAxis>(pick(4));
      slices_[k]->get_dims()->Add(dim_name(d).c_str(), axis, -1);
    }
    excluded_[k].assign(static_cast<size_t>(dims_), std::vector<bool>(13, false));
    single_[k].assign(static_cast<size_t>(dims_), false);
    log_ << "slice " << k << ":";
    for (int i = 0; i < slice_at(k)->get_dims()->Count(); ++i) {
      TSliceDim* own = slice_at(k)->get_dims()->Items(i);
      // Single-value mode set on the inactive slice, on any axis.
      const bool single = chance(15);
      own->set_disallow_multiple_values(single);
      single_[k][static_cast<size_t>(std::atoi(own->FieldName().c_str() + 1))] = single;
      log_ << " " << own->FieldName().c_str() << "/" << kAxes[own->get_axis()] << (single ? "/single" : "");
    }
    log_ << "\n";
    // The property leaves the first value alone pending as an edit. The
    // first slice's activation as the sequence starts applies it; other
    // slices would wait for an activation that may come late or fail, which
    // the oracle does not follow: the edit goes, and the mode alone stays.
    if (!activated_next) slice_at(k)->GetDimensionsFilter()->Cancel();
  }

  // A fresh plain view over the first slice, not active yet.
  void make_plain() {
    plain_ = new TZervaView(nullptr);
    watch_.Watch(plain_);
    call_outs_.listen(plain_, ArmedCallOuts::kViewChain);
    plain_->set_slice(slices_[0]);
    for (int f : kPlainFacts) plain_->get_facts()->Add(kFacts[f].name, "")->set_visible(chance(70));
  }

  // A fresh grid on the form, its view over the slice the grid's view was
  // on, with a random part of the facts shown (one at least), not active yet.
  void make_grid() {
    grid_ = new TZervaGrid(form_);
    watch_.Watch(grid_);
    grid_->SetParent(form_);
    grid_->SetBounds(0, 0, 510, 320);
    grid_->HandleNeeded();
    view_ = grid_->get_view();
    watch_.Watch(view_);
    call_outs_.listen(view_, ArmedCallOuts::kGridViewChain);
    view_->set_slice(slices_[grid_on_]);
    for (int f = 0; f < kFactCount; ++f) present_[f] = false;
    for (int f = 0; f < kFactCount; ++f) add_fact(f, chance(60));
    // The grid leaves a view without visible facts inactive.
    view_fact(0)->set_visible(true);
    sorted_by_[0] = sorted_by_[1] = -1;
    roll_up_[0] = roll_up_[1] = -1;
  }

  void add_fact(int f, bool visible) {
    view()->get_facts()->Add(kFacts[f].name, "")->set_visible(visible);
    present_[f] = true;
  }

  // ---- the steps ----

  void stop_if_interrupted() const {
    if (interrupted_) throw StepInterrupted{};
  }
  // The items of a collection that the last step may have freed with its owner.
  int count_of(const TCollection* items) const {
    stop_if_interrupted();
    return items->Count();
  }
  TZervaCube* cube() const {
    stop_if_interrupted();
    return cube_;
  }
  TZervaSlice* slice_at(int k) const {
    stop_if_interrupted();
    return slices_[k];
  }
  TZervaView* view() const {
    stop_if_interrupted();
    return view_;
  }
  TZervaView* plain() const {
    stop_if_interrupted();
    return plain_;
  }
  TZervaSlice* slice() const { return view()->get_slice(); }
  int current() const { return slice() == slices_[0] ? 0 : 1; }
  TSliceDim* slice_dim(int d) const { return slice()->get_dims()->Find(dim_name(d).c_str()); }
  TCubeDim* cube_dim(int d) const { return cube()->get_dims()->Find(dim_name(d).c_str()); }
  TViewFact* view_fact(int f) const { return view()->get_facts()->Find(kFacts[f].name); }
  TViewAxis* axis(int a) const { return a == 0 ? view()->get_vertical_axis() : view()->get_horizontal_axis(); }
  int slice_axis(int view_axis) const { return view()->get_transposed() ? 1 - view_axis : view_axis; }
  // The dimensions of a slice axis of the current slice, in order.
  std::vector<int> axis_dims(TDimAxis a) const {
    std::vector<int> out;
    TSliceDims* dims = slice()->get_dims();
    for (int i = dims->GetAxisStart(a); i < dims->GetAxisStart(a) + dims->GetAxisWidth(a); ++i)
      out.push_back(std::atoi(dims->Items(i)->FieldName().c_str() + 1));
    return out;
  }
  // A random dimension the current slice holds.
  int held_dim() {
    TSliceDims* dims = slice()->get_dims();
    return std::atoi(dims->Items(pick(dims->Count()))->FieldName().c_str() + 1);
  }
  // A random dimension in single-value mode in the current slice, else any.
  int single_dim() {
    std::vector<int> single;
    for (int d = 0; d < dims_; ++d)
      if (single_[current()][static_cast<size_t>(d)]) single.push_back(d);
    return single.empty() ? pick(dims_) : single[static_cast<size_t>(pick(static_cast<int>(single.size())))];
  }
  int present_fact() {
    std::vector<int> present;
    for (int f = 0; f < kFactCount; ++f)
      if (present_[f]) present.push_back(f);
    return present.empty() ? -1 : present[static_cast<size_t>(pick(static_cast<int>(present.size())))];
  }

  // A dimension moved to the invisible axis drops its filter; the others
  // keep theirs while the slice stays active.
  void forget_invisible_filters(int k) {
    TZervaSlice* s = slices_[k];
    if (!s) return;  // freed by the step; remade with no filters
    if (!s->get_active()) excluded_[k].assign(static_cast<size_t>(dims_), std::vector<bool>(13, false));
    for (int d = 0; d < dims_; ++d)
      if (TSliceDim* own = s->get_dims()->Find(dim_name(d).c_str()); own && own->get_axis() == da_invisible)
        excluded_[k][static_cast<size_t>(d)].assign(13, false);
  }

  // Single-value mode keeps a working copy that passes exactly one value
  // as it is, else it passes the dimension's first value alone.
  void keep_one(int d, std::vector<bool>& excluded) const {
    TCubeDim* dim = cube_dim(d);
    int passing = 0;
    for (int n = 0; n < dim->get_values_count(); ++n) passing += !excluded[static_cast<size_t>(member_of(dim, n))];
    if (passing == 1) return;
    excluded.assign(13, true);
    excluded[static_cast<size_t>(member_of(dim, 0))] = false;
  }

  // Slice k activated by act (or one of the activations the grid's view or
  // the plain view make): dimensions in single-value mode off the invisible
  // axis pass their first value alone, also where act fails after it.
  void activating(int k, const std::function<void()>& act) {
    const bool was = slice_at(k)->get_active();
    const auto after = [&] {
      if (was || !slice_at(k)->get_active()) return;
      excluded_[k].assign(static_cast<size_t>(dims_), std::vector<bool>(13, false));
      for (int d = 0; d < dims_; ++d) {
        TSliceDim* own = slice_at(k)->get_dims()->Find(dim_name(d).c_str());
        if (own && own->get_axis() != da_invisible && single_[k][static_cast<size_t>(d)])
          keep_one(d, excluded_[k][static_cast<size_t>(d)]);
      }
    };
    try {
      act();
    } catch (...) {
      after();
      throw;
    }
    after();
  }

  // A sort by fact f goes when f is hidden or leaves the view.
  void forget_sorts_by(int f) {
    for (int& s : sorted_by_)
      if (s == f) s = -1;
  }

  // A move of a held dimension; the roll-up of a slice axis stays where the
  // axis still ends with the dimensions it rolled up, else it is -1. A move
  // is never refused, and one that leaves the slice active leaves every view
  // active that was (the grid's with every fact hidden too). A dimension in
  // single-value mode that leaves the invisible axis passes its first value.
  void move() {
    const int d = held_dim();
    const TDimAxis to = static_cast<TDimAxis>(pick(4));
    TSliceDims* dims = slice()->get_dims();
    const TDimAxis from = slice_dim(d)->get_axis();
    const int width = dims->GetAxisWidth(to) + (from == to ? 0 : 1);
    const int position = width > 0 ? pick(width) : 0;
    log_ << "move " << dim_name(d) << " to " << kAxes[to] << " " << position << "\n";
    const bool tracked = view()->get_active();
    const bool plain_tracked = plain()->get_active() && plain()->get_slice() == slice();
    std::vector<int> before[2] = {axis_dims(da_vertical), axis_dims(da_horizontal)};
    try {
      slice_dim(d)->MoveTo(to, position);
    } catch (const Exception& e) {
      ADD_FAILURE() << "the move was refused: " << e.Message;
      roll_up_[0] = roll_up_[1] = std::nullopt;
      forget_invisible_filters(current());
      throw;
    }
    forget_invisible_filters(current());
    // A listener that deactivated the slice did so once the views were told
    // of the move: the roll-up they come back with follows it.
    if (slice()->get_active()) {
      if ((from == da_invisible) != (to == da_invisible)) {
        ++rebuilds;
        rebuilds_without_facts += tracked && view()->get_facts()->visible_count() == 0;
        rebuilds_with_plain += plain_tracked;
      }
      if (from == da_invisible && to != da_invisible && single_[current()][static_cast<size_t>(d)])
        keep_one(d, excluded_[current()][static_cast<size_t>(d)]);
      EXPECT_TRUE(!tracked || view()->get_active()) << "the move left the grid's view inactive";
      EXPECT_TRUE(!plain_tracked || plain()->get_active()) << "the move left the plain view inactive";
      if (!tracked || !view()->get_active()) return;
    } else if (!tracked || !deactivated_at_move_) {
      return;
    }
    for (int a = 0; a < 2; ++a) {
      if (!roll_up_[a]) continue;
      const std::vector<int> after = axis_dims(a == 0 ? da_vertical : da_horizontal);
      const size_t n = std::min(before[a].size(), static_cast<size_t>(-*roll_up_[a]));
      const bool kept = *roll_up_[a] <= -2 && after.size() >= n && std::equal(before[a].end() - static_cast<std::ptrdiff_t>(n),
                                                                  before[a].end(), after.end() - static_cast<std::ptrdiff_t>(n));
      if (!kept) roll_up_[a] = -1;
    }
  }

  // The user's step, now and then with code the library calls armed to free
  // or close a component. An interrupted step either completes or ends with
  // a library error; what went is made again after it.
  void step() {
    ++steps_run;
    arm();
    ::testing::TestPartResultArray failures;
    std::optional<std::string> refused;
    bool library_error = true, error = true;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      failures_ = &failures;
      try {
        user_step();
      } catch (const StepInterrupted&) {
        log_ << "  the step stops\n";
      } catch (const Exception& e) {
        refused = e.Message;
        library_error = dynamic_cast<const OLAPException*>(&e) != nullptr;
      } catch (const std::exception& e) {
        refused = e.what();
        library_error = error = false;
      }
      failures_ = nullptr;
    }
    call_outs_.disarm();
    for (int i = 0; i < failures.size(); ++i) {
      if (interrupted_ && i >= failures_before_) break;
      const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
      ADD_FAILURE_AT(failure.file_name() ? failure.file_name() : "?", failure.line_number()) << failure.message();
    }
    if (refused) {
      const std::string& message = *refused;
      log_ << "  refused: " << message << "\n";
      ++refusals;
      ++refused_messages[message];
      interrupted_by_error += interrupted_;
      // A user's step may be refused, never with an internal error, and an
      // interrupted one with a library error alone.
      EXPECT_EQ(message.find("Internal error"), std::string::npos) << message;
      EXPECT_EQ(message.find("Field has no parent"), std::string::npos) << message;
      EXPECT_TRUE(library_error || (!interrupted_ && error)) << "the step ended with: " << message;
    }
    if (interrupted_) {
      interrupted_ = false;
      after_interruption();
    }
  }

  void user_step() {
    const int op = pick(24);
    const bool active = view()->get_active();
    if (!active && op != 11 && op < 21) {
      // An inactive view refuses its dimensions' collapses with 245.
      if (chance(50) && view()->get_dims()->Count() > 0) {
        TViewDim* vd = view()->get_dims()->Items(pick(view()->get_dims()->Count()));
        log_ << "collapse level " << vd->FieldName().c_str() << " of the inactive view\n";
        EXPECT_EQ(error_code::error_of([&] { vd->Collapse(true, false); }), 245);
      }
      if (chance(20)) bad_formula();
      // A user shows a fact first, most of the time.
      if (view()->get_facts()->visible_count() == 0 && chance(70)) show_a_fact();
      if (chance(30))
        filter_edit(Across::kActivation);
      else
        activate();
      return;
    }
    switch (op) {
      case 0:
      case 1:
        move();
        break;
      case 2:
        log_ << "transpose\n";
        view()->set_transposed(!view()->get_transposed());
        std::swap(sorted_by_[0], sorted_by_[1]);
        break;
      case 3: {  // a member
        const int a = pick(2);
        if (axis(a)->get_length() == 0) break;
        const int position = pick(axis(a)->get_length());
        TViewAxisSection section(axis(a), position);
        const int level = pick(static_cast<int>(section.coordinates().size()) + 1);
        const int mode = pick(3) - 1;
        log_ << "collapse axis " << a << " section " << position << " level " << level << " mode " << mode << "\n";
        if (level <= section.get_drill_down_level()) section.collapse(level, mode);
        roll_up_[slice_axis(a)] = std::nullopt;
        break;
      }
      case 4: {  // a level
        const int d = pick(dims_);
        TViewDim* vd = view()->get_dims()->Find(dim_name(d).c_str());
        const bool collapse = chance(50), whole = chance(30);
        log_ << (collapse ? "collapse " : "expand ") << "level " << dim_name(d) << (whole ? " whole" : "") << "\n";
        roll_up_[0] = roll_up_[1] = std::nullopt;
        if (vd) vd->Collapse(collapse, whole);
        break;
      }
      case 5: {  // drill
        const int a = pick(2);
        const int width = axis(a)->get_width();
        if (width == 0) break;
        const int level = pick(width);
        log_ << "drill axis " << a << " to " << level << "\n";
        roll_up_[slice_axis(a)] = std::nullopt;
        axis(a)->set_drill_down_level(level);
        roll_up_[slice_axis(a)] = level - width;
        break;
      }
      case 6:
      case 7:
        filter_edit(Across::kNothing);
        break;
      case 8:
        sort();
        break;
      case 9: {
        const TDimAxis a = static_cast<TDimAxis>(pick(3));
        log_ << "cancel sort " << kAxes[a] << "\n";
        view()->CancelFactSorting(a);
        if (a != da_horizontal) sorted_by_[0] = -1;
        if (a != da_vertical) sorted_by_[1] = -1;
        break;
      }
      case 10: {  // show, hide, move facts
        const int f = present_fact();
        if (f < 0) break;
        TViewFact* fact = view_fact(f);
        if (chance(30) && fact->get_visible()) {
          const int to = pick(view()->get_facts()->visible_count());
          log_ << "move fact " << kFacts[f].name << " to " << to << "\n";
          fact->set_position(to);
        } else {
          log_ << (fact->get_visible() ? "hide " : "show ") << kFacts[f].name << "\n";
          if (fact->get_visible()) forget_sorts_by(f);
          fact->set_visible(!fact->get_visible());
        }
        break;
      }
      case 11:
        if (active && chance(50)) {
          if (chance(50)) {
            log_ << "deactivate slice\n";
            slice()->set_active(false);
          } else {
            deactivated_by_a_listener();
          }
        } else {
          activate();
        }
        break;
      case 12: {
        const int f = present_fact();
        if (f < 0) break;
        const double scale = chance(50) ? 1 : pick(5) - 2;
        log_ << "scale " << kFacts[f].name << " " << scale << "\n";
        view_fact(f)->set_scalefactor(scale);
        break;
      }
      case 13: {  // redefine F
        if (chance(20)) {
          bad_formula();
          break;
        }
        formula_twice_sum_ = !formula_twice_sum_;
        log_ << "redefine F\n";
        cube()->get_facts()->Find("F")->set_formula(formula_twice_sum_ ? "S * 2 + Lo" : "S * 2 + Hi");
        if (!view()->get_active()) activate();
        break;
      }
      case 14: {  // the view to the other slice, which it may not activate on
        const int k = 1 - current();
        if (chance(20)) {
          // Nothing left on its geometric axes: the view cannot activate there.
          log_ << "slice " << k << ": every dimension to the invisible axis\n";
          TSliceDims* dims = slice_at(k)->get_dims();
          for (int i = dims->Count() - 1; i >= 0; --i) {
            stop_if_interrupted();
            if (dims->Items(i)->get_axis() == da_vertical || dims->Items(i)->get_axis() == da_horizontal)
              dims->Items(i)->MoveTo(da_invisible, -1);
          }
          forget_invisible_filters(k);
          if (!slice_at(k)->get_active() && plain()->get_slice() == slices_[k]) plain_active_ = false;
        }
        log_ << "view to slice " << k << "\n";
        view()->set_slice(slices_[k]);
        grid_on_ = k;
        sorted_by_[0] = sorted_by_[1] = -1;
        if (chance(70)) {
          activate();
        } else {
          log_ << "activate as it is\n";
          activating(k, [&] { view()->set_active(true); });
        }
        break;
      }
      case 16: {  // remove a fact, or add one back
        const int f = pick(kFactCount);
        if (present_[f]) {
          remove_fact(f);
        } else {
          const bool visible = chance(70);
          log_ << "add " << kFacts[f].name << (visible ? " shown" : " hidden") << "\n";
          add_fact(f, visible);
        }
        break;
      }
      case 17:
        filter_edit(Across::kMove);
        break;
      case 18: {  // roll-up
        const int a = pick(2);
        const int width = axis(a)->get_width();
        const int level = -1 - pick(width + 1);
        log_ << "roll up axis " << a << " to " << level << "\n";
        roll_up_[slice_axis(a)] = std::nullopt;
        axis(a)->set_roll_up_level(level);
        roll_up_[slice_axis(a)] = level;
        break;
      }
      case 19: {  // descending orders
        if (chance(40)) {
          log_ << "descending " << !view()->get_descending() << "\n";
          view()->set_descending(!view()->get_descending());
        } else if (view()->get_dims()->Count() > 0) {
          TViewDim* vd = view()->get_dims()->Items(pick(view()->get_dims()->Count()));
          log_ << "descending " << vd->FieldName().c_str() << " " << !vd->get_descending() << "\n";
          vd->set_descending(!vd->get_descending());
        }
        break;
      }
      case 20:
        sort();
        break;
      case 21:
        hide_every_fact();
        break;
      case 22:
        if (!plain()->get_active()) {
          log_ << "activate the plain view\n";
          activating(0, [&] { plain()->set_active(true); });
          plain_active_ = true;
        } else if (chance(30)) {
          log_ << "deactivate the plain view\n";
          plain()->set_active(false);
          plain_active_ = false;
        }
        break;
      case 23:
        pending_across_moves();
        break;
      default:
        log_ << "read\n";
        break;
    }
  }

  // ---- code the library calls frees and closes components ----

  // About one step in three runs with a listener or the stopwatch's observer armed
  // to free or deactivate a component at its first to third call.
  void arm() {
    if (!chance(35)) return;
    plan_.target = static_cast<Target>(pick(kTargets));
    plan_.free = plan_.target != kGridView && chance(50);
    plan_.by_delete = chance(50);
    call_outs_.arm(static_cast<ArmedCallOuts::Source>(pick(ArmedCallOuts::kSources)), 1 + pick(3));
  }

  TComponent* target() const {
    switch (plan_.target) {
      case kCube: return cube_;
      case kSlice0: return slices_[0];
      case kSlice1: return slices_[1];
      case kPlainView: return plain_;
      case kGridView: return view_;
      case kGrid: return grid_;
      case kTargets: break;
    }
    return nullptr;
  }

  // The armed call out's action; who names the code that runs it.
  void interrupt(const char* who) {
    TComponent* object = target();
    if (!object) return;
    log_ << "  the " << who << " " << (!plan_.free ? "deactivates" : plan_.by_delete ? "deletes" : "frees") << " the "
         << kTargetNames[plan_.target] << "\n";
    ++interruptions;
    interrupted_ = true;
    failures_before_ = failures_ ? failures_->size() : 0;
    try {
      if (plan_.free && plan_.by_delete) {
        delete object;
      } else if (plan_.free) {
        object->Free();
      } else if (plan_.target == kCube) {
        cube_->set_active(false);
      } else if (plan_.target == kGrid) {
        grid_->set_active(false);
      } else if (plan_.target == kSlice0 || plan_.target == kSlice1) {
        static_cast<TZervaSlice*>(object)->set_active(false);
      } else {
        static_cast<TZervaView*>(object)->set_active(false);
      }
    } catch (const Exception& e) {
      log_ << "  refused: " << e.Message << "\n";
    }
  }

  // Hears of each destruction of a component of the sequence.
  void forget(const TPersistent* object) {
    if (object == cube_) cube_ = nullptr;
    for (TZervaSlice*& s : slices_)
      if (object == s) s = nullptr;
    if (object == plain_) plain_ = nullptr;
    if (object == grid_) grid_ = nullptr;
    if (object == view_) view_ = nullptr;
    if (object == form_) form_ = nullptr;
  }

  // After an interrupted step, what is left holds the invariants as it
  // stands; then what went is made again as the sequence first made it, and
  // the oracle takes from the components what the interrupted operation may
  // or may not have done: the filters of active slices (edits left pending
  // go), the single-value modes, the facts the grid's view holds, F's
  // formula, the plain view's activity; sorts and roll-ups are unknown
  // until the user sets them again.
  void after_interruption() {
    for (TZervaView* v : {view_, plain_})
      if (v && v->get_active()) {
        EXPECT_TRUE(v->get_slice() && v->get_slice()->get_active())
            << (v == view_ ? "the grid's" : "the plain") << " view is active over a slice that went or closed";
      }
    if (grid_) painted_cells::expect_grid_shows_view(grid_, form_, "the grid after the interrupted step");
    if (view_ && view_->get_slice()) grid_on_ = view_->get_slice() == slices_[1] ? 1 : 0;
    remake();
    for (int k = 0; k < 2; ++k) {
      TDimsFilter* filter = slices_[k]->GetDimensionsFilter();
      filter->Cancel();
      for (int d = 0; d < dims_; ++d) {
        if (const TSliceDim* own = slices_[k]->get_dims()->Find(dim_name(d).c_str()))
          single_[k][static_cast<size_t>(d)] = own->get_disallow_multiple_values();
        if (!slices_[k]->get_active()) continue;
        TCubeDim* dim = cube_dim(d);
        for (int n = 0; n < dim->get_values_count(); ++n)
          excluded_[k][static_cast<size_t>(d)][static_cast<size_t>(member_of(dim, n))] =
              filter->ValueStateByNdx(dim, n) == fs_FilteredOut;
      }
    }
    for (int f = 0; f < kFactCount; ++f) present_[f] = view_fact(f) != nullptr;
    formula_twice_sum_ = cube_->get_facts()->Find("F")->get_formula() == "S * 2 + Lo";
    plain_active_ = plain_->get_active();
    sorted_by_[0] = sorted_by_[1] = kUnknownSort;
    roll_up_[0] = roll_up_[1] = std::nullopt;
    deactivated_at_move_ = false;
  }

  // Makes again what went: a cube with fresh slices (those of the cube that
  // went go too) or, closed, reads its records again; a slice with the views that were over it put back on the
  // fresh one, the plain view and the grid active over their slices.
  void remake() {
    if (!cube_) {
      log_ << "a fresh cube and slices\n";
      for (TZervaSlice* s : slices_)
        if (s) s->Free();
      make_cube();
    } else if (!cube_->get_active()) {
      log_ << "the cube reads its records again\n";
      cube_->ImportData(path_.c_str(), 0);
    }
    for (int k = 0; k < 2; ++k) {
      if (slices_[k]) continue;
      log_ << "a fresh slice " << k << "\n";
      ++rebuilt;
      make_slice(k, false);
      if (plain_ && k == 0) plain_->set_slice(slices_[0]);
      if (view_ && grid_on_ == k) view_->set_slice(slices_[k]);
    }
    if (!plain_) {
      log_ << "a fresh plain view\n";
      ++rebuilt;
      make_plain();
      try {
        activating(0, [&] { plain_->set_active(true); });
      } catch (const Exception& e) {
        log_ << "  refused: " << e.Message << "\n";
      }
    }
    if (!grid_) {
      log_ << "a fresh grid\n";
      ++rebuilt;
      make_grid();
      try {
        activate();
      } catch (const Exception& e) {
        log_ << "  refused: " << e.Message << "\n";
      }
    }
  }

  // A listener of the slice, or of the plain view, deactivates the slice
  // when told of a move, after the views heard of it: the slice's chain
  // delivers nothing meanwhile, and every view closes all the same. The
  // user's rotation handler takes the place of the move's last notification.
  void deactivated_by_a_listener() {
    TZervaSlice* s = slice();
    s->OnRotated = [](TObject*) {};
    // Code the library calls may free the slice meanwhile.
    const auto there = [this, s] { return s == slices_[0] || s == slices_[1]; };
    struct Unhandled {
      TZervaSlice* slice;
      std::function<bool()> there;
      ~Unhandled() {
        if (there()) slice->OnRotated = TNotifyEvent();
      }
    } unhandled{s, there};
    const bool of_plain = plain()->get_active() && plain()->get_slice() == s && chance(50);
    log_ << "a listener of the " << (of_plain ? "plain view" : "slice") << " deactivates the slice at a move\n";
    deactivated_at_move_ = false;
    notify_listener_t listener{notify_listener_t::TChangeEvent([&](TObject*, unsigned bits) {
      if (deactivated_at_move_ || bits == 0x0FFFFFFF || !there() || !s->get_active()) return;
      deactivated_at_move_ = true;
      s->set_active(false);
    })};
    (of_plain ? plain()->chain() : s->chain()).add(listener);
    move();
    deactivations_by_listeners += deactivated_at_move_;
    deactivated_at_move_ = false;
  }

  // Fact f leaves the grid's view by Free(), by delete or by a
  // std::unique_ptr, which must all come to the same.
  void remove_fact(int f) {
    static const char* const kHow[] = {"Free()", "delete", "a std::unique_ptr"};
    const int how = pick(3);
    log_ << "remove " << kFacts[f].name << " by " << kHow[how] << "\n";
    present_[f] = false;
    forget_sorts_by(f);
    TViewFact* fact = view_fact(f);
    if (how == 0) {
      fact->Free();
      return;
    }
    ++facts_deleted;
    if (how == 1)
      delete fact;
    else
      std::unique_ptr<TViewFact>{fact}.reset();
  }

  // The grid's view finds the facts it holds by name, and only those.
  void check_fact_names() {
    int count = 0;
    for (int f = 0; f < kFactCount; ++f) {
      count += present_[f];
      EXPECT_EQ(view_fact(f) != nullptr, present_[f]) << kFacts[f].name << " found in the view: " << !present_[f];
    }
    EXPECT_EQ(view()->get_facts()->Count(), count);
  }

  void sort() {
    const int f = present_fact();
    if (f < 0) return;
    const TDimAxis sorted = chance(50) ? da_vertical : da_horizontal;
    TViewAxis* other = view()->get_axis(GetOppositeAxis(sorted));
    if (other->get_length() == 0) return;
    const int section = pick(other->get_length());
    log_ << "sort " << kAxes[sorted] << " by " << kFacts[f].name << " at " << section << "\n";
    view()->SortByFact(view_fact(f), sorted, static_cast<unsigned>(section));
    sorted_by_[sorted == da_vertical ? 0 : 1] = f;
  }

  // A formula that names a base fact is refused alike, whatever is active,
  // and F keeps its own.
  void bad_formula() {
    log_ << "redefine F over the base fact\n";
    TCubeFact* f = cube()->get_facts()->Find("F");
    const AnsiString before = f->get_formula();
    EXPECT_EQ(error_code::error_of([&] { f->set_formula("SUM($self, V) * 2 + Hi"); }), 283);
    EXPECT_EQ(f->get_formula(), before);
  }

  // The grid's view refuses to activate without visible facts, with 265.
  void activate() {
    if (slice()->get_dims()->GetActiveDimsCount() == 0 && slice_dim(0)) {
      log_ << "move " << dim_name(0) << " to vertical 0\n";
      slice_dim(0)->MoveTo(da_vertical, 0);
    } else if (slice()->get_dims()->GetActiveDimsCount() == 0) {
      // Taken out of the slice by a step interrupted before it came back.
      log_ << "add " << dim_name(0) << " back to vertical 0\n";
      slice()->get_dims()->Add(dim_name(0).c_str(), da_vertical, 0);
      single_[current()][0] = false;
    }
    log_ << "activate\n";
    if (view()->get_active() || view()->get_facts()->visible_count() > 0) {
      activating(current(), [&] { view()->set_active(true); });
      return;
    }
    activating(current(), [&] { EXPECT_EQ(error_code::error_of([&] { view()->set_active(true); }), 265); });
    ++refused_messages["the grid's view without visible facts"];
    EXPECT_FALSE(view()->get_active());
    // Refused once active over the slice: the roll-up of each axis fits the
    // axis as it was then, as a check would fit it.
    if (!slice()->get_active()) return;
    for (int a = 0; a < 2; ++a) {
      const int width = slice()->get_dims()->GetAxisWidth(a == 0 ? da_vertical : da_horizontal);
      if (roll_up_[a]) roll_up_[a] = width == 0 ? -1 : std::max(*roll_up_[a], -1 - width);
    }
  }

  void show_a_fact() {
    const int f = present_fact();
    if (f < 0) {
      const int added = pick(kFactCount);
      log_ << "add " << kFacts[added].name << " shown\n";
      add_fact(added, true);
      return;
    }
    log_ << "show " << kFacts[f].name << "\n";
    view_fact(f)->set_visible(true);
  }

  // Every fact of the grid's view or of the plain view hidden (or, where
  // all are, some shown again): hiding leaves a view active.
  void hide_every_fact() {
    const bool grid = chance(50);
    TZervaView* v = grid ? view() : plain();
    TViewFacts* facts = v->get_facts();
    if (facts->visible_count() == 0) {
      if (grid) {
        show_a_fact();
        return;
      }
      log_ << "show facts of the plain view\n";
      for (int i = 0; i < count_of(facts); ++i) {
        facts->Items(i)->set_visible(chance(60));
      }
      return;
    }
    log_ << "hide every fact of the " << (grid ? "grid's" : "plain") << " view\n";
    const bool was = v->get_active();
    for (int i = 0; i < count_of(facts); ++i) {
      TViewFact* fact = facts->Items(i);
      if (!fact->get_visible()) continue;
      if (grid)
        for (int f = 0; f < kFactCount; ++f)
          if (present_[f] && view_fact(f) == fact) forget_sorts_by(f);
      fact->set_visible(false);
    }
    stop_if_interrupted();
    EXPECT_EQ(v->get_active(), was) << "hiding every fact changed the view's activity";
  }

  // Filter edits of one cube dimension (single-value mode among them),
  // applied at once or, pending, across a move of a dimension (inside an
  // update bracket or not) or across the activation of the grid's view
  // inside a bracket. A dimension on the invisible axis or outside the slice
  // refuses them, naming itself; single-value mode refuses to exclude a value
  // with 233. The first edit or read of the dimension makes its working copy
  // from what passes (nothing is filtered on an inactive slice), in the slice
  // dimension's mode; a switch-off that comes first keeps what passes.
  enum class Across { kNothing, kMove, kActivation };
  void filter_edit(Across across) {
    const int d = chance(25) ? single_dim() : pick(dims_);
    TCubeDim* dim = cube_dim(d);
    TDimsFilter* filter = slice()->GetDimensionsFilter();
    const int k = current();
    TSliceDim* own = slice_dim(d);
    const bool filterable = own && own->get_axis() != da_invisible;
    const bool active = slice()->get_active();
    const bool bracket = across == Across::kNothing || chance(50);
    std::vector<bool> want = active ? excluded_[k][static_cast<size_t>(d)] : std::vector<bool>(13, false);
    bool single = single_[k][static_cast<size_t>(d)];
    bool made = false;
    const auto make = [&](bool in_mode) {
      if (!made && single && in_mode) keep_one(d, want);
      made = true;
    };
    // A step interrupted inside the bracket closes it, without the edits,
    // where the slice is still there.
    TZervaSlice* const edited = slice();
    bool open = false;
    struct Closer {
      std::function<void()> close;
      ~Closer() { close(); }
    } closer{[&] {
      if (!open || (edited != slices_[0] && edited != slices_[1])) return;
      try {
        filter->Cancel();
        filter->EndUpdate();
      } catch (const Exception& e) {
        log_ << "  refused: " << e.Message << "\n";
      }
    }};
    if (bracket) {
      log_ << "begin a filter update\n";
      filter->BeginUpdate();
      open = true;
    }
    bool refused = false;
    for (int edits = 1 + pick(3); edits > 0 && !refused; --edits) {
      stop_if_interrupted();
      // What the edit asks: single-value mode on or off (off more often where
      // it is on), or a value out or in.
      const bool mode = chance(single ? 50 : 25), on = chance(single ? 25 : 60);
      const int member = member_of(dim, pick(dim->get_values_count()));
      const bool out = chance(60);
      try {
        if (mode) {
          // Switched off now and then from the values' list, which reads
          // them first.
          const bool read = !on && active && chance(50);
          log_ << "single value " << dim_name(d) << (on ? " on" : " off") << (read ? " after a read" : "") << "\n";
          if (read) {
            filter->GetValuesCount(dim, TFilterStates{fs_Visible});
            make(true);
          }
          filter->DisallowMultipleValues(dim, on);
          switch_offs_unread += !on && !read && !made && single;
          make(on);
          if (on && !single) keep_one(d, want);
          single = on;
        } else {
          log_ << "filter " << dim_name(d) << " " << member_text(member) << (out ? " out" : " in") << "\n";
          filter->FilterValue(dim, Variant(member_text(member)), out);
          make(true);
          EXPECT_FALSE(out && single) << "an exclusion in single-value mode was accepted";
          if (single) want.assign(13, true);
          want[static_cast<size_t>(member)] = out;
        }
        EXPECT_TRUE(filterable) << "a filter edit on " << dim_name(d) << " was accepted";
      } catch (const OLAPException& e) {
        log_ << "  refused: " << e.Message << "\n";
        if (e.ErrorCode == 233) {
          make(true);
          ++refused_messages["filter edit: an exclusion in single-value mode"];
          EXPECT_TRUE(filterable && single && !mode && out) << e.Message;
          continue;
        }
        refused = true;
        ++refused_messages["filter edit: " + std::string(e.ErrorCode == 234 ? "invisible" : "outside the slice")];
        if (filterable) ADD_FAILURE() << e.Message;
        EXPECT_EQ(e.ErrorCode, own ? 234 : 235) << e.Message;
        EXPECT_NE(std::string(e.Message).find("'" + dim_name(d) + "'"), std::string::npos) << e.Message;
      }
    }
    stop_if_interrupted();
    bool apply = !refused || across == Across::kMove;
    if (across != Across::kNothing) {
      try {
        if (across == Across::kMove) {
          move();
        } else {
          const bool activates = !active;
          activate();
          activations_in_bracket += bracket && activates && slice()->get_active();
        }
      } catch (const Exception& e) {
        log_ << "  refused: " << e.Message << "\n";
      }
    }
    stop_if_interrupted();
    if (across == Across::kActivation && bracket) {
      // What the activation did stands inside the bracket: the edits wait.
      if (slice()->get_active()) check_states();
      // An inactive slice has nothing to apply to.
      apply = apply && slice()->get_active() && chance(50);
    } else if (across == Across::kActivation) {
      // Without a bracket the activation applies the edits made before it;
      // where it failed they go with Cancel.
      apply = apply && slice()->get_active();
      activations_unbracketed += apply && made;
    }
    // Edits left without Apply go with Cancel or with the end of the bracket.
    if (!apply && (across == Across::kNothing || chance(50))) {
      log_ << "cancel\n";
      filter->Cancel();
    }
    if (apply) {
      log_ << "apply\n";
      filter->Apply();
    }
    if (bracket) {
      log_ << "end the update\n";
      open = false;
      filter->EndUpdate();
    }
    // Applied where the dimension can still be filtered, on an active slice.
    TSliceDim* now = slice_dim(d);
    if (apply && made && slice()->get_active() && now && now->get_axis() != da_invisible) {
      excluded_[k][static_cast<size_t>(d)] = want;
      single_[k][static_cast<size_t>(d)] = single;
    }
  }

  // Filter edits left pending on the inactive slice (values in or out,
  // single-value mode as the slice dimension's property) among moves over
  // all four axes and dimensions taken out of the slice and added back, then
  // the activation. An edit goes with its dimension to the invisible axis or
  // out of the slice; the activation applies the others, and a dimension in
  // single-value mode without one passes its first value.
  void pending_across_moves() {
    if (slice()->get_active()) {
      log_ << "deactivate slice\n";
      slice()->set_active(false);
      if (plain()->get_slice() == slice()) plain_active_ = false;
    }
    const int k = current();
    TDimsFilter* filter = slice()->GetDimensionsFilter();
    // Per dimension: the working copy the edits made, and its mode.
    std::vector<std::optional<std::vector<bool>>> pending(static_cast<size_t>(dims_));
    std::vector<bool> pending_single(static_cast<size_t>(dims_));
    std::vector<int> removed;
    const auto make = [&](int d) -> std::vector<bool>& {
      std::optional<std::vector<bool>>& copy = pending[static_cast<size_t>(d)];
      if (!copy) {
        copy.emplace(13, false);
        pending_single[static_cast<size_t>(d)] = single_[k][static_cast<size_t>(d)];
        if (pending_single[static_cast<size_t>(d)]) keep_one(d, *copy);
      }
      return *copy;
    };
    // A held dimension, one with an edit pending half of the time.
    const auto edited_or_held = [&] {
      std::vector<int> edited;
      for (int d = 0; d < dims_; ++d)
        if (pending[static_cast<size_t>(d)]) edited.push_back(d);
      if (edited.empty() || chance(50)) return held_dim();
      return edited[static_cast<size_t>(pick(static_cast<int>(edited.size())))];
    };
    const auto add_back = [&](int d) {
      const TDimAxis to = static_cast<TDimAxis>(pick(4));
      const int position = pick(slice()->get_dims()->GetAxisWidth(to) + 1);
      log_ << "add " << dim_name(d) << " back to " << kAxes[to] << " " << position << "\n";
      slice()->get_dims()->Add(dim_name(d).c_str(), to, position);
      single_[k][static_cast<size_t>(d)] = false;
    };
    for (int actions = 2 + pick(5); actions > 0; --actions) {
      stop_if_interrupted();
      const int what = pick(10);
      if (what < 5) {  // an edit, of any dimension of the cube
        const int d = pick(dims_);
        TSliceDim* own = slice_dim(d);
        const bool filterable = own && own->get_axis() != da_invisible;
        if (what < 2 && own) {
          const bool on = !own->get_disallow_multiple_values();
          log_ << "single value " << dim_name(d) << (on ? " on" : " off") << " as the property\n";
          own->set_disallow_multiple_values(on);
          if (filterable) {
            const bool made = pending[static_cast<size_t>(d)].has_value();
            std::vector<bool>& copy = make(d);
            if (!on && !made) copy.assign(13, false);
            if (on) keep_one(d, copy);
            pending_single[static_cast<size_t>(d)] = on;
          }
          single_[k][static_cast<size_t>(d)] = on;
          continue;
        }
        const int member = member_of(cube_dim(d), pick(cube_dim(d)->get_values_count()));
        const bool out = chance(60);
        log_ << "filter " << dim_name(d) << " " << member_text(member) << (out ? " out" : " in") << "\n";
        const int error = error_code::error_of(
            [&] { filter->FilterValue(cube_dim(d), Variant(member_text(member)), out); });
        if (!filterable) {
          EXPECT_EQ(error, own ? 234 : 235) << "a filter edit on " << dim_name(d);
          continue;
        }
        std::vector<bool>& copy = make(d);
        const bool single = pending_single[static_cast<size_t>(d)];
        EXPECT_EQ(error, out && single ? 233 : 0) << "a filter edit on " << dim_name(d);
        if (out && single) continue;
        if (single) copy.assign(13, true);
        copy[static_cast<size_t>(member)] = out;
      } else if (slice()->get_dims()->Count() == 0) {
        add_back(removed.back());
        removed.pop_back();
      } else if (what < 8) {
        const int d = edited_or_held();
        const TDimAxis to = static_cast<TDimAxis>(pick(4));
        const TDimAxis from = slice_dim(d)->get_axis();
        const int position = pick(slice()->get_dims()->GetAxisWidth(to) + (from == to ? 0 : 1));
        log_ << "move " << dim_name(d) << " to " << kAxes[to] << " " << position << "\n";
        slice_dim(d)->MoveTo(to, position);
      } else if (what == 8 || removed.empty()) {
        const int d = edited_or_held();
        log_ << "take " << dim_name(d) << " out of the slice\n";
        slice_dim(d)->Free();
        removed.push_back(d);
      } else {
        add_back(removed.back());
        removed.pop_back();
      }
      // A dimension off the values takes its pending edit along.
      for (int d = 0; d < dims_; ++d)
        if (TSliceDim* own = slice_dim(d); !own || own->get_axis() == da_invisible) {
          pending_edits_dropped += pending[static_cast<size_t>(d)].has_value();
          pending[static_cast<size_t>(d)].reset();
        }
    }
    // The slice holds its dimensions again.
    while (!removed.empty()) {
      add_back(removed.back());
      removed.pop_back();
    }
    // The activation applies the edits; where the slice stays inactive they
    // go with Cancel.
    const auto settle = [&] {
      if (!slice()->get_active()) {
        log_ << "cancel\n";
        filter->Cancel();
        return;
      }
      for (int d = 0; d < dims_; ++d) {
        if (!pending[static_cast<size_t>(d)]) continue;
        ++pending_edits_applied;
        excluded_[k][static_cast<size_t>(d)] = *pending[static_cast<size_t>(d)];
        single_[k][static_cast<size_t>(d)] = pending_single[static_cast<size_t>(d)];
      }
    };
    try {
      activate();
    } catch (...) {
      settle();
      throw;
    }
    settle();
  }

  // ---- the oracle ----

  bool passes(const Record& r) const { return passes(r, current()); }
  bool passes(const Record& r, int k) const {
    for (int d = 0; d < dims_; ++d)
      if (excluded_[k][static_cast<size_t>(d)][static_cast<size_t>(r.members[static_cast<size_t>(d)])]) return false;
    return true;
  }

  // Folds the passing records that hold the fixed members.
  Totals fold(const std::vector<const Record*>& passing, const std::vector<std::pair<int, int>>& fixed) const {
    Totals t;
    for (const Record* rec : passing) {
      bool inside = true;
      for (const auto& [d, m] : fixed) inside = inside && rec->members[static_cast<size_t>(d)] == m;
      if (!inside) continue;
      t.sum += rec->value;
      t.lo = std::min(t.lo, double(rec->value));
      t.hi = std::max(t.hi, double(rec->value));
      ++t.count;
      if (!leaf_dims_.empty()) {
        std::vector<int> key;
        for (int d : leaf_dims_) key.push_back(rec->members[static_cast<size_t>(d)]);
        t.leaves[key] += rec->value;
      }
    }
    return t;
  }

  double expected(int f, const Totals& t) const {
    switch (kFacts[f].kind) {
      case kSum: return t.sum;
      case kMin: return t.lo;
      case kMax: return t.hi;
      case kCount: return t.count;
      case kFormula: return t.sum * 2 + (formula_twice_sum_ ? t.lo : t.hi);
      case kAverage: return t.sum / t.count;
      case kMinLeaf:
      case kAverageLeaf: {
        double lo = INFINITY, sum = 0;
        for (const auto& [key, s] : t.leaves) {
          lo = std::min(lo, s);
          sum += s;
        }
        return kFacts[f].kind == kMinLeaf ? lo : sum / static_cast<double>(t.leaves.size());
      }
    }
    return 0;
  }

  // The members a section fixes: (dimension, member) along its axis.
  std::vector<std::pair<int, int>> header(TViewAxis* a, int position, std::string& where) {
    std::vector<std::pair<int, int>> fixed;
    TViewAxisSection section(a, position);
    const std::vector<int> path = section.coordinates();
    const std::vector<int>& numbers = a->engine().dimensions();
    for (size_t level = 0; level < path.size(); ++level) {
      const int d = dim_of(numbers[level]);
      const std::string text = section.get_value(static_cast<int>(level)).AsString();
      EXPECT_EQ(section.get_display_text(static_cast<int>(level)), text);
      where += " " + dim_name(d) + "=" + text;
      fixed.emplace_back(d, std::atoi(text.c_str() + 1));
    }
    return fixed;
  }

  int dim_of(int engine_number) const {
    int d = 0;
    while (d < dims_ && cube_dim(d)->no() != engine_number) ++d;
    return d;
  }

  void check() {
    // No view stays active over an inactive slice, whoever deactivated it.
    for (TZervaView* v : {view_, plain_})
      if (v->get_active() && !v->get_slice()->get_active()) {
        ADD_FAILURE() << (v == view_ ? "the grid's" : "the plain") << " view is active over an inactive slice";
        return;
      }
    // An inactive slice has no filter.
    for (int k = 0; k < 2; ++k)
      if (!slice_at(k)->get_active()) excluded_[k].assign(static_cast<size_t>(dims_), std::vector<bool>(13, false));
    painted_texts += painted_cells::expect_grid_shows_view(grid_, form_, "the grid after the last step");
    ++paints;
    check_fact_names();
    check_plain();
    if (!view()->get_active()) return;
    leaf_dims_ = axis_dims(da_vertical);
    for (int d : axis_dims(da_horizontal)) leaf_dims_.push_back(d);
    check_states();
    TViewAxis* rows = view()->get_vertical_axis();
    TViewAxis* cols = view()->get_horizontal_axis();
    const int n_rows = rows->get_length(), n_cols = cols->get_length();
    const std::vector<std::string> layout = headers();
    std::vector<std::string> row_where(static_cast<size_t>(n_rows)), col_where(static_cast<size_t>(n_cols));
    std::vector<std::vector<std::pair<int, int>>> row_fixed, col_fixed;
    for (int r = 0; r < n_rows; ++r) row_fixed.push_back(header(rows, r, row_where[static_cast<size_t>(r)]));
    for (int c = 0; c < n_cols; ++c) col_fixed.push_back(header(cols, c, col_where[static_cast<size_t>(c)]));
    std::vector<const Record*> passing;
    for (const Record& rec : records_)
      if (passes(rec)) passing.push_back(&rec);
    check_members(0, rows, row_fixed, row_where, passing);
    check_members(1, cols, col_fixed, col_where, passing);
    check_roll_up(passing);
    check_order(0, row_fixed, passing);
    check_order(1, col_fixed, passing);
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < n_rows; ++r)
      for (int c = 0; c < n_cols; ++c) cells.emplace_back(c, r);
    std::shuffle(cells.begin(), cells.end(), random_);
    // Big cubes: a sample of the cells.
    if (big_ && cells.size() > 40) cells.resize(40);
    for (size_t i = 0; i < cells.size() && !::testing::Test::HasFailure(); ++i) {
      const auto [c, r] = cells[i];
      std::vector<std::pair<int, int>> fixed = row_fixed[static_cast<size_t>(r)];
      fixed.insert(fixed.end(), col_fixed[static_cast<size_t>(c)].begin(), col_fixed[static_cast<size_t>(c)].end());
      const Totals t = fold(passing, fixed);
      const std::string where = " row " + std::to_string(r) + ":" + row_where[static_cast<size_t>(r)] + " column " +
                                std::to_string(c) + ":" + col_where[static_cast<size_t>(c)];
      for (int times = chance(15) ? 2 : 1; times > 0; --times)
        for (int j = 0; j < kFactCount; ++j) {
          const int f = (j + static_cast<int>(i)) % kFactCount;
          if (present_[f]) expect_cell(view_, view_fact(f), f, c, r, t, where);
        }
    }
    EXPECT_EQ(headers(), layout) << "a read changed the layout";
  }

  // The value of fact f (the view's fact) at cell (c, r) of view v, whose
  // records fold to t.
  void expect_cell(TZervaView* v, TViewFact* fact, int f, int c, int r, const Totals& t, const std::string& where) {
    const double got = TViewCell(v, c, r).get_value(fact).value;
    ++cell_reads;
    if (t.count == 0) {
      EXPECT_FALSE(std::isfinite(got)) << kFacts[f].name << " at" << where << " = " << got;
    } else {
      const double want = expected(f, t) * fact->get_scalefactor();
      EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << kFacts[f].name << " at" << where;
    }
  }

  // The plain view is active while the user left it so and its slice
  // stayed active; a sample of its cells, hidden facts included, holds
  // what the records that pass its slice fold to.
  void check_plain() {
    if (!slice_at(0)->get_active()) plain_active_ = false;
    EXPECT_EQ(plain()->get_active(), plain_active_) << "the plain view";
    if (!plain()->get_active()) return;
    std::vector<const Record*> passing;
    for (const Record& rec : records_)
      if (passes(rec, 0)) passing.push_back(&rec);
    TViewAxis* rows = plain()->get_vertical_axis();
    TViewAxis* cols = plain()->get_horizontal_axis();
    if (rows->get_length() == 0 || cols->get_length() == 0) return;
    for (int i = 0; i < 8 && !::testing::Test::HasFailure(); ++i) {
      const int r = pick(rows->get_length()), c = pick(cols->get_length());
      std::string where = " the plain view's row " + std::to_string(r) + ":";
      std::vector<std::pair<int, int>> fixed = header(rows, r, where);
      where += " column " + std::to_string(c) + ":";
      const std::vector<std::pair<int, int>> across = header(cols, c, where);
      fixed.insert(fixed.end(), across.begin(), across.end());
      const Totals t = fold(passing, fixed);
      for (int f : kPlainFacts)
        expect_cell(plain_, plain()->get_facts()->Find(kFacts[f].name), f, c, r, t, where);
    }
  }

  // Every member an axis shows has records that pass, and its outermost
  // level shows every value of its dimension that such records have, unless
  // the axis is rolled up past its width (the grand total alone).
  void check_members(int view_axis, TViewAxis* a, const std::vector<std::vector<std::pair<int, int>>>& fixed,
                     const std::vector<std::string>& where, const std::vector<const Record*>& passing) {
    std::vector<int> outer;
    for (size_t p = 0; p < fixed.size(); ++p) {
      bool any = false;
      for (const Record* rec : passing) {
        bool inside = true;
        for (const auto& [d, m] : fixed[p]) inside = inside && rec->members[static_cast<size_t>(d)] == m;
        any = any || inside;
        if (any) break;
      }
      EXPECT_TRUE(any) << "a member without records at" << where[p];
      if (!fixed[p].empty()) outer.push_back(fixed[p][0].second);
    }
    const std::vector<int>& numbers = a->engine().dimensions();
    if (numbers.empty()) return;
    const int d = dim_of(numbers[0]);
    std::vector<int> want;
    for (const Record* rec : passing) want.push_back(rec->members[static_cast<size_t>(d)]);
    if (outer.empty() && !want.empty()) {
      EXPECT_LT(static_cast<int>(numbers.size()) + a->get_roll_up_level(), 0)
          << "axis " << view_axis << " shows its totals alone, rolled up by " << -a->get_roll_up_level();
      return;
    }
    for (std::vector<int>* list : {&outer, &want}) {
      std::sort(list->begin(), list->end());
      list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    EXPECT_EQ(outer, want) << "the members of " << dim_name(d);
  }

  // The roll-up each axis shows is the one the user set, kept across
  // filters, reactivations and the moves that keep its dimensions; an axis
  // shows members down to that level and no deeper. RollUpLevel is read
  // only now and then: what an axis shows must not depend on it.
  void check_roll_up(const std::vector<const Record*>& passing) {
    for (int a = 0; a < 2; ++a) {
      TViewAxis* va = axis(a);
      const int width = va->get_width();
      std::optional<int>& want = roll_up_[slice_axis(a)];
      // An axis without dimensions has nothing rolled up; one rolled up past
      // its width shows its grand total alone, as rolled up just that far.
      if (width == 0) want = -1;
      if (want) want = std::max(*want, -1 - width);
      int deepest = -1;
      for (int p = 0; p < va->get_length(); ++p)
        deepest = std::max(deepest, TViewAxisSection(va, p).get_drill_down_level());
      if (want && width > 0 && !passing.empty()) {
        EXPECT_EQ(deepest, width + *want) << "axis " << a << " rolled up to " << *want << " of width " << width;
      }
      if (chance(50)) {
        const int read = va->get_roll_up_level();
        if (want && width > 0 && !passing.empty()) {
          EXPECT_EQ(read, *want) << "axis " << a;
        }
      }
    }
  }

  // Siblings follow the sort fact's values at the sort point (ascending,
  // equal values and members without a value in their natural order, the
  // latter after the others), or their natural order on an unsorted axis;
  // the descending flags reverse the siblings of their levels; a member's
  // total follows its details.
  void check_order(int a, const std::vector<std::vector<std::pair<int, int>>>& fixed,
                   const std::vector<const Record*>& passing) {
    const KVOLAP::ViewAxis& engine = view()->engine().axis(a);
    const int number = engine.sort_fact();
    int f = -1;
    for (int g = 0; g < kFactCount && number >= 0; ++g)
      if (present_[g] && view_fact(g)->no() == number) f = g;
    if (sorted_by_[a] == -1) {
      EXPECT_LT(number, 0) << "axis " << a << " is sorted by fact " << number << " that the user no longer sorts by";
    } else if (number >= 0 && sorted_by_[a] >= 0) {
      EXPECT_EQ(f, sorted_by_[a]) << "axis " << a << " is sorted by fact " << number;
    }
    sorted_by_[a] = f;
    if (number >= 0 && f < 0) return;
    // The sort point: its members along the other axis.
    std::vector<std::pair<int, int>> point;
    if (number >= 0) {
      const std::vector<int>& codes = engine.sort_coordinates();
      const std::vector<int>& other_dims = view()->engine().axis(1 - a).dimensions();
      for (size_t i = 0; i < codes.size() && i < other_dims.size(); ++i) {
        const int d = dim_of(other_dims[i]);
        point.emplace_back(d, member_of(cube_dim(d), codes[i]));
      }
    }
    const std::vector<int>& dims = engine.dimensions();
    std::vector<bool> reversed(dims.size());
    for (size_t l = 0; l < dims.size(); ++l) {
      TViewDim* vd = view()->get_dims()->Find(dim_name(dim_of(dims[l])).c_str());
      reversed[l] = view()->get_descending() || (vd && vd->get_descending());
    }
    // The expected sequence: a post-order walk over the members shown.
    std::map<std::vector<int>, std::vector<std::vector<int>>> children;
    std::vector<std::vector<int>> shown;
    for (const auto& members : fixed) {
      std::vector<int> path;
      for (const auto& dm : members) path.push_back(dm.second);
      shown.push_back(path);
      if (!path.empty()) children[std::vector<int>(path.begin(), path.end() - 1)].push_back(path);
    }
    std::vector<std::vector<int>> want;
    std::function<void(const std::vector<int>&)> walk = [&](const std::vector<int>& path) {
      auto it = children.find(path);
      if (it != children.end()) {
        std::vector<std::vector<int>> kids = it->second;
        std::sort(kids.begin(), kids.end());
        kids.erase(std::unique(kids.begin(), kids.end()), kids.end());
        if (number >= 0) {
          std::vector<std::pair<double, std::vector<int>>> keyed;
          for (const auto& kid : kids) {
            std::vector<std::pair<int, int>> at = point;
            for (size_t l = 0; l < kid.size(); ++l) at.emplace_back(dim_of(dims[l]), kid[l]);
            const Totals t = fold(passing, at);
            keyed.emplace_back(t.count == 0 ? NAN : expected(f, t), kid);
          }
          std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
            const bool fx = std::isfinite(x.first), fy = std::isfinite(y.first);
            if (fx != fy) return fx;
            return fx && x.first < y.first;
          });
          for (size_t i = 0; i < kids.size(); ++i) kids[i] = keyed[i].second;
        }
        if (reversed[path.size()]) std::reverse(kids.begin(), kids.end());
        for (const auto& kid : kids) walk(kid);
      }
      want.push_back(path);
    };
    const bool total = std::find(shown.begin(), shown.end(), std::vector<int>()) != shown.end();
    if (total || !children.empty()) walk({});
    if (!total && !want.empty()) want.pop_back();
    if (shown != want) {
      std::string text;
      for (const auto& p : shown) {
        text += " (";
        for (int m : p) text += member_text(m) + " ";
        text += ")";
      }
      ADD_FAILURE() << "the order of axis " << a << (number >= 0 ? std::string(" sorted by ") + kFacts[f].name : "")
                    << ":" << text;
    }
    sort_groups += static_cast<long>(children.size());
    if (number >= 0) sorted_groups += static_cast<long>(children.size());
  }

  // Every section's members, rows then columns.
  std::vector<std::string> headers() const {
    std::vector<std::string> out;
    for (TViewAxis* a : {view()->get_vertical_axis(), view()->get_horizontal_axis()})
      for (int p = 0; p < a->get_length(); ++p) {
        TViewAxisSection section(a, p);
        std::string text;
        for (size_t level = 0; level < section.coordinates().size(); ++level)
          text += section.get_value(static_cast<int>(level)).AsString() + "/";
        out.push_back(text);
      }
    return out;
  }

  // The filter states of every value and the single-value mode of every
  // dimension the slice holds (what the grid's filter lists offer).
  void check_states() {
    TDimsFilter* filter = slice()->GetDimensionsFilter();
    const int k = current();
    for (int d = 0; d < dims_; ++d) {
      TCubeDim* dim = cube_dim(d);
      if (const TSliceDim* own = slice_dim(d)) {
        EXPECT_EQ(own->get_disallow_multiple_values(), single_[k][static_cast<size_t>(d)])
            << "the single-value mode of " << dim_name(d);
      }
      for (int n = 0; n < dim->get_values_count(); ++n) {
        const int member = member_of(dim, n);
        bool present = false;
        for (const Record& r : records_) {
          present = present || (r.members[static_cast<size_t>(d)] == member && passes(r));
          if (present) break;
        }
        const TFilterState want = excluded_[k][static_cast<size_t>(d)][static_cast<size_t>(member)] ? fs_FilteredOut
                                  : present                                                        ? fs_Visible
                                                                                                   : fs_Hidden;
        EXPECT_EQ(filter->ValueStateByNdx(dim, n), want) << dim_name(d) << " " << member_text(member);
      }
    }
  }

  unsigned seed_;
  std::mt19937 random_;
  std::string path_;

 public:
  static inline long steps_run = 0, refusals = 0, cell_reads = 0, paints = 0, painted_texts = 0, sort_groups = 0,
                     sorted_groups = 0, rebuilds = 0, rebuilds_without_facts = 0, rebuilds_with_plain = 0,
                     activations_in_bracket = 0, activations_unbracketed = 0, switch_offs_unread = 0,
                     pending_edits_dropped = 0, pending_edits_applied = 0, deactivations_by_listeners = 0;
  static inline std::map<std::string, long> refused_messages;
  static inline long facts_deleted = 0, interruptions = 0, interrupted_by_error = 0, rebuilt = 0;

 private:
  std::ostringstream log_;
  int dims_ = 0;
  bool big_ = false;
  std::vector<int> cards_;
  std::vector<Record> records_;
  // Per slice, per dimension, per member: filtered out.
  std::vector<std::vector<bool>> excluded_[2];
  // Per slice, per dimension: single-value mode (the slice dimension's).
  std::vector<bool> single_[2];
  bool formula_twice_sum_ = false;
  bool present_[kFactCount] = {};
  // The fact each view axis (rows, columns) is sorted by, -1 for none,
  // kUnknownSort after an interrupted step.
  static constexpr int kUnknownSort = -2;
  int sorted_by_[2] = {-1, -1};
  // The roll-up of each slice axis (vertical, horizontal) the user set;
  // none where collapses of single members or levels made it partial.
  std::optional<int> roll_up_[2] = {-1, -1};
  // The slice's vertical then horizontal dimensions: a leaf's key.
  std::vector<int> leaf_dims_;
  // Made with new and owned by nobody but the sequence, which hears of each
  // destruction (code the library calls may free any of them).
  TZervaCube* cube_ = nullptr;
  TZervaSlice* slices_[2] = {};
  TCustomControl* form_ = nullptr;
  TZervaGrid* grid_ = nullptr;  // owned by the form
  TZervaView* view_ = nullptr;  // the grid's
  TZervaView* plain_ = nullptr;
  // The slice the grid's view is over.
  int grid_on_ = 0;
  // Whether the plain view should be active.
  bool plain_active_ = false;
  // Set by a listener that deactivated the slice during a move.
  bool deactivated_at_move_ = false;
  // What the armed call out does to which component, and whether it did it
  // in the running step: the step stops at its next look at a component.
  Interruption plan_;
  bool interrupted_ = false;
  // The failures the running step reported, and how many came before the
  // interruption (the step's own expectations after it no longer hold).
  ::testing::TestPartResultArray* failures_ = nullptr;
  int failures_before_ = 0;
  TFreeWatch watch_{TFreeWatch::TGone(this, &RandomOperations::forget)};
  ArmedCallOuts call_outs_{[this](const char* who) { interrupt(who); }};
};

unsigned env_number(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// The seeds run in four blocks, so the suite's shards share them.
class RandomOperationsTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomOperationsTest, CellsHeadersOrderStatesAndTheGridMatchTheRecords) {
  const unsigned block = GetParam();
  // Per process: other runs of this suite may share the folder.
  const std::string path = ::testing::TempDir() + "random_operations_cube_" + std::to_string(::getpid()) + "_" +
                           std::to_string(block) + ".csv";
  std::vector<unsigned> seeds;
  if (std::getenv("ZERVA_RANDOM_SEED")) {
    if (block == 0) seeds.push_back(env_number("ZERVA_RANDOM_SEED", 0));
  } else {
    const unsigned count = env_number("ZERVA_RANDOM_SEEDS", 16);
    for (unsigned s = 1 + block; s <= count; s += 4) seeds.push_back(s);
  }
  for (unsigned seed : seeds) {
    SCOPED_TRACE("ZERVA_RANDOM_SEED=" + std::to_string(seed));
    RandomOperations(seed, path).run(static_cast<int>(env_number("ZERVA_RANDOM_STEPS", 20)));
    if (::testing::Test::HasFailure()) break;
  }
  if (std::getenv("ZERVA_RANDOM_SEEDS")) {
    std::printf(
        "%zu seeds, %ld steps (%ld refused), %ld cell reads, %ld grids painted (%ld cell texts compared), %ld sibling "
        "groups ordered (%ld sorted)\n",
        seeds.size(), RandomOperations::steps_run, RandomOperations::refusals, RandomOperations::cell_reads,
        RandomOperations::paints, RandomOperations::painted_texts, RandomOperations::sort_groups,
        RandomOperations::sorted_groups);
    std::printf("%ld moves across the invisible axis (%ld with the grid's view showing no fact, %ld with the "
                "plain view active)\n",
                RandomOperations::rebuilds, RandomOperations::rebuilds_without_facts,
                RandomOperations::rebuilds_with_plain);
    std::printf("%ld slice activations inside a filter update bracket, %ld applying edits made before them, %ld "
                "switch-offs of single-value mode with no working copy\n",
                RandomOperations::activations_in_bracket, RandomOperations::activations_unbracketed,
                RandomOperations::switch_offs_unread);
    std::printf("%ld edits pending on an inactive slice went with their dimensions, %ld applied at its "
                "activation\n",
                RandomOperations::pending_edits_dropped, RandomOperations::pending_edits_applied);
    std::printf("%ld facts removed by delete or a std::unique_ptr\n", RandomOperations::facts_deleted);
    std::printf("%ld slices deactivated by a listener during a move\n", RandomOperations::deactivations_by_listeners);
    std::printf("%ld steps interrupted by code the library called freeing or deactivating a component (%ld ended "
                "with a library error), %ld components made again\n",
                RandomOperations::interruptions, RandomOperations::interrupted_by_error, RandomOperations::rebuilt);
    for (const auto& [message, count] : RandomOperations::refused_messages)
      std::printf("%8ld  %s\n", count, message.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, RandomOperationsTest, ::testing::Values(0u, 1u, 2u, 3u));

}  // namespace
