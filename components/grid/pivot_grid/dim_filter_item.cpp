/*
 * Title controls for the pivot grid's dimensions and its facts list, with the buttons that sit on
 * them. Mouse and drag input is offered to the grid, and the plain filter bar behaviour is the
 * fallback where the grid declines or is not the parent. BeforeOpenFilter can veto a drop-down
 * list, FillFilter records what was listed, and CloseFilter with result 1 applies the checks
 * against that record. Event handlers and repaints may free a control in the middle of a call, so
 * THeld guards are tested before members are used again.
 */
#include "components/grid/pivot_grid/dim_filter_item.h"

#include <algorithm>
#include <utility>

#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/cube/cube_field.h"
#include "components/foundation/zerva_raise.h"
#include "components/grid/pivot_grid/dim_value_search.h"
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_draw.h"
#include "components/grid/pivot_grid/slice_dim_value_source.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/dims_filter.h"
#include "components/views/slice_dims.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/menus.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"

ZERVA_PUBLISHED(TFilterControl)
ZERVA_PUBLISHED(TDimFilterItem)
ZERVA_PUBLISHED(TFactsListControl)
ZERVA_PUBLISHED(TDimOpenFilterButton)
ZERVA_PUBLISHED(TDimFilterBarButton)
ZERVA_PUBLISHED(TOrderButton)
ZERVA_PUBLISHED(TRootButton)

namespace {

// The grid whose view holds dim; EOLAPFieldError 40 when there is none.
TZervaGrid* grid_of(TGridDim* dim) {
  // A null dim and a dim outside a TGridDims both end up as a null dims here, so one test covers
  // them.
  auto* dims = dynamic_cast<TGridDims*>(dim ? dim->Collection() : nullptr);
  if (!dims) RaiseUnboundField();
  auto* grid = dynamic_cast<TZervaGrid*>(dims->site()->Owner());
  if (!grid) RaiseUnboundField();
  return grid;
}

bool geometric(TDimAxis axis) { return axis == da_vertical || axis == da_horizontal; }

void take_style(const TGridElementStyle* style, TColor& color, TFont* font) {
  color = style->get_bk_color();
  if (font) font->Assign(style->get_font());
}

}  // namespace

// Works out, in the control's own client coordinates, which part the parent lets it paint. The
// parent's answer is read as screen coordinates. On false, for a missing parent or an unanswered
// message, both output rectangles are left untouched.
bool allowed_client_rect(TControl* control, TRect& allowed, TRect& client) {
  TWinControl* parent = control->Parent();
  if (!parent) return false;
  TRect r = control->ClientRect();
  if (parent->Perform(OCM_GETCLIENTRECT, 0, reinterpret_cast<LPARAM>(&r)) == 0) return false;
  const TPoint tl = control->ScreenToClient(r.TopLeft());
  const TPoint br = control->ScreenToClient(r.BottomRight());
  client = control->ClientRect();
  // The client rectangle is widened by one each way: a 100 by 20 control gives (0, 0, 101, 21).
  client.Right += 1;
  client.Bottom += 1;
  allowed = IntersectRect(Rect(tl.x, tl.y, br.x, br.y), client);
  return true;
}

// Removes everything outside the allowed rectangle from the clip region of dc. With nothing
// allowed the whole client area is excluded, because the bands below need a real rectangle to
// surround.
void clip_to_parent(TControl* control, HDC dc) {
  TRect r;
  TRect client;
  if (!dc || !allowed_client_rect(control, r, client) || r == client) return;
  if (r.IsEmpty()) {
    ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
    return;
  }
  // The side bands take the full height and the other two fill the gap between them, so none
  // overlap. For client (0, 0, 101, 21) and r (30, 0, 101, 21) only the left band (0, 0, 30, 21)
  // is not empty.
  const TRect bands[] = {Rect(client.Left, client.Top, r.Left, client.Bottom),
                         Rect(r.Left, client.Top, r.Right, r.Top),
                         Rect(r.Left, r.Bottom, r.Right, client.Bottom),
                         Rect(r.Right, client.Top, client.Right, client.Bottom)};
  for (const TRect& b : bands)
    if (!b.IsEmpty()) ExcludeClipRect(dc, b.Left, b.Top, b.Right, b.Bottom);
}

