/*
 * Ties the filter bars of a pivot grid to the grid and its dimensions. Mouse presses, moves and
 * releases are offered to the grid first and reach the filter bar code only when the grid declines
 * them, while clicks on a dimension's title go to the grid's do_dimtitle_click. Captions and
 * permissions are read from the dimension or the grid's settings at each call, so the bars hold no
 * copy that could go stale.
 */
#include "components/grid/dim_filter_item.h"

#include "components/cube/cube_field.h"
#include "components/foundation/zerva_raise.h"
#include "components/grid/drop_down_filter_list.h"
#include "components/grid/zerva_grid.h"

ZERVA_PUBLISHED(TFilterControl)
ZERVA_PUBLISHED(TDimFilterItem)
ZERVA_PUBLISHED(TFactsListControl)
ZERVA_PUBLISHED(TDimOpenFilterButton)
ZERVA_PUBLISHED(TDimFilterBarButton)
ZERVA_PUBLISHED(TOrderButton)
ZERVA_PUBLISHED(TRootButton)

namespace {

// Walks from the dimension to its collection, then to the owner of the collection's site. A failed
// cast ends in RaiseUnboundField, which must not return, since the pointer is used right after.
// The TDimFilterItem constructor calls this while preparing its base's argument, so a dimension
// without a grid fails before the control is built.
TZervaGrid* grid_of(TGridDim* dim) {
  auto* dims = dynamic_cast<TGridDims*>(dim->Collection());
  if (!dims) RaiseUnboundField();
  auto* grid = dynamic_cast<TZervaGrid*>(dims->site()->Owner());
  if (!grid) RaiseUnboundField();
  return grid;
}

}  // namespace

// ---- TFilterControl

TFilterControl::TFilterControl(TZervaGrid* grid) : TFilterBar(static_cast<TComponent*>(grid)), grid_(grid) {
  // The grid is both owner and parent at first. The parent can differ later, which parent_grid
  // tests.
  SetParent(grid);
}

TOpenFilterButton* TFilterControl::create_open_filter_button() { return new TDimOpenFilterButton(this); }

bool TFilterControl::BeforeOpenFilter() {
  grid_->TakeFocus();
  return true;
}

void TFilterControl::FilterClosed(TDropDownFilterList* list) { TFilterBar::FilterClosed(list); }

// Gives null once the bar sits in another parent; presses and releases there go straight to the
// filter bar code.
TZervaGrid* TFilterControl::parent_grid() const { return Parent() == grid_ ? grid_ : nullptr; }

void TFilterControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TZervaGrid* g = parent_grid();
  // A true result from the grid means it used the press, so the bar must not handle it again.
  if (!g || !g->mouse_down(this, button, shift, x, y)) TFilterBar::MouseDown(button, shift, x, y);
}

void TFilterControl::MouseMove(TShiftState shift, int x, int y) {
  // Asks the grid without the parent test, so the grid also hears of moves over a bar that sits
  // elsewhere.
  if (!grid_->mouse_move(this, shift, x, y)) TFilterBar::MouseMove(shift, x, y);
}

void TFilterControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TZervaGrid* g = parent_grid();
  if (!g || !g->mouse_up(this, button, shift, x, y)) TFilterBar::MouseUp(button, shift, x, y);
}

void TFilterControl::Click() { TFilterBar::Click(); }

void TFilterControl::DblClick() { TFilterBar::DblClick(); }

// ---- TDimFilterItem

TDimFilterItem::TDimFilterItem(TGridDim* dim) : TFilterControl(grid_of(dim)), dim_(dim) {}

TDimFilterItem::~TDimFilterItem() = default;

TSpeedButton* TDimFilterItem::order_button() { return order_button_; }

TSpeedButton* TDimFilterItem::root_button() { return root_button_; }

void TDimFilterItem::UpdateProperties() { TFilterControl::UpdateProperties(); }

void TDimFilterItem::remove_notification(TComponent* c) {
  TFilterControl::remove_notification(c);
  // Clears the pointer to a button that is going away, so order_button() and root_button() return
  // null instead of a dangling pointer.
  if (c == order_button_) order_button_ = nullptr;
  if (c == root_button_) root_button_ = nullptr;
}

void TDimFilterItem::update_size() { TFilterControl::update_size(); }

void TDimFilterItem::set_parent(TWinControl* p) { TFilterControl::set_parent(p); }

