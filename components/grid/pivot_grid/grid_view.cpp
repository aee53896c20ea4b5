/*
 * Builds the grid's own fact and dimension items into the view model and links the view's state to
 * the grid. The view creates its collections through the two Create methods, and activation and
 * deactivation run the base class first and then tell the grid. Column widths live in the facts:
 * each change goes through one setter, which applies the minimum and reports through the
 * collection. Since listeners may free the view during a notice, its state is tested again before
 * it is used.
 */
#include "components/grid/pivot_grid/grid_view.h"

#include <algorithm>
#include <cmath>

#include "components/cube/cube_dim.h"
#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/views/builtin_styles.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/float_conversion.h"

#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_raise.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/zerva_grid.h"

// The defaults, true and 1, equal the initial values of auto_width_ and min_width_; change them
// together.
ZERVA_PUBLISHED(TGridView, Property("Dims", &TGridView::get_dims, &TGridView::set_dims),
                Property("Facts", &TGridView::get_facts, &TGridView::set_facts))
ZERVA_PUBLISHED(TGridFact, Property("AutoWidth", &TGridFact::get_auto_width, &TGridFact::set_auto_width).Default(true),
                Property("MinWidth", &TGridFact::get_min_width, &TGridFact::set_min_width).Default(1))
ZERVA_PUBLISHED(TGridFacts)
ZERVA_PUBLISHED(TGridDim)
ZERVA_PUBLISHED(TGridDims)

// ---- TGridView

TGridView::TGridView(TZervaGrid* grid) : TZervaView(grid), grid_(grid) { SetSubComponent(true); }

TGridView::~TGridView() {
  if (grid_) grid_->forget_view(this);
}

// The static casts here and in get_facts hold because CreateDims and CreateFacts make the grid's
// own collection types.
TGridDims* TGridView::get_dims() const { return static_cast<TGridDims*>(TZervaView::get_dims()); }

void TGridView::set_dims(TGridDims* dims) { get_dims()->Assign(dims); }

TGridFacts* TGridView::get_facts() const { return static_cast<TGridFacts*>(TZervaView::get_facts()); }

void TGridView::set_facts(TGridFacts* facts) { get_facts()->Assign(facts); }

TComponent* TGridView::get_client() { return grid_; }

TViewFacts* TGridView::CreateFacts() { return new TGridFacts(this); }

TViewDims* TGridView::CreateDims() { return new TGridDims(this); }

// The visible facts are counted after the base activation and the grid's notice, so both may see
// the view active before the exception comes.
void TGridView::activate() {
  const TGoingFlag self(this);
  TZervaView::activate();
  // Freed by a listener told of the activation: nothing left to show.
  if (self.going()) return;
  // The grid hears of the activation even when it came from a listener of
  // the chain that is delivering (which tells nobody meanwhile).
  if (grid_) grid_->view_activated();
  if (get_facts()->visible_count() != 0) return;
  // The grid may have deactivated the view already, told of the dimensions
  // the activation dropped: refused all the same.
  set_active(false);
  throw EOLAPStateError(ERR_G_NO_VISIBLE_FACTS);
}

void TGridView::deactivate() {
  // A listener told of the deactivation may free the view or its grid.
  const TGoingFlag self(this);
  TZervaView::deactivate();
  if (!self.going() && grid_) grid_->view_deactivated();
}

// Only an activation asked for is refused without visible facts: hiding
// every fact leaves the view active, showing its empty columns.
void TGridView::reactivate() {
  // Calls the base class directly, which passes by the check for visible facts in activate(). A
  // view still loading is left alone.
  if (!get_active() && !IsComponentLoading(this)) TZervaView::activate();
}

// ---- TGridFact

TGridFact::TGridFact(TCollection* collection) : TViewFact(collection) {}

void TGridFact::set_auto_width(bool value) {
  if (value != get_auto_width()) auto_width_ = value;
}

void TGridFact::set_min_width(int m) {
  if (m == min_width_) return;
  // With a minimum of 1, a value of 0 or less is ignored. With a minimum of 5 the same value
  // reaches CheckRange and is refused.
  if (m < 1 && min_width_ == 1) return;
  CheckRange(m, 1, 0x7FFFFFF7, ERR_G_COL_WIDTH);
  min_width_ = m;
  if (width_ < m) set_width(m);
}

void TGridFact::set_width(int w) {
  // Raised before the comparison: with minimum and width both 20, a request for 5 becomes 20 and
  // nothing is reported.
  if (w < min_width_) w = min_width_;
  if (w == width_) return;
  CheckRange(w, 1, 0x7FFFFFF7, ERR_G_COL_WIDTH);
  width_ = w;
  if (auto* facts = dynamic_cast<TOLAPFields*>(Collection())) facts->on_changed(0x100);
}