// ---- TFilterControl

TFilterControl::TFilterControl(TZervaGrid* grid) : TFilterBar(static_cast<TComponent*>(grid)), grid_(grid) {
  SetParent(grid);
}

void TFilterControl::RestsOn(TRestsOn& rests) const {
  rests.serve(this);
  if (grid_) grid_->RestsOn(rests);
}

TOpenFilterButton* TFilterControl::create_open_filter_button() { return MakePart<TDimOpenFilterButton>(this); }

bool TFilterControl::BeforeOpenFilter() {
  grid_->TakeFocus();
  return true;
}

void TFilterControl::FilterClosed(TDropDownFilterList* list) {
  // The grid's repaint may free the list, or this title.
  const THeld<TDropDownFilterList> listed(list);
  const THeld<TFilterControl> self(this);
  TFilterBar::FilterClosed(list);
  // A list that closed because the focus went elsewhere must not pull the focus back to the grid.
  if (listed && self && !list->closing_by_focus()) grid_->TakeFocus();
}

// Null while the title sits in some parent other than its grid; most handlers then fall back to
// the filter bar's own behaviour.
TZervaGrid* TFilterControl::parent_grid() const { return Parent() == grid_ ? grid_ : nullptr; }

void TFilterControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TZervaGrid* g = parent_grid();
  if (!g || !g->mouse_down(this, button, shift, x, y)) TFilterBar::MouseDown(button, shift, x, y);
}

// Here the grid is asked even when it is not the parent. Its OnMouseMove gets the grid's own last
// position, since x and y are relative to this title.
void TFilterControl::MouseMove(TShiftState shift, int x, int y) {
  if (grid_->mouse_move(this, shift, x, y)) return;
  TFilterBar::MouseMove(shift, x, y);
  TZervaGrid* g = parent_grid();
  if (g && g->OnMouseMove) {
    const TPoint p = g->last_mouse_pos();
    g->OnMouseMove(g, shift, p.x, p.y);
  }
}

void TFilterControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TZervaGrid* g = parent_grid();
  if (!g || !g->mouse_up(this, button, shift, x, y)) TFilterBar::MouseUp(button, shift, x, y);
}

void TFilterControl::Click() {
  if (TZervaGrid* g = parent_grid()) {
    g->Click();
    return;
  }
  TFilterBar::Click();
}

void TFilterControl::DblClick() {
  if (TZervaGrid* g = parent_grid()) {
    g->DblClick();
    return;
  }
  TFilterBar::DblClick();
}

void TFilterControl::DoContextPopup(TPoint mouse_pos, bool& handled) {
  TZervaGrid* g = parent_grid();
  if (!g || !g->OnContextPopup) {
    TFilterBar::DoContextPopup(mouse_pos, handled);
    return;
  }
  TPoint at = mouse_pos;
  // The position (-1, -1) means the popup came from the keyboard and is passed on unchanged.
  // Others move to grid coordinates: (5, 3) in a title at (100, 40) becomes (105, 43).
  if (at.x != -1 || at.y != -1) at = TPoint{at.x + Left(), at.y + Top()};
  g->DoContextPopup(at, handled);
  if (handled) return;
  // If the grid did not handle it, the base class is called only when this title has a menu that
  // pops up by itself; otherwise the request is reported as handled and ends here.
  handled = !(PopupMenu() && PopupMenu()->AutoPopup());
  if (!handled) TFilterBar::DoContextPopup(mouse_pos, handled);
}