TDropDownFilterList* TDimFilterItem::create_filter_list() { return TFilterControl::create_filter_list(); }

void TDimFilterItem::get_current_props(TColor& color, TFont* font) const {
  TFilterControl::get_current_props(color, font);
}

void TDimFilterItem::get_filter_props(TColor& color, TFont* font) const {
  TFilterControl::get_filter_props(color, font);
}

// A dimension on an axis counts as active; NeedsClipping applies the same test.
bool TDimFilterItem::get_active() const { return dim_->get_axis() != da_outside; }

// The setting belongs to the grid, so its dimension bars share one answer.
bool TDimFilterItem::get_allow_filter() const { return grid()->get_dim_filter()->get_allow_filter(); }

AnsiString TDimFilterItem::get_text() const { return dim_->get_display_label(); }

bool TDimFilterItem::get_filtered() const { return false; }

void TDimFilterItem::get_text_rect(TRect& r) { TFilterControl::get_text_rect(r); }

int TDimFilterItem::get_title_width(bool with_text) { return TFilterControl::get_title_width(with_text); }

bool TDimFilterItem::BeforeOpenFilter() { return TFilterControl::BeforeOpenFilter(); }

void TDimFilterItem::FillFilter(TDropDownFilterList*) {}

void TDimFilterItem::CloseFilter(TDropDownFilterList* list, int result) { TFilterControl::CloseFilter(list, result); }

bool TDimFilterItem::NeedsClipping() const { return dim_->get_axis() != da_outside; }

void TDimFilterItem::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TFilterControl::MouseDown(button, shift, x, y);
}

// The flag tells the grid a single click from a double one, which passes true. The base class is
// not called, so the grid alone decides what a title click does.
void TDimFilterItem::Click() { grid()->do_dimtitle_click(dim_, false); }

void TDimFilterItem::DblClick() { grid()->do_dimtitle_click(dim_, true); }

TSliceDim* TDimFilterItem::slice_dim() const { return dim_->get_parent_item(); }

// ---- TFactsListControl

TFactsListControl::TFactsListControl(TZervaGrid* grid) : TFilterControl(grid) {}

int TFactsListControl::listed_count() const { return 0; }

void TFactsListControl::get_current_props(TColor& color, TFont* font) const {
  TFilterControl::get_current_props(color, font);
}

void TFactsListControl::get_filter_props(TColor& color, TFont* font) const {
  TFilterControl::get_filter_props(color, font);
}

// Read from the grid's facts list settings, like the caption and the bitmap flag below, so a
// changed setting counts from the next call.
bool TFactsListControl::get_allow_filter() const { return grid()->get_facts_list_settings()->get_allow_filter(); }

AnsiString TFactsListControl::get_text() const { return grid()->get_facts_list_settings()->get_caption(); }

bool TFactsListControl::get_show_bitmap() const { return grid()->get_facts_list_settings()->get_show_bitmap(); }

bool TFactsListControl::get_filtered() const { return false; }

bool TFactsListControl::BeforeOpenFilter() { return TFilterControl::BeforeOpenFilter(); }

void TFactsListControl::FillFilter(TDropDownFilterList*) {}

void TFactsListControl::CloseFilter(TDropDownFilterList* list, int result) { TFilterControl::CloseFilter(list, result); }

void TFactsListControl::MoveItem(TDropDownFilterList*, int, int) { order_changed_ = true; }

// ---- buttons

TDimFilterBarButton::TDimFilterBarButton(TDimFilterItem* owner) : TDimOpenFilterButton(owner) {}

// The unchecked cast relies on the constructor, which accepts only a TDimFilterItem as owner.
TDimFilterItem* TDimFilterBarButton::item() const { return static_cast<TDimFilterItem*>(bar()); }

void TDimFilterBarButton::SetBounds(int left, int top, int width, int height) {
  TDimOpenFilterButton::SetBounds(left, top, width, height);
}

TOrderButton::TOrderButton(TDimFilterItem* owner) : TDimFilterBarButton(owner) {}

// Writes back the opposite of the dimension's present flag; the button keeps no direction of its
// own, so the two cannot disagree.
void TOrderButton::DoClick() { item()->dim()->set_descending(!item()->dim()->get_descending()); }

void TOrderButton::DrawGlyph(TRect) {}

bool TRootButton::root_enabled() const { return false; }

void TRootButton::DoClick() {}

void TRootButton::DrawGlyph(TRect) {}
