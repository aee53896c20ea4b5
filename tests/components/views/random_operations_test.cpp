// Seeded random sequences of what a grid user does to a slice and its view
// (moves over all four axes, transposing, collapsing, drilling, filtering,
// sorting, showing and hiding facts, scale factors, redefining a fact,
// deactivating, moving the view to another slice) over small random cubes.
// After every step each header and each cell, of visible and hidden facts,
// is checked against totals recomputed from the raw records, and every
// filter state against the records that pass.
//
// ZERVA_RANDOM_SEED=<n> replays one seed; ZERVA_RANDOM_SEEDS=<n> runs seeds
// 1 .. n (default 200) and ZERVA_RANDOM_STEPS=<n> makes each sequence n
// steps long (default 20): the longer run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "components/cube/cube_dim.h"
#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/views/dims_filter.h"
#include "components/views/view_axis.h"
#include "components/views/view_cell.h"
#include "components/views/view_dims.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "engine/views/view_axis.h"

namespace {

// One raw row of the cube. The totals and filter states the checks expect are computed from these
// rows, never from the cube.
struct Record {
  std::vector<int> members;  // per dimension
  int value;
};

// The cube's facts and how each folds the values of the records beneath a
// cell; "F" is defined either way by the redefine step.
enum Kind { kSum, kMin, kMax, kCount, kFormula, kAverage };
struct FactDef {
  const char* name;
  Kind kind;
};
// The position in this table is the fact number used by the steps and checks; pick(6) and the
// loops up to 6 rely on its six entries.
const FactDef kFacts[] = {{"S", kSum}, {"Lo", kMin}, {"Hi", kMax}, {"N", kCount}, {"F", kFormula}, {"Avg", kAverage}};

// Indexed by TDimAxis, so the names must stay in the order of its values.
const char* const kAxes[] = {"vertical", "horizontal", "outside", "invisible"};

// Member 7 becomes m07. Two digits keep text order equal to number order for the numbers used
// here, 0 to 11.
std::string member_text(int m) {
  char text[8];
  std::snprintf(text, sizeof text, "m%02d", m);
  return text;
}

std::string dim_name(int d) { return "D" + std::to_string(d); }

// The member number of the dimension's value at index n.
int member_of(const TCubeDim* dim, int n) {
  // A value's index is not its member number, since unused members never reach the cube: if just
  // m01 and m04 occur, index 1 is member 4. The number is therefore read from the text behind the
  // letter.
  Variant value;
  dim->GetValue(n, value);
  return std::atoi(value.AsString().c_str() + 1);
}

// Runs one seeded sequence and keeps a model beside the real objects: the records, what each slice
// filters out and the current formula of F. step() changes both sides and check() compares them.
// Steps, data and reading order draw from the one generator random_, so an added or removed draw
// changes what an existing seed does from there on.
class RandomOperations {
 public:
  RandomOperations(unsigned seed, const std::string& path) : random_(seed), path_(path) {}

  // Users go before what they use: the view, the slices, then the cube. The data file is removed
  // last.
  ~RandomOperations() {
    view_.reset();
    slices_[0].reset();
    slices_[1].reset();
    cube_.reset();
    std::remove(path_.c_str());
  }

  // Runs the sequence; the log of steps goes with the first failure.
  void run(int steps) {
    build_cube();
    // Stops at the first failure, since later steps would start from a state that no longer
    // matches the model.
    for (int s = 0; s < steps && !::testing::Test::HasFailure(); ++s) {
      step();
      check();
    }
    if (::testing::Test::HasFailure()) ADD_FAILURE() << "steps:\n" << log_.str();
  }

 private:
  // n must be above 0, because it is a divisor; the steps test for empty axes before drawing a
  // position.
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return pick(100) < percent; }

  // ---- the cube ----