void TFilterControl::WndProc(TMessage& Message) {
  // While designing, a drag message goes straight to Dispatch and skips the filter bar's WndProc.
  if (Message.Msg == CM_DRAG && ComponentState().Contains(csDesigning)) {
    Dispatch(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_PAINT:
      // The clipping has to be in place before the base class paints; a message without a device
      // context is left alone.
      if (NeedsClipping()) clip_to_parent(this, reinterpret_cast<HDC>(Message.WParam));
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: grid_->TakeFocus(); break;
    // A result of 1 lets the title receive mouse input in the form designer.
    case CM_DESIGNHITTEST: Message.Result = 1; return;
    default: break;
  }
  TFilterBar::WndProc(Message);
}

// ---- TDimFilterItem

TDimFilterItem::TDimFilterItem(TGridDim* dim) : TFilterControl(grid_of(dim)), dim_(dim) {
  // grid_of() has already raised for a dim without a grid, so grid() is set here.
  SetPopupMenu(grid()->dim_popup());
}

// After BeforeDestruction both button pointers are null and the deletes do nothing. The dim is
// called last, so it has to outlive its title.
TDimFilterItem::~TDimFilterItem() {
  delete order_button_;
  delete root_button_;
  dim_->forget_control(this);
}

// The buttons go before the owned components, which would leave the
// pointers dangling.
void TDimFilterItem::BeforeDestruction() {
  FreeAndNil(order_button_);
  FreeAndNil(root_button_);
  TFilterControl::BeforeDestruction();
}

TSearchDimOptions& TDimFilterItem::search_options() {
  if (!search_options_) search_options_ = std::make_shared<TSearchDimOptions>(dim_);
  return *search_options_;
}

TSliceDim* TDimFilterItem::slice_dim() const { return dim_->get_parent_item(); }

// For callers that go on to use the result: a dim without a slice dimension is reported through
// bad_parent(), where slice_dim() just returns null.
TSliceDim* TDimFilterItem::safe_slice_dim() const {
  TSliceDim* sdim = slice_dim();
  if (!sdim) TCubeField::bad_parent();
  return sdim;
}

// Brings the button in line with bit 2 of buttons_wanted_, so a mere call may create or delete it.
// The pointer is cleared before the delete runs, so code reached from the button's destructor does
// not find the dying button.
TSpeedButton* TDimFilterItem::order_button() {
  if (!(buttons_wanted_ & 2)) {
    // Its going may free this title: what went ends the title's code here.
    delete std::exchange(order_button_, nullptr);
    TInDestructor::TakeEnding();
  } else if (!order_button_) {
    order_button_ = MakePart<TOrderButton>(this);
  }
  return order_button_;
}

// Same scheme for bit 1; a buttons_wanted_ of 3 asks for both buttons.
TSpeedButton* TDimFilterItem::root_button() {
  if (!(buttons_wanted_ & 1)) {
    // Its going may free this title: what went ends the title's code here.
    delete std::exchange(root_button_, nullptr);
    TInDestructor::TakeEnding();
  } else if (!root_button_) {
    root_button_ = MakePart<TRootButton>(this);
  }
  return root_button_;
}

void TDimFilterItem::UpdateProperties() {
  SetColor(grid()->get_element(veDimTitle)->get_bk_color());
  buttons_wanted_ = 0;
  if (TSliceDim* sdim = slice_dim()) {
    // A bound dimension gets the order button wherever it stands; bit 1 for the root button may be
    // added below.
    buttons_wanted_ = 2;
    TZervaSlice* slice = sdim->GetSafeSite<TSliceDims>();
    const bool free_root = !slice->get_pin_root_axis() && !slice->get_dims()->get_root();
    // Only the first dimension of a vertical or horizontal axis can carry the root button, and
    // only if its axis is the root or the root may still be moved. Position 0 on the root axis
    // gives 3, position 1 gives 2.
    if (sdim->get_position() == 0 && geometric(dim_->get_axis()) &&
        (sdim->get_axis() == slice->get_root_axis() || free_root))
      buttons_wanted_ |= 1;
  }
  // A button's code may free it, and the title's code goes on.
  if (TSpeedButton* b = order_button()) HandleFor(b, [&] { b->SetVisible(Visible()); });
  // On the axis that already is the root the button is shown but disabled, because root_enabled()
  // is false there.
  if (TSpeedButton* b = root_button()) {
    HandleFor(b, [&] {
      b->SetVisible(Visible());
      b->SetEnabled(static_cast<TRootButton*>(b)->root_enabled());
    });
  }
  TFilterControl::UpdateProperties();
}

// A button freed from elsewhere is forgotten here, which keeps order_button(), root_button() and
// the destructor from deleting it a second time. Here c is only compared with the pointers.
void TDimFilterItem::remove_notification(TComponent* c) {
  TFilterControl::remove_notification(c);
  if (c == order_button_) order_button_ = nullptr;
  if (c == root_button_) root_button_ = nullptr;
}

void TDimFilterItem::update_size() {
  TFilterControl::update_size();
  if (!order_button_ && !root_button_) return;
  if (root_button_) {
    // The buttons share the title's parent, see set_parent, so positions are in the parent's
    // coordinates and start from Left(). At Left() 10 with an image 16 wide, the button goes to 26
    // plus FILTER_SPACE.
    int x = Left();
    if (const int w = image_width()) x += w + FILTER_SPACE;
    set_button_xpos(root_button_, x, 1);
  }
  if (order_button_) {
    TOpenFilterButton* open = open_filter_btn();
    // The order button ends where the open button begins, or at the title's right edge when there
    // is none.
    const int right = open ? open->Left() : Left() + Width();
    set_button_xpos(order_button_, right - order_button_->Width(), -1);
  }
}

// The buttons are siblings of the title, not children, and have to follow it to a new parent. The
// members are read directly because order_button() and root_button() could create or delete a
// button here.
void TDimFilterItem::set_parent(TWinControl* p) {
  TFilterControl::set_parent(p);
  if (TSpeedButton* b = order_button_) HandleFor(b, [&] { b->SetParent(p); });
  if (TSpeedButton* b = root_button_) HandleFor(b, [&] { b->SetParent(p); });
}

TDropDownFilterList* TDimFilterItem::create_filter_list() {
  TDropDownFilterList* list = TFilterControl::create_filter_list();
  if (!list) return nullptr;
  const THeld<TDropDownFilterList> made(list);
  HandleFor(list, [&] { list->set_allow_filter(true); });
  // Returned through the hold and not as the raw pointer, since the list may have gone during the
  // call above.
  return made;
}

void TDimFilterItem::get_current_props(TColor& color, TFont* font) const {
  // The dragging look wins over both the active and the inactive one.
  const int element = dragging ? veDimTitleDragging : get_active() ? veDimTitle : veDimTitleInactive;
  take_style(grid()->get_element(element), color, font);
}

void TDimFilterItem::get_filter_props(TColor& color, TFont* font) const {
  take_style(grid()->get_dim_filter(), color, font);
}

bool TDimFilterItem::get_active() const { return dim_->get_axis() != da_outside; }

bool TDimFilterItem::get_allow_filter() const { return grid()->get_dim_filter()->get_allow_filter(); }

AnsiString TDimFilterItem::get_text() const { return dim_ ? dim_->get_display_label() : AnsiString("???"); }

bool TDimFilterItem::get_filtered() const {
  if (!grid()->get_active()) return false;
  TSliceDim* sdim = slice_dim();
  return sdim && sdim->HasFilter();
}

// The space taken off here has to match what get_title_width() adds, or the caption would be cut
// short or run under a button.
void TDimFilterItem::get_text_rect(TRect& r) {
  TFilterControl::get_text_rect(r);
  if (order_button_) r.Right -= order_button_->Width() + FILTER_SPACE;
  if (root_button_) r.Left += root_button_->Width() + FILTER_SPACE;
}

int TDimFilterItem::get_title_width(bool with_text) {
  int w = TFilterControl::get_title_width(with_text);
  if (order_button_) w += order_button_->Width() + FILTER_SPACE;
  if (root_button_) w += root_button_->Width() + FILTER_SPACE;
  return w;
}

bool TDimFilterItem::BeforeOpenFilter() {
  bool allow = true;
  // The grid's handler may free this title: nothing opens then.
  const THeld<TDimFilterItem> self(this);
  if (grid()->OnBeforeOpenFilter) grid()->OnBeforeOpenFilter(grid(), dim_, allow);
  // The hold is tested first because the base call uses members. A veto by the handler also leaves
  // the focus where it was.
  return self && allow && TFilterControl::BeforeOpenFilter();
}

void TDimFilterItem::FillFilter(TDropDownFilterList* list) {
  list->Clear();
  // value_index_ and listed_dim_ tie the list's rows to this fill. CloseFilter relies on both, so
  // they are renewed together.
  value_index_.clear();
  TSliceDim* sdim = safe_slice_dim();
  listed_dim_ = sdim;
  TZervaSlice* slice = sdim->GetSafeSite<TSliceDims>();
  // An inactive slice leaves the list empty.
  if (!slice->get_active()) return;
  slice->GetDimensionsFilter()->Cancel();
  TSliceDimValueSource source(sdim, dim_);
  fill_filter_list(list, source, grid()->get_dim_filter()->get_show_hidden_values(), value_index_);
}

void TDimFilterItem::CloseFilter(TDropDownFilterList* list, int result) {
  // The grid's slice closed or went (or its cube), or the slice dimension
  // the list shows went, while the list was open: nothing to apply.
  if (result == 1) {
    const TZervaSlice* slice = grid()->get_view() ? grid()->get_view()->get_slice() : nullptr;
    // The order of the tests matters: safe_slice_dim() raises when the dimension has no slice
    // dimension, so it is reached only after the cheaper checks. Result 2 closes the list without
    // applying anything.
    if (listed_dim_.went() || !slice || !safe_slice_dim()->GetSafeSite<TSliceDims>()->get_active()) result = 2;
  }
  if (result == 1) {
    // Code the filter calls may free the grid, and this title with it, or
    // the list.
    const THeld<TDimFilterItem> self(this);
    const THeld<TDropDownFilterList> listed(list);
    try {
      TSliceDimValueSource source(safe_slice_dim(), dim_);
      apply_filter_list(list, source, value_index_);
    } catch (...) {
      // A failure while applying still closes the list, if list and title are there, before the
      // error travels on.
      if (self && listed) TFilterControl::CloseFilter(list, result);
      throw;
    }
    if (!self || !listed) return;
  }
  TFilterControl::CloseFilter(list, result);
}

bool TDimFilterItem::NeedsClipping() const { return dim_->get_axis() != da_outside; }

void TDimFilterItem::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (grid()->mouse_down(this, button, shift, x, y)) return;
  // csClicked marks a press that may still turn out to be a click; DoEndDrag settles it.
  if (grid()->do_dimtitle_mousedown(dim_, button, shift, x, y))
    SetControlState(ControlState() << csClicked);
}

