/*
 * Reads and formats the data cells of a view's table and maps the columns of a grid onto them. A
 * grid cell finds its visible fact and its view cell by the remainder and quotient of its column,
 * then lets the view cell do the work. The view cell checks the fact, gets the engine's value for
 * its point and scales it; the display text is built on that result. Cells keep no values, so an
 * answer follows the current state of the view, its axes and its visible facts.
 */
#include "components/views/view_cell.h"

#include <cmath>

#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/fact_styler.h"
#include "components/views/zerva_view.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/views/view.h"
#include "platform/rtl/float_conversion.h"
#include "platform/rtl/format.h"

// ---- TViewCell ----

TViewCell::TViewCell(TZervaView* view, int column, int row) : view_(view), column_(column), row_(row) {}

TZervaView* TViewCell::get_view() const { return static_cast<TZervaView*>(view_.get()); }

bool TViewCell::IsValidCoordinates() const {
  TZervaView* view = get_view();
  // An inactive view ends the test here, since the axis lengths read below raise on one.
  if (!view->get_active()) return false;
  return column_ >= 0 && column_ < view->get_horizontal_axis()->get_length() && row_ >= 0 &&
         row_ < view->get_vertical_axis()->get_length();
}

TZervaDatapoint TViewCell::get_datapoint() const {
  TZervaView* view = get_view();
  const KVOLAP::View::Cell cell(view->engine(), column_, row_);
  return TZervaDatapoint(view->get_slice(), cell.point);
}

TViewFact* TViewCell::ensure_fact(TViewFact* fact) const {
  if (!fact) RaiseNullArgument();
  if (fact->GetSafeSite<TViewFacts>() != get_view()) {
    const TVarRec args[] = {"View", "TViewFact", fact->FieldName(), "TViewCell"};
    throw EOLAPValueError(ERR_ARG_FLDOWNER, args, 3);
  }
  return fact;
}

TCalcResult TViewCell::get_value(TViewFact* fact) const {
  // A fact in the live view's own collection passes ensure_fact; the cells
  // of a table ask for such facts, over and over.
  TCollection* collection = fact ? fact->Collection() : nullptr;
  // peek does not raise for a dead view. A null fact, a dead view or another collection falls
  // through to ensure_fact and get_view, which raise the proper error.
  TZervaView* view = collection ? static_cast<TZervaView*>(view_.peek()) : nullptr;
  if (!view || collection != view->facts_if_any()) {
    ensure_fact(fact);
    view = get_view();
  }
  const int number = fact->no();
  if (number < 0) {
    const TVarRec args[] = {fact->FieldName()};
    throw EOLAPStateError(ERR_V_FACT_INACTIVE, args, 0);
  }
  KVOLAP::View& engine = view->engine();
  KVOLAP::FactSet& set = *engine.slice()->factset();
  if (!set.contains(static_cast<unsigned>(number))) {
    // An active fact the view hides is served on demand (before the cell's
    // point is found: a new fact may rebuild the slice's levels). The layout
    // stays; should it ever move, the listeners hear it.
    const int before = view->change_counters();
    engine_call([&] { set.use_fact(static_cast<unsigned>(number), true); });
    if (view->change_counters() != before) view->StateChanged(0x6000);
  }
  double value = engine_call([&] {
    const KVOLAP::DPoint point = engine.cell_point(column_, row_);
    // A place without records has no value: its status is cscNoDataPoint.
    return point.group < 0 ? KVOLAP::not_computed_value() : set.registry()->fact(number)->value(point);
  });
  // Only finite numbers are scaled: 2.5 with a factor of 1000 gives 2500, while a non-finite
  // result stays as it came, for get_status to read.
  if (std::isfinite(value)) value *= fact->get_scalefactor();
  return TCalcResult{value};
}

AnsiString TViewCell::get_display_text(TViewFact* fact) const {
  const TCalcResult result = get_value(fact);
  const TZervaStylesheet* sheet = fact->get_effective_stylesheet();
  const TCalcStatusCode status = result.get_status();
  if (status != cscOK) return sheet->get_status_texts().get_status_text(status);
  return StyledCellText(sheet->get_status_texts(), fact->get_style(get_datapoint()), result.value);
}