  void build_cube() {
    // Two to four dimensions of 2 to 12 members each. The highest member number is 11, which fits
    // the 13 flags kept per dimension in excluded_.
    dims_ = 2 + pick(3);
    cards_.assign(static_cast<size_t>(dims_), 0);
    for (int& c : cards_) c = 2 + pick(11);
    // Holes: each dimension uses a random part of its members, and the
    // records cover only some of their combinations.
    std::vector<std::vector<int>> used(static_cast<size_t>(dims_));
    for (int d = 0; d < dims_; ++d) {
      for (int m = 0; m < cards_[static_cast<size_t>(d)]; ++m)
        if (chance(75)) used[static_cast<size_t>(d)].push_back(m);
      // A dimension for which no member was drawn gets member 0, so the draw from its list below
      // never faces an empty one.
      if (used[static_cast<size_t>(d)].empty()) used[static_cast<size_t>(d)].push_back(0);
    }
    const int count = 1 + pick(40);
    std::ofstream out(path_, std::ios::binary);
    for (int i = 0; i < count; ++i) {
      Record r;
      for (int d = 0; d < dims_; ++d) {
        const std::vector<int>& u = used[static_cast<size_t>(d)];
        // Several records may draw the same combination; their values then fold into one cell.
        r.members.push_back(u[static_cast<size_t>(pick(static_cast<int>(u.size())))]);
        out << member_text(r.members.back()) << ";";
      }
      // Values run from -200 to 200, so sums can cancel out and minimum and maximum can have
      // either sign.
      r.value = pick(401) - 200;
      out << r.value << "\n";
      records_.push_back(r);
    }
    // Closed here so that the import below reads the complete file.
    out.close();
    cube_ = std::make_unique<TZervaCube>(nullptr);
    for (int d = 0; d < dims_; ++d) cube_->get_dims()->Add(dim_name(d).c_str(), oft_String);
    cube_->get_basefacts()->Add("V", dsa_SUM);
    cube_->get_facts()->AddFormula("S", "SUM($self, V)");
    cube_->get_facts()->AddFormula("Lo", "MIN($self, V)");
    cube_->get_facts()->AddFormula("Hi", "MAX($self, V)");
    cube_->get_facts()->AddFormula("N", "COUNT($record)");
    cube_->get_facts()->AddFormula("F", "S * 2 + Hi");
    cube_->get_facts()->AddFormula("Avg", "AVG(S, $record)");
    cube_->ImportData(path_.c_str(), 0);
    log_ << "cube: " << dims_ << " dimensions, " << count << " records\n";
    for (int k = 0; k < 2; ++k) {
      slices_[k] = std::make_unique<TZervaSlice>(nullptr, cube_.get());
      for (int d = 0; d < dims_; ++d) {
        // D0 starts on the vertical axis, so both slices begin with a dimension on a visible axis;
        // the others may land on any of the four.
        const TDimAxis axis = d == 0 ? da_vertical : static_cast<TDimAxis>(pick(4));
        slices_[k]->get_dims()->Add(dim_name(d).c_str(), axis, -1);
      }
      excluded_[k].assign(static_cast<size_t>(dims_), std::vector<bool>(13, false));
    }
    view_ = std::make_unique<TZervaView>(nullptr);
    view_->set_slice(slices_[0].get());
    // Hidden facts are added too, because their cells are checked like those of visible ones.
    for (const FactDef& f : kFacts) view_->get_facts()->Add(f.name, "")->set_visible(chance(60));
    view_->set_active(true);
  }

  // ---- the steps ----

  TZervaSlice* slice() const { return view_->get_slice(); }
  // The model's slice number follows the view, so filters are looked up in excluded_ for whichever
  // slice the view shows now.
  int current() const { return slice() == slices_[0].get() ? 0 : 1; }
  TSliceDim* slice_dim(int d) const { return slice()->get_dims()->Find(dim_name(d).c_str()); }
  TCubeDim* cube_dim(int d) const { return cube_->get_dims()->Find(dim_name(d).c_str()); }
  TViewFact* view_fact(int f) const { return view_->get_facts()->Find(kFacts[f].name); }
  TViewAxis* axis(int a) const { return a == 0 ? view_->get_vertical_axis() : view_->get_horizontal_axis(); }

  // A dimension moved to the invisible axis drops its filter; the others keep theirs.
  void forget_invisible_filters(int k) {
    TZervaSlice* s = slices_[k].get();
    for (int d = 0; d < dims_; ++d)
      if (s->get_dims()->Find(dim_name(d).c_str())->get_axis() == da_invisible)
        excluded_[k][static_cast<size_t>(d)].assign(13, false);
  }