void TDimFilterItem::Click() { grid()->do_dimtitle_click(dim_, false); }

void TDimFilterItem::DblClick() { grid()->do_dimtitle_click(dim_, true); }

void TDimFilterItem::DoStartDrag(TDragObject*& drag_object) { grid()->start_permutate(this, drag_object); }

void TDimFilterItem::DragOver(TObject* source, int x, int y, TDragState, bool& accept) {
  // Once a drag has passed over this title, letting go no longer counts as a click on it.
  SetControlState(ControlState() >> csClicked);
  accept = grid()->can_permutate(this, source, x, y);
}

void TDimFilterItem::DragDrop(TObject* source, int x, int y) { grid()->make_permutation(this, source, x, y); }

void TDimFilterItem::DoEndDrag(TObject*, int, int) {
  grid()->end_permutate(this);
  if (ControlState().Contains(csClicked)) {
    // The flag is cleared before Click(), which runs the grid's handlers, so one press gives one
    // click.
    SetControlState(ControlState() >> csClicked);
    Click();
  }
}

// ---- TFactsListControl

TFactsListControl::TFactsListControl(TZervaGrid* grid) : TFilterControl(grid) {
  images().load("ZFILTER_FACT_BMP", 1, true);
}

// Counts the facts the drop-down list is about: all bound ones if inactive facts are listed, else
// those with no() of 0 or more. Numbers 0, 1, -1, 2 give 3. The counts are synchronised before
// anything is read.
int TFactsListControl::listed_count() const {
  TGridFacts* facts = grid()->get_view()->get_facts();
  facts->sync_counts();
  if (grid()->get_facts_list_settings()->get_list_inactive_facts()) return facts->bound_count();
  int n = 0;
  for (int i = 0; i < facts->Count(); ++i)
    if (facts->Items(i)->no() >= 0) ++n;
  return n;
}