bool operator==(const TViewCell& a, const TViewCell& b) {
  if (&a == &b) return true;
  // Two separate cells of a freed view are unequal; only the same object still passes, by the test
  // above.
  TWRefComponent* view = a.view_.peek();
  return view && view == b.view_.peek() && a.column_ == b.column_ && a.row_ == b.row_;
}

// ---- TGridCell ----

namespace {

// A null grid gets the shared null proxy, so the constructors can read a generation without a null
// test.
WRefPassive::TWeakRefProxy<TCellGrid>* proxy_of(TCellGrid* grid) {
  return grid ? grid->cell_holder.proxy() : WRefPassive::TWeakRefProxy<TCellGrid>::null_proxy();
}

}  // namespace

TGridCell::TGridCell(TCellGrid* grid, int column, int row)
    : proxy_(proxy_of(grid)), generation_(proxy_->generation), column_(column), row_(row) {}

TGridCell::TGridCell(TCellGrid* grid_arg, const TViewCell& cell, TViewFact* fact)
    : proxy_(proxy_of(grid_arg)), generation_(proxy_->generation), row_(cell.row()) {
  TCellGrid* grid = get_grid();
  if (!fact) RaiseNullArgument();
  TViewFacts* facts = grid->CreateView()->get_facts();
  int position = -1;
  // A fact of another view skips the search and so ends in the same error as a hidden one.
  if (fact->GetSafeSite<TViewFacts>() == grid->CreateView()) {
    facts->sync_counts();
    for (int i = facts->visible_count() - 1; i >= 0 && position < 0; --i)
      if (facts->get_visible_item(i) == fact) position = i;
  }
  if (position < 0) {
    const TVarRec args[] = {fact->FieldName()};
    throw EOLAPStateError(ERR_V_FACT_INVISIBLE, args, 0);
  }
  // With 3 visible facts, the fact at position 1 in view column 2 lands in grid column 2 * 3 + 1 =
  // 7; get_view_col turns 7 back into 2 and get_fact into position 1.
  column_ = cell.column() * facts->visible_count() + position;
}

TCellGrid* TGridCell::peek() const {
  // A generation other than the one stored at construction means the proxy no longer stands for
  // this cell's grid, so its object must not be used.
  return generation_ == proxy_->generation ? static_cast<TCellGrid*>(proxy_->object) : nullptr;
}

TCellGrid* TGridCell::get_grid() const {
  TCellGrid* grid = peek();
  if (!grid) throw EDeletedObject();
  return grid;
}

// The floor of 1 keeps get_view_col from dividing by zero when no fact is visible.
int TGridCell::cells_per_section() const { return std::max(1, get_grid()->CreateView()->get_facts()->visible_count()); }

bool TGridCell::IsValidCoordinates() const {
  TCellGrid* grid = get_grid();
  if (!grid->CreateView()->get_active()) return false;
  return column_ >= 0 && column_ < grid->get_axis_length(0) && row_ >= 0 && row_ < grid->get_axis_length(1);
}

TViewFact* TGridCell::get_fact() const {
  TCellGrid* grid = get_grid();
  TViewFacts* facts = grid->CreateView()->get_facts();
  const int n = facts->visible_count();
  if (n == 0) throw EOLAPStateError(ERR_G_NO_VISIBLE_FACTS);
  // The second remainder keeps the index in 0 .. n - 1 for a negative column: with n = 3, column
  // -1 gives 2. The bad column is then reported by the range check below, not as a bad fact index.
  TViewFact* fact = facts->get_visible_item(((column_ % n) + n) % n);
  CheckRange(column_, 0, grid->get_axis_length(0) - 1, ERR_G_COL_RANGE);
  return fact;
}

TViewCell TGridCell::view_cell() const { return TViewCell(get_grid()->CreateView(), get_view_col(), row_); }

bool operator==(const TGridCell& a, const TGridCell& b) {
  if (&a == &b) return true;
  TCellGrid* grid = a.peek();
  return grid && grid == b.peek() && a.column_ == b.column_ && a.row_ == b.row_;
}

TCalcResult TGridCell::get_value() const { return view_cell().get_value(get_fact()); }

AnsiString TGridCell::get_display_text() const { return view_cell().get_display_text(get_fact()); }