  // Performs one random operation. Steps write to the log before they act, so an operation that
  // throws is still listed. The model changes after the real call succeeded where filters are
  // concerned.
  void step() {
    ++steps_run;
    // Sixteen draws for fifteen cases: 15 falls to the default and just reads. Moves and filter
    // edits have two numbers each and so come up twice as often.
    const int op = pick(16);
    const bool active = view_->get_active();
    try {
      // An inactive view is activated in place of the drawn operation. Draw 11 goes on to its
      // case, which activates an inactive view as well.
      if (!active && op != 11) {
        activate();
        return;
      }
      switch (op) {
        case 0:
        case 1: {  // a move
          const int d = pick(dims_);
          const TDimAxis to = static_cast<TDimAxis>(pick(4));
          TSliceDims* dims = slice()->get_dims();
          // The axis width after the move: one more unless the dimension is already there. Moving
          // onto an axis of two gives positions 0 to 2, moving within it 0 to 1.
          const int width = dims->GetAxisWidth(to) + (slice_dim(d)->get_axis() == to ? 0 : 1);
          const int position = width > 0 ? pick(width) : 0;
          log_ << "move " << dim_name(d) << " to " << kAxes[to] << " " << position << "\n";
          slice_dim(d)->MoveTo(to, position);
          // Reached when the move succeeded; a refused move leaves the model's filters as they
          // were.
          forget_invisible_filters(current());
          break;
        }
        case 2:
          log_ << "transpose\n";
          view_->set_transposed(!view_->get_transposed());
          break;
        case 3: {  // a member
          const int a = pick(2);
          if (axis(a)->get_length() == 0) break;
          const int position = pick(axis(a)->get_length());
          TViewAxisSection section(axis(a), position);
          // The upper bound is included: a section with two coordinates gives levels 0, 1 or 2.
          // Levels beyond its drill-down level are logged but not carried out.
          const int level = pick(static_cast<int>(section.coordinates().size()) + 1);
          const int mode = pick(3) - 1;
          log_ << "collapse axis " << a << " section " << position << " level " << level << " mode " << mode << "\n";
          if (level <= section.get_drill_down_level()) section.collapse(level, mode);
          break;
        }
        case 4: {  // a level
          const int d = pick(dims_);
          // A dimension may be missing from the view's list, hence the null test below.
          TViewDim* vd = view_->get_dims()->Find(dim_name(d).c_str());
          const bool collapse = chance(50), whole = chance(30);
          log_ << (collapse ? "collapse " : "expand ") << "level " << dim_name(d) << (whole ? " whole" : "") << "\n";
          if (vd) vd->Collapse(collapse, whole);
          break;
        }
        case 5: {  // drill
          const int a = pick(2);
          const int width = axis(a)->get_width();
          // An axis without dimensions has no level to draw.
          if (width == 0) break;
          const int level = pick(width);
          log_ << "drill axis " << a << " to " << level << "\n";
          axis(a)->set_drill_down_level(level);
          break;
        }
        case 6:
        case 7:
          filter_edit();
          break;
        case 8: {  // sort
          const int f = pick(6);
          const TDimAxis sorted = chance(50) ? da_vertical : da_horizontal;
          // Rows are sorted by the values in one column and columns by those in one row, so the
          // section is drawn from the opposite axis.
          TViewAxis* other = view_->get_axis(GetOppositeAxis(sorted));
          if (other->get_length() == 0) break;
          const int section = pick(other->get_length());
          log_ << "sort " << kAxes[sorted] << " by " << kFacts[f].name << " at " << section << "\n";
          view_->SortByFact(view_fact(f), sorted, static_cast<unsigned>(section));
          break;
        }
        case 9: {
          // Draws from the first three axes, which leaves out the invisible one.
          const TDimAxis a = static_cast<TDimAxis>(pick(3));
          log_ << "cancel sort " << kAxes[a] << "\n";
          view_->CancelFactSorting(a);
          break;
        }
        case 10: {  // show, hide, move facts
          const int f = pick(6);
          TViewFact* fact = view_fact(f);
          // A fact is moved just while visible, which also guarantees that visible_count() is at
          // least 1 for the draw.
          if (chance(30) && fact->get_visible()) {
            const int to = pick(view_->get_facts()->visible_count());
            log_ << "move fact " << kFacts[f].name << " to " << to << "\n";
            fact->set_position(to);
          } else {
            log_ << (fact->get_visible() ? "hide " : "show ") << kFacts[f].name << "\n";
            fact->set_visible(!fact->get_visible());
          }
          break;
        }
        case 11:
          if (active && chance(50)) {
            log_ << "deactivate slice\n";
            slice()->set_active(false);
          } else {
            activate();
          }
          break;
        case 12: {
          const int f = pick(6);
          // Half the draws restore 1; the others give -2 to 2, so a factor of 0 and changes of
          // sign are covered.
          const double scale = chance(50) ? 1 : pick(5) - 2;
          log_ << "scale " << kFacts[f].name << " " << scale << "\n";
          view_fact(f)->set_scalefactor(scale);
          break;
        }
        case 13: {  // redefine F
          // expected() reads the same flag, so the model follows the new formula from here on.
          formula_twice_sum_ = !formula_twice_sum_;
          log_ << "redefine F\n";
          cube_->get_facts()->Find("F")->set_formula(formula_twice_sum_ ? "S * 2 + Lo" : "S * 2 + Hi");
          // If the redefinition left the view inactive, it is activated at once so that check()
          // has cells to compare.
          if (!view_->get_active()) activate();
          break;
        }
        case 14: {  // the view to the other slice
          // The two slices are numbered 0 and 1, so this is the one not shown. Each keeps its own
          // filters in the model.
          const int k = 1 - current();
          log_ << "view to slice " << k << "\n";
          view_->set_slice(slices_[k].get());
          activate();
          break;
        }
        default:
          log_ << "read\n";
          break;
      }
    } catch (const Exception& e) {
      // A refusal counts as a valid outcome and the checks still run after it; what fails the test
      // is a message that exposes an internal state.
      const std::string message = e.Message;
      log_ << "  refused: " << message << "\n";
      ++refusals;
      ++refused_messages[message];
      // A user's step may be refused, never with an internal error.
      EXPECT_EQ(message.find("Internal error"), std::string::npos) << message;
      EXPECT_EQ(message.find("Field has no parent"), std::string::npos) << message;
    }
  }