void TFactsListControl::get_current_props(TColor& color, TFont* font) const {
  take_style(grid()->get_facts_list_settings(), color, font);
}

void TFactsListControl::get_filter_props(TColor& color, TFont* font) const {
  take_style(grid()->get_dim_filter(), color, font);
}

bool TFactsListControl::get_allow_filter() const { return grid()->get_facts_list_settings()->get_allow_filter(); }

AnsiString TFactsListControl::get_text() const { return grid()->get_facts_list_settings()->get_caption(); }

bool TFactsListControl::get_show_bitmap() const { return grid()->get_facts_list_settings()->get_show_bitmap(); }

bool TFactsListControl::get_filtered() const {
  if (!grid()->get_active()) return false;
  // Any difference counts as filtered: 3 listed facts with 2 visible give true.
  return grid()->get_view()->get_facts()->visible_count() != listed_count();
}

bool TFactsListControl::BeforeOpenFilter() {
  bool allow = true;
  // The grid's handler may free this list: nothing opens then.
  const THeld<TFactsListControl> self(this);
  if (grid()->OnBeforeOpenFacts) grid()->OnBeforeOpenFacts(grid(), allow);
  return self && allow && TFilterControl::BeforeOpenFilter();
}

void TFactsListControl::FillFilter(TDropDownFilterList* list) {
  list->Clear();
  listed_facts_.clear();
  TGridView* view = grid()->get_view();
  // While the view is inactive the facts are listed whatever their no() is.
  const bool show_all = !view->get_active() || grid()->get_facts_list_settings()->get_list_inactive_facts();
  TGridFacts* facts = view->get_facts();
  for (int i = 0; i < facts->Count(); ++i) {
    TGridFact* fact = facts->Items(i);
    if (!fact->get_parent_item() || (!show_all && fact->no() < 0)) continue;
    // Grows in step with the list's rows, so row i stands for listed_facts_[i]; CloseFilter pairs
    // them by that index. A fact skipped above must be missing from both.
    listed_facts_.emplace_back(fact);
    list->InsertValue(list->ValueCount(), fact->get_display_label(),
                      fact->get_visible() ? fs_Visible : fs_FilteredOut);
  }
  order_changed_ = false;
}