// Formats a sample number as long as the cube's data may need and measures it. The largest value
// count among the dimensions sets the digits: 250 values give 3, so a count is measured as 999999,
// a rank as 999 and any other fact as 999999.5625.
void TGridFact::InitEstimatedWidth() {
  if (estimated_width_ != 0) return;
  TCubeFact* fact = get_parent_item();
  TGridView* view = grid_view();
  TZervaGrid* grid = view ? view->grid() : nullptr;
  if (!fact || !grid || !grid->HandleAllocated()) return;
  // Starts at 1 so that the logarithm is defined without an active cube or with empty dimensions.
  int n = 1;
  TZervaSlice* slice = view->get_slice();
  TZervaCube* cube = slice ? slice->get_cube() : nullptr;
  if (cube && cube->get_active()) {
    TCubeDims* dims = cube->get_dims();
    for (int i = 0; i < dims->Count(); ++i) n = std::max(n, dims->Items(i)->get_values_count());
  }
  const double digits = std::ceil(std::log10(static_cast<double>(n)));
  const char* style_name = "GlobalDefault";
  double v = 0;
  switch (fact->get_modifier()) {
    case fam_COUNT: v = std::pow(10.0, digits + 3) - 1; break;
    case fam_RANKUP:
    case fam_RANKDOWN:
      style_name = "GlobalRank";
      v = std::pow(10.0, digits) - 1;
      break;
    default: v = std::pow(10.0, digits + 3) - 1 + 0.5625; break;
  }
  const TZervaStyle* style = (*TZervaBuiltinStyles::Self())[style_name];
  TCanvas* canvas = grid->Canvas();
  // A copy of the canvas font, since the measuring below overwrites the font object in place.
  TFont saved;
  saved.Assign(canvas->Font());
  canvas->Font()->Assign(const_cast<TZervaFontStyle*>(&style->get_font()));
  const int width = canvas->TextWidth(FormatFloat(style->get_format().get_value(), v));
  canvas->Font()->Assign(&saved);
  // The added 6 also keeps the result away from 0, which would read as not estimated and be
  // measured again.
  estimated_width_ = width + 6;
}

// Width and estimate are not taken over, though the new minimum may widen this column. A source of
// another type gives only what the base class takes.
void TGridFact::assign(TPersistent* source) {
  TViewFact::assign(source);
  if (auto* s = dynamic_cast<TGridFact*>(source)) {
    set_auto_width(s->get_auto_width());
    set_min_width(s->get_min_width());
  }
}

TGridView* TGridFact::grid_view() const {
  auto* facts = dynamic_cast<TGridFacts*>(Collection());
  return facts ? dynamic_cast<TGridView*>(facts->view()) : nullptr;
}

// ---- TGridFacts

TGridFacts::TGridFacts(TGridView* view) : TViewFacts(view, TGridFact::StaticClass()) {}

TGridFact* TGridFacts::Items(int index) const { return static_cast<TGridFact*>(TViewFacts::Items(index)); }

void TGridFacts::InitEstimatedWidth() {
  for (int i = Count() - 1; i >= 0; --i) Items(i)->InitEstimatedWidth();
}

// A value of 0 lets the next InitEstimatedWidth measure again; any other value stands as the
// estimate and prevents that.
void TGridFacts::ResetEstimatedWidth(int value) {
  for (int i = Count() - 1; i >= 0; --i) Items(i)->set_estimated_width(value);
}

// ---- TGridDim

TGridDim::TGridDim(TCollection* collection) : TViewDim(collection) {}

TGridDim::~TGridDim() { FreeAndNil(control_); }

TDimFilterItem* TGridDim::get_control() {
  if (!control_) control_ = MakePart<TDimFilterItem>(this);
  return control_;
}

// ---- TGridDims

TGridDims::TGridDims(TGridView* view) : TViewDims(view, TGridDim::StaticClass()) {}

TGridDim* TGridDims::Items(int index) const { return static_cast<TGridDim*>(TViewDims::Items(index)); }

void TGridDims::assign(TPersistent* source) {
  auto* view = dynamic_cast<TGridView*>(GetOwner());
  TZervaGrid* grid = view ? view->grid() : nullptr;
  if (!grid) {
    TViewDims::assign(source);
    return;
  }
  // Each DisableAlign needs its EnableAlign, also when the assignment throws, or the grid would
  // stop aligning its children.
  grid->DisableAlign();
  try {
    TViewDims::assign(source);
  } catch (...) {
    grid->EnableAlign();
    throw;
  }
  grid->EnableAlign();
}