  void activate() {
    // Earlier moves can leave no active dimension. D0 is then put on the vertical axis before
    // activating.
    if (slice()->get_dims()->GetActiveDimsCount() == 0) {
      log_ << "move " << dim_name(0) << " to vertical 0\n";
      slice_dim(0)->MoveTo(da_vertical, 0);
    }
    log_ << "activate\n";
    view_->set_active(true);
  }

  // Makes one to three edits on one dimension inside an update bracket. The edits are noted in a
  // copy, which replaces the model's flags after Apply(). The same member may be drawn twice; the
  // last edit counts, in the copy as in the filter.
  void filter_edit() {
    const int d = pick(dims_);
    TCubeDim* dim = cube_dim(d);
    TDimsFilter* filter = slice()->GetDimensionsFilter();
    const int k = current();
    const bool invisible = slice_dim(d)->get_axis() == da_invisible;
    std::vector<bool> want = excluded_[k][static_cast<size_t>(d)];
    filter->BeginUpdate();
    try {
      const int edits = 1 + pick(3);
      for (int e = 0; e < edits; ++e) {
        const int n = pick(dim->get_values_count());
        const int member = member_of(dim, n);
        const bool out = chance(60);
        log_ << "filter " << dim_name(d) << " " << member_text(member) << (out ? " out" : " in") << "\n";
        filter->FilterValue(dim, Variant(member_text(member)), out);
        want[static_cast<size_t>(member)] = out;
      }
    } catch (const Exception& e) {
      // The pending edits are cancelled before the bracket closes, so that closing it has none
      // left to carry out.
      filter->Cancel();
      filter->EndUpdate();
      log_ << "  refused: " << e.Message << "\n";
      if (invisible) {
        // Just an invisible dimension may refuse an edit, and the message has to name it in
        // quotes. A refusal on another axis is a failure.
        EXPECT_NE(std::string(e.Message).find("'" + dim_name(d) + "'"), std::string::npos) << e.Message;
        return;
      }
      ADD_FAILURE() << e.Message;
      return;
    }
    // At least one edit was made by now, so an invisible dimension should have thrown before this
    // point.
    EXPECT_FALSE(invisible) << "a filter edit on invisible " << dim_name(d) << " was accepted";
    filter->Apply();
    filter->EndUpdate();
    excluded_[k][static_cast<size_t>(d)] = want;
  }

  // ---- the oracle ----

  bool passes(const Record& r) const {
    // One filtered-out member is enough to drop a record, even on a dimension that is on neither
    // axis of the view.
    const int k = current();
    for (int d = 0; d < dims_; ++d)
      if (excluded_[k][static_cast<size_t>(d)][static_cast<size_t>(r.members[static_cast<size_t>(d)])]) return false;
    return true;
  }