void TFactsListControl::CloseFilter(TDropDownFilterList* list, int result) {
  if (result == 1) {
    // Code the facts call may free the grid, and this list with it, the
    // drop-down list or its values, the grid's view or any of the facts; a
    // fact that went (also while the list was open) is passed over. The
    // checks are read as OK found them, before any of that code runs.
    const THeld<TFactsListControl> self(this);
    const THeld<TDropDownFilterList> listed(list);
    try {
      // The smaller count keeps both index ranges valid if rows and facts no longer match in
      // number.
      const int count = std::min(list->ValueCount(), static_cast<int>(listed_facts_.size()));
      std::vector<bool> checks(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) checks[static_cast<size_t>(i)] = list->Checked(i);
      const THeld<TGridView> view(grid()->get_view());
      // Brackets the loop's changes as one update. It ends with the try block, so whatever its end
      // sets off has run before self and listed are tested below.
      TOLAPFields::Updating bracket(view->get_facts());
      // The position among the listed facts still there.
      int at = 0;
      for (int i = 0; i < count && self; ++i) {
        const THeld<TViewFact>& fact = listed_facts_[static_cast<size_t>(i)];
        if (!fact) continue;
        const bool checked = checks[static_cast<size_t>(i)];
        // A checked fact has its cube fact activated before it is shown. That call may free the
        // fact, which is why it is tested again afterwards.
        if (checked && view && view->get_active()) {
          if (TCubeFact* cube_fact = fact->get_parent_item()) cube_fact->activate();
        }
        if (fact) fact->set_visible(checked);
        // Indexes are touched only after a MoveItem. If A, B and C were listed and B went, C gets
        // index 1, not 2.
        if (fact && self && order_changed_) fact->SetIndex(at);
        ++at;
      }
    } catch (...) {
      if (self && listed) TFilterControl::CloseFilter(list, result);
      throw;
    }
    if (!self || !listed) return;
  }
  TFilterControl::CloseFilter(list, result);
}

// Only the recorded order changes here; the facts themselves move when CloseFilter applies it.
// Positions out of range, or equal, are ignored.
void TFactsListControl::MoveItem(TDropDownFilterList*, int from, int to) {
  const int n = static_cast<int>(listed_facts_.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  THeld<TViewFact> fact = std::move(listed_facts_[static_cast<size_t>(from)]);
  listed_facts_.erase(listed_facts_.begin() + from);
  // After the erase, to is the final position: moving 0 to 2 in A B C D gives B C D, then B C A D.
  // The last index n - 1 is then the end, which insert accepts.
  listed_facts_.insert(listed_facts_.begin() + to, std::move(fact));
  order_changed_ = true;
}

// ---- buttons

void TDimOpenFilterButton::WndProc(TMessage& Message) {
  auto* item = dynamic_cast<TFilterControl*>(bar());
  if (item && item->Parent()) {
    switch (Message.Msg) {
      case WM_PAINT:
        if (item->NeedsClipping()) clip_to_parent(this, reinterpret_cast<HDC>(Message.WParam));
        break;
      case WM_MOUSEMOVE: {
        TRect allowed;
        TRect client;
        // Moves over the part the parent hides are swallowed, so that part of the button does not
        // react to the mouse.
        if (item->NeedsClipping() && allowed_client_rect(this, allowed, client) &&
            !allowed.Contains(PointFromLParam(Message.LParam)))
          return;
        break;
      }
      case WM_LBUTTONDOWN: {
        // A press on a button is also passed to its title, except when the open button is pressed
        // while its list is showing. The order and root buttons pass it on in either case.
        const bool opens_open_list = !dynamic_cast<TDimFilterBarButton*>(this) && item->filter_list() &&
                                     item->filter_list()->Visible();
        if (!opens_open_list) {
          // The point goes by way of the screen, from the button's coordinates to the title's.
          const TPoint p = item->ScreenToClient(ClientToScreen(PointFromLParam(Message.LParam)));
          item->Perform(WM_LBUTTONDOWN, Message.WParam, MAKELPARAM(p.x, p.y));
        }
        break;
      }
      default: break;
    }
  }
  TOpenFilterButton::WndProc(Message);
}

TDimFilterBarButton::TDimFilterBarButton(TDimFilterItem* owner) : TDimOpenFilterButton(owner) {
  Font()->SetName("Symbol");
  Font()->SetSize(8);
}

TDimFilterItem* TDimFilterBarButton::item() const { return static_cast<TDimFilterItem*>(bar()); }

void TDimFilterBarButton::SetBounds(int left, int top, int width, int height) {
  TDimOpenFilterButton::SetBounds(left, top, width, height);
  // Height() is read after the base call has set the bounds; a button 20 high gets a font height
  // of 16.
  Font()->SetHeight(Height() - 4);
}

TOrderButton::TOrderButton(TDimFilterItem* owner) : TDimFilterBarButton(owner) {
  Font()->SetStyle(TFontStyles{fsBold});
}

void TOrderButton::DoClick() {
  TGridDim* dim = item()->dim();
  dim->set_descending(!dim->get_descending());
}

void TOrderButton::DrawGlyph(TRect r) {
  r = OffsetRect(r, 0, 1);
  TGridDim* dim = item()->dim();
  // A dim without a parent item shows the same glyph as a descending one.
  const char glyph = dim->get_parent_item() && !dim->get_descending() ? '\xAF' : '\xAD';
  draw_text(Canvas(), &glyph, 1, FDT_CENTER, r);
}

// True only where a click would change something: the axis is not yet the root, and the slice
// neither pins its root axis nor has get_root() set on its dimensions.
bool TRootButton::root_enabled() const {
  TSliceDim* sdim = item()->dim()->get_parent_item();
  if (!sdim) return false;
  TZervaSlice* slice = sdim->GetSafeSite<TSliceDims>();
  return sdim->get_axis() != slice->get_root_axis() && !slice->get_pin_root_axis() && !slice->get_dims()->get_root();
}

void TRootButton::DoClick() {
  if (TSliceDim* sdim = item()->dim()->get_parent_item()) sdim->GetSafeSite<TSliceDims>()->set_root_axis(sdim->get_axis());
}

void TRootButton::DrawGlyph(TRect r) {
  r = OffsetRect(r, -1, 1);
  TSliceDim* sdim = item()->dim()->get_parent_item();
  // The shadow colour marks an axis that is not the root. It has to be set before the drawing
  // below.
  if (sdim && sdim->get_axis() != sdim->GetSafeSite<TSliceDims>()->get_root_axis()) Canvas()->Font()->SetColor(clBtnShadow);
  // Copied before the first draw, so both glyphs start from the same rectangle even if drawing
  // alters r.
  TRect second = r;
  draw_text(Canvas(), "\xD6 ", 2, FDT_CENTER, r);
  draw_text(Canvas(), "\x60 ", 2, FDT_CENTER, second);
}