  // The infinities make the first record set both bounds. With no record they remain, and check()
  // then tests the cell without using them.
  struct Totals {
    double sum = 0, lo = INFINITY, hi = -INFINITY;
    int count = 0;
  };

  // The fact's value before its scale factor. Records 3 and -5 give S -2, Lo -5, Hi 3, N 2 and Avg
  // -1; F is -2 * 2 + 3 = -1 with Hi or -2 * 2 - 5 = -9 with Lo.
  double expected(int f, const Totals& t) const {
    switch (kFacts[f].kind) {
      case kSum: return t.sum;
      case kMin: return t.lo;
      case kMax: return t.hi;
      case kCount: return t.count;
      case kFormula: return t.sum * 2 + (formula_twice_sum_ ? t.lo : t.hi);
      case kAverage: return t.sum / t.count;
    }
    return 0;
  }

  // The members a section fixes: (dimension, member) along its axis.
  std::vector<std::pair<int, int>> header(TViewAxis* a, int position, std::string& where) {
    // Stays empty for a grand total, which fixes no member and so takes in each passing record.
    std::vector<std::pair<int, int>> fixed;
    TViewAxisSection section(a, position);
    const std::vector<int> path = section.coordinates();
    // The engine lists its dimensions by their cube numbers; the loop below turns such a number
    // into the index d used by the model.
    const std::vector<int>& numbers = a->engine().dimensions();
    for (size_t level = 0; level < path.size(); ++level) {
      int d = 0;
      while (d < dims_ && cube_dim(d)->no() != numbers[level]) ++d;
      const std::string text = section.get_value(static_cast<int>(level)).AsString();
      EXPECT_EQ(section.get_display_text(static_cast<int>(level)), text);
      where += " " + dim_name(d) + "=" + text;
      fixed.emplace_back(d, std::atoi(text.c_str() + 1));
    }
    return fixed;
  }

  // Compares the objects with the model: filter states first, then the headers, then the cells.
  // The headers come before the cells because they say which records belong to a cell.
  void check() {
    // An inactive slice has no filter.
    for (int k = 0; k < 2; ++k)
      if (!slices_[k]->get_active()) excluded_[k].assign(static_cast<size_t>(dims_), std::vector<bool>(13, false));
    if (!view_->get_active()) return;
    check_states();
    TViewAxis* rows = view_->get_vertical_axis();
    TViewAxis* cols = view_->get_horizontal_axis();
    const int n_rows = rows->get_length(), n_cols = cols->get_length();
    // Taken before the cells are read and compared again at the end, since reading a value must
    // not expand, sort or drop sections.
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
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < n_rows; ++r)
      for (int c = 0; c < n_cols; ++c) cells.emplace_back(c, r);
    // Cells are read in random order, so a result that depends on which cell was read earlier can
    // show up.
    std::shuffle(cells.begin(), cells.end(), random_);
    for (size_t i = 0; i < cells.size() && !::testing::Test::HasFailure(); ++i) {
      const auto [c, r] = cells[i];
      const std::vector<std::pair<int, int>>& fixed_rows = row_fixed[static_cast<size_t>(r)];
      const std::vector<std::pair<int, int>>& fixed_cols = col_fixed[static_cast<size_t>(c)];
      Totals t;
      for (const Record* rec : passing) {
        // A record belongs to the cell when it matches the members fixed by the row and those
        // fixed by the column. An axis at its grand total adds no condition.
        bool inside = true;
        for (const auto& [d, m] : fixed_rows) inside = inside && rec->members[static_cast<size_t>(d)] == m;
        for (const auto& [d, m] : fixed_cols) inside = inside && rec->members[static_cast<size_t>(d)] == m;
        if (!inside) continue;
        t.sum += rec->value;
        t.lo = std::min(t.lo, double(rec->value));
        t.hi = std::max(t.hi, double(rec->value));
        ++t.count;
      }
      const std::string where = " row " + std::to_string(r) + ":" + row_where[static_cast<size_t>(r)] + " column " +
                                std::to_string(c) + ":" + col_where[static_cast<size_t>(c)];
      // About one cell in seven is read twice; the second read must give the same value as the
      // first.
      for (int times = chance(15) ? 2 : 1; times > 0; --times)
        for (int f = 0; f < 6; ++f) {
          // Starts each cell at a different fact: cell 4 reads 4, 5, 0, 1, 2, 3. The order in
          // which facts are asked for must not matter.
          const int order = (f + static_cast<int>(i)) % 6;
          TViewFact* fact = view_fact(order);
          const double got = TViewCell(view_.get(), c, r).get_value(fact).value;
          ++cell_reads;
          // A combination without records has no value, so each fact, the count included, must
          // read as infinite or not a number.
          if (t.count == 0) {
            EXPECT_FALSE(std::isfinite(got)) << kFacts[order].name << " at" << where << " = " << got;
          } else {
            // The tolerance grows with the value but not below 1e-9: for 200 it is 2e-7, for 0 it
            // is 1e-9.
            const double want = expected(order, t) * fact->get_scalefactor();
            EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want)))
                << kFacts[order].name << " at" << where;
          }
        }
    }
    EXPECT_EQ(headers(), layout) << "a read changed the layout";
    // Read as the grid reads them after every change.
    for (int a = 0; a < 2; ++a) roll_up_[slice_axis(a)] = axis(a)->get_roll_up_level();
  }

  // Transposing swaps the two axes of the view, not those of the slice. Roll-up levels are stored
  // per slice axis, so view axis 0 maps to slice axis 1 while transposed.
  int slice_axis(int view_axis) const { return view_->get_transposed() ? 1 - view_axis : view_axis; }

  // Every member an axis shows has records that pass, and its outermost
  // level shows every value of its dimension that such records have. The
  // grand total alone is right only for an axis rolled up past its width:
  // the view keeps the roll-up level of each slice axis, counted from the
  // width, so after a slice switch or a reactivation a narrower axis may be
  // rolled up that far.
  void check_members(int view_axis, TViewAxis* a, const std::vector<std::vector<std::pair<int, int>>>& fixed,
                     const std::vector<std::string>& where, const std::vector<const Record*>& passing) {
    // Collects the outermost member of each section that has one; totals on that level are left
    // out.
    std::vector<int> outer;
    for (size_t p = 0; p < fixed.size(); ++p) {
      bool any = false;
      for (const Record* rec : passing) {
        bool inside = true;
        for (const auto& [d, m] : fixed[p]) inside = inside && rec->members[static_cast<size_t>(d)] == m;
        any = any || inside;
      }
      EXPECT_TRUE(any) << "a member without records at" << where[p];
      if (!fixed[p].empty()) outer.push_back(fixed[p][0].second);
    }
    const std::vector<int>& numbers = a->engine().dimensions();
    // Without dimensions there is nothing but the grand total and no member to look for.
    if (numbers.empty()) return;
    int d = 0;
    while (d < dims_ && cube_dim(d)->no() != numbers[0]) ++d;
    std::vector<int> want;
    for (const Record* rec : passing) want.push_back(rec->members[static_cast<size_t>(d)]);
    if (outer.empty() && !want.empty()) {
      // With one dimension a roll-up level of -2 gives 1 - 2 = -1, so the total alone is right; a
      // level of -1 gives 0 and the members should have been shown.
      EXPECT_LT(static_cast<int>(numbers.size()) + roll_up_[slice_axis(view_axis)], 0)
          << "axis " << view_axis << " shows its totals alone, rolled up by " << -roll_up_[slice_axis(view_axis)];
      return;
    }
    // Both lists repeat members, once per section or record, so they are sorted and reduced to
    // distinct values before comparing.
    for (std::vector<int>* list : {&outer, &want}) {
      std::sort(list->begin(), list->end());
      list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    EXPECT_EQ(outer, want) << "the members of " << dim_name(d);
  }

  // Every section's members, rows then columns.
  std::vector<std::string> headers() const {
    // A section on two levels becomes a text like m03/m07/ and a grand total an empty one, so
    // collapsing, sorting or losing a section changes the list.
    std::vector<std::string> out;
    for (TViewAxis* a : {view_->get_vertical_axis(), view_->get_horizontal_axis()})
      for (int p = 0; p < a->get_length(); ++p) {
        TViewAxisSection section(a, p);
        std::string text;
        for (size_t level = 0; level < section.coordinates().size(); ++level)
          text += section.get_value(static_cast<int>(level)).AsString() + "/";
        out.push_back(text);
      }
    return out;
  }

  void check_states() {
    TDimsFilter* filter = slice()->GetDimensionsFilter();
    const int k = current();
    for (int d = 0; d < dims_; ++d) {
      TCubeDim* dim = cube_dim(d);
      for (int n = 0; n < dim->get_values_count(); ++n) {
        const int member = member_of(dim, n);
        bool present = false;
        // The member is present if at least one record that has it passes the filters of all
        // dimensions.
        for (const Record& r : records_) present = present || (r.members[static_cast<size_t>(d)] == member && passes(r));
        // The order of the tests matters: a filtered-out member has no passing record either, yet
        // must be reported as filtered out. Hidden is left for members that lost their records to
        // filters on other dimensions.
        const TFilterState want = excluded_[k][static_cast<size_t>(d)][static_cast<size_t>(member)] ? fs_FilteredOut
                                  : present                                                        ? fs_Visible
                                                                                                   : fs_Hidden;
        EXPECT_EQ(filter->ValueStateByNdx(dim, n), want) << dim_name(d) << " " << member_text(member);
      }
    }
  }

  std::mt19937 random_;
  std::string path_;

 public:
  // Shared by all sequences of the process, for the summary printed after a block of seeds.
  static inline long steps_run = 0, refusals = 0, cell_reads = 0;
  static inline std::map<std::string, long> refused_messages;

 private:
  std::ostringstream log_;
  int dims_ = 0;
  std::vector<int> cards_;
  std::vector<Record> records_;
  // Per slice, per dimension, per member: filtered out.
  std::vector<std::vector<bool>> excluded_[2];
  // False means F is S * 2 + Hi, as the cube is built; true means S * 2 + Lo.
  bool formula_twice_sum_ = false;
  // The roll-up level of each slice axis (vertical, horizontal) at the last check.
  int roll_up_[2] = {-1, -1};
  // Declared in order of use: slices are built on the cube and the view shows a slice.
  std::unique_ptr<TZervaCube> cube_;
  std::unique_ptr<TZervaSlice> slices_[2];
  std::unique_ptr<TZervaView> view_;
};

// Unset or empty gives the fallback. Text that does not start with a number gives 0, as strtoul()
// does.
unsigned env_number(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// The seeds run in four blocks, so the suite's shards share them.
class RandomOperationsTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomOperationsTest, CellsHeadersAndStatesMatchTheRecords) {
  const unsigned block = GetParam();
  // Per process: other runs of this suite may share the folder.
  const std::string path = ::testing::TempDir() + "random_operations_cube_" + std::to_string(::getpid()) + "_" +
                           std::to_string(block) + ".csv";
  std::vector<unsigned> seeds;
  if (std::getenv("ZERVA_RANDOM_SEED")) {
    // A single replayed seed runs in block 0; the other three blocks then have nothing to do.
    if (block == 0) seeds.push_back(env_number("ZERVA_RANDOM_SEED", 0));
  } else {
    const unsigned count = env_number("ZERVA_RANDOM_SEEDS", 200);
    // Block 0 takes seeds 1, 5, 9 and so on, block 1 takes 2, 6, 10. The step of 4 must equal the
    // number of blocks instantiated below, or seeds would be skipped or run twice.
    for (unsigned s = 1 + block; s <= count; s += 4) seeds.push_back(s);
  }
  for (unsigned seed : seeds) {
    SCOPED_TRACE("ZERVA_RANDOM_SEED=" + std::to_string(seed));
    // The temporary object is destroyed at the end of this statement and removes its file, so the
    // next seed can use the same path.
    RandomOperations(seed, path).run(static_cast<int>(env_number("ZERVA_RANDOM_STEPS", 20)));
    // A failure stays set for the rest of the test, so further seeds would end before their first
    // step.
    if (::testing::Test::HasFailure()) break;
  }
  // The seed count is that of this block, while the other counters cover every block run so far in
  // the process.
  if (std::getenv("ZERVA_RANDOM_SEEDS"))
    std::printf("%zu seeds, %ld steps (%ld refused), %ld cell reads\n", seeds.size(), RandomOperations::steps_run,
                RandomOperations::refusals, RandomOperations::cell_reads);
  if (std::getenv("ZERVA_RANDOM_SEEDS"))
    for (const auto& [message, count] : RandomOperations::refused_messages) std::printf("%8ld  %s\n", count, message.c_str());
}

INSTANTIATE_TEST_SUITE_P(Blocks, RandomOperationsTest, ::testing::Values(0u, 1u, 2u, 3u));

}  // namespace
