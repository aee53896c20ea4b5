/*
 * Builds the pivot grid's parts, gives out its settings and turns notices from its view and the
 * built-in stylesheet into layout work. A notice enters at on_change; take_change filters it,
 * passes it to the grid's own listeners and then either keeps its bits in pending_change_ while an
 * update is open or picks a refresh path by them. UpdateAppearance, the widest path, ends in
 * UpdateFieldAppearance, which redoes widths and frames. Code called on the way may free the view
 * or the grid, so the steps after such a call depend on the going flags. Each begin_update needs
 * its end_update, or layout stays put off.
 */
#include "components/grid/pivot_grid/zerva_grid.h"

#include <algorithm>
#include <string>

#include "components/cube/zerva_cube.h"
#include "components/foundation/message_catalogue.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/zerva_component.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/foundation/symbol_bitmap.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/filter/filter_images.h"
#include "components/grid/pivot_grid/grid_draw_cells_cache.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "components/grid/pivot_grid/grid_old_properties.h"
#include "components/views/builtin_styles.h"
#include "components/views/chain_bracket.h"
#include "platform/classes/reader.h"
#include "platform/controls/menus.h"
#include "platform/controls/rich_edit.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/color_ident.h"

// The numbers of the IndexedProperty entries are the indexes get_element and set_element take, so
// they must stay in step with that switch. ViewSettings reads the same view as View but is not
// stored, so the view is not written twice.
ZERVA_PUBLISHED(
    TZervaGrid, Property("Active", &TZervaGrid::get_active, &TZervaGrid::set_active).Default(false),
    Property("View", &TZervaGrid::get_view, &TZervaGrid::set_view).Stored(&TZervaGrid::store_view),
    Property("BorderStyle", &TZervaGrid::get_border_style, &TZervaGrid::set_border_style).Default(zbsSingle),
    Property("AllowDimOutside", &TZervaGrid::get_dim_outside, &TZervaGrid::set_dim_outside).Default(true),
    Property("AllowExpand", &TZervaGrid::get_can_expand, &TZervaGrid::set_can_expand).Default(true),
    Property("AllowPivot", &TZervaGrid::get_can_pivot, &TZervaGrid::set_can_pivot).Default(true),
    Property("TotalsString", &TZervaGrid::get_user_total_str, &TZervaGrid::set_user_total_str),
    Property("Footer", &TZervaGrid::get_footer, &TZervaGrid::set_footer),
    Property("Header", &TZervaGrid::get_header, &TZervaGrid::set_header),
    Property("TitleSettings", &TZervaGrid::get_title_settings, &TZervaGrid::set_title_settings),
    Property("DimFilter", &TZervaGrid::get_dim_filter, &TZervaGrid::set_dim_filter),
    Property("FactsHeading", &TZervaGrid::get_facts_heading, &TZervaGrid::set_facts_heading),
    Property("FactsList", &TZervaGrid::get_facts_list_settings, &TZervaGrid::set_facts_list_settings),
    IndexedProperty("DimValueStyle", 0, &TZervaGrid::get_element, &TZervaGrid::set_element),
    IndexedProperty("DimTitleStyle", 1, &TZervaGrid::get_element, &TZervaGrid::set_element),
    IndexedProperty("DimTitleInactiveStyle", 2, &TZervaGrid::get_element, &TZervaGrid::set_element),
    IndexedProperty("DimTitleDraggingStyle", 3, &TZervaGrid::get_element, &TZervaGrid::set_element),
    Property("OutsideBarBkColor", &TZervaGrid::get_outside_bar_bk_color, &TZervaGrid::set_outside_bar_bk_color)
        .Type(TColorTypeInfo())
        .Default(clBtnFace),
    Property("UnusedDataAreaColor", &TZervaGrid::get_unused_data_area_color,
             &TZervaGrid::set_unused_data_area_color)
        .Type(TColorTypeInfo())
        .Default(clWindow),
    Property("ViewSettings", &TZervaGrid::get_view).Stored(false),
    Property("OnFactCellEnter", &TZervaGrid::OnFactCellEnter),
    Property("OnMoveDimension", &TZervaGrid::OnMoveDimension),
    Property("OnLayoutChanged", &TZervaGrid::OnLayoutChanged),
    Property("OnDimTitleClick", &TZervaGrid::OnDimTitleClick),
    Property("OnDimTitleDblClick", &TZervaGrid::OnDimTitleDblClick),
    Property("OnDimValueClick", &TZervaGrid::OnDimValueClick),
    Property("OnDimValueDblClick", &TZervaGrid::OnDimValueDblClick),
    Property("OnFactHeadingClick", &TZervaGrid::OnFactHeadingClick),
    Property("OnFactHeadingDblClick", &TZervaGrid::OnFactHeadingDblClick),
    Property("OnFactCellClick", &TZervaGrid::OnFactCellClick),
    Property("OnFactCellDblClick", &TZervaGrid::OnFactCellDblClick),
    Property("OnBeforeOpenFilter", &TZervaGrid::OnBeforeOpenFilter),
    Property("OnBeforeOpenFacts", &TZervaGrid::OnBeforeOpenFacts),
    Property("OnBeforeOpenSearchForm", &TZervaGrid::OnBeforeOpenSearchForm),
    Property("OnActionWait", &TZervaGrid::get_action_wait, &TZervaGrid::set_action_wait))

namespace {

notify_chain_t& builtin_chain() { return TZervaBuiltinStyles::Self()->stylesheet()->chain(); }

}  // namespace

TZervaGrid::TZervaGrid(TComponent* owner)
    : TWRefControl(owner),
      listener_(notify_listener_t::TChangeEvent(this, &TZervaGrid::on_change),
                notify_client_t::TDestroyEvent(this, &TZervaGrid::on_destroy)),
      chain_(this),
      glyphs_(filter_images::COLLAPSE_BMP, 2, true) {
  data_area_ = new TOLAPDataGrid(this);
  data_area_->SetVisible(false);
  cache_ = std::make_unique<TGridDrawCellsCache>(this);
  dim_popup_ = new TPopupMenu(this);
  footer_ = std::make_unique<TFooterSettings>(this);
  header_ = std::make_unique<THeaderSettings>(this);
  title_ = std::make_unique<TTitleSettings>(this);
  dim_filter_ = std::make_unique<TDimFilterSettings>(this);
  facts_heading_ = std::make_unique<TFactsHeadingSettings>(this);
  facts_list_settings_ = std::make_unique<TFactsListSettings>(this);
  marlett_canvas_ = std::make_unique<TCanvas>();
  draw_canvas_ = std::make_unique<TCanvas>();
  horz_bar_ = new TKVScrollBar(this);
  vert_bar_ = new TKVScrollBar(this);
  frames_.invalidate();
  facts_list_ = new TFactsListControl(this);
  axes_[0] = std::make_unique<TVerticalGridAxis>(this);
  axes_[1] = std::make_unique<THorizontalGridAxis>(this);
  // Added once the cache, the settings and the axes exist, since handling a change reaches into
  // them.
  builtin_chain().add(listener_);
  // Called for its effect: it makes the view and adds the listener to the view's chain.
  get_view();
  marlett_canvas_->Font()->SetName("Marlett");
  marlett_canvas_->Font()->SetSize(10);
  SetHeight(250);
  SetWidth(450);
  data_area_->SetParent(this);
  InitScroll(horz_bar_, sbHorizontal);
  InitScroll(vert_bar_, sbVertical);
  UpdateLayout(true);
}

// The view goes first, while the grid still has its full type: its title
// items and the listener refer to the grid.
void TZervaGrid::BeforeDestruction() {
  // The destructor calls this method again after Free() has already run it; the flag makes the
  // second call do nothing.
  if (before_destruction_done_) return;
  before_destruction_done_ = true;
  // Not lowered again, so that a change heard during the teardown can start no layout.
  ++update_count_;
  if (TZervaBuiltinStyles* styles = TZervaBuiltinStyles::Existing()) styles->stylesheet()->chain().remove(listener_);
  if (view_) {
    TGridView* view = view_;
    view_ = nullptr;
    view->chain().remove(listener_);
    view->Free();
  }
  TWRefControl::BeforeDestruction();
}

void TZervaGrid::RestsOn(TRestsOn& rests) const {
  rests.serve(this);
  if (!view_) return;
  RestsOnComponent(rests, static_cast<const TZervaView*>(view_), ERR_V_INACTIVE);
  const TZervaSlice* slice = view_->get_slice();
  RestsOnComponent(rests, slice, ERR_S_INACTIVE);
  if (slice) RestsOnComponent(rests, slice->get_cube(), ERR_C_INACTIVE);
}

// A grid deleted without Free() goes the same way while its members are
// still alive: its children and its view call back into it.
TZervaGrid::~TZervaGrid() { BeforeDestruction(); }

// ---- the view

TGridView* TZervaGrid::get_view() const {
  // Made on demand even from const accessors: get_active or get_action_wait alone can bring a view
  // into being. Code that must not do so, such as loading_anything, reads view_ itself.
  if (!view_) {
    auto* self = const_cast<TZervaGrid*>(this);
    // What the grid rests on changes.
    TCallOutCheckpoint::NoteChange();
    self->view_ = new TGridView(self);
    view_->chain().add(self->listener_);
  }
  return view_;
}

void TZervaGrid::set_view(TGridView* value) {
  if (value) throw EOLAPValueError(ERR_G_INT_VIEW);
  if (view_) {
    TGridView* view = view_;
    // Cleared and unhooked before Free, so that nothing the dying view reports is taken for a
    // change of the grid's current view.
    view_ = nullptr;
    view->chain().remove(listener_);
    view->Free();
  }
  // The value sets all of the low 28 bits, so it meets the widest refresh test in take_change.
  // With a window, take_change also calls get_view and so makes the fresh view here; without one,
  // the next get_view call does.
  on_change(this, 0x0FFFFFFF);
}

// The view went otherwise than by set_view (freed or deleted, by the
// application or by code the library called): the grid shows a fresh one,
// as after set_view(nullptr), not the cells it kept of the one that went.
void TZervaGrid::forget_view(TGridView* view) {
  // set_view and BeforeDestruction clear view_ before they free the view, so for a view they free
  // this returns at once.
  if (view_ != view) return;
  view_ = nullptr;
  view->chain().remove(listener_);
  if (!before_destruction_done_ && !ComponentState().Contains(csDestroying)) on_change(this, 0x0FFFFFFF);
}

void TZervaGrid::view_deactivated() {
  // UpdateAppearance sets the data area's visibility from the view's active state. An area still
  // visible therefore means the deactivation has not been taken yet, and one already hidden means
  // there is nothing left to do.
  if (view_ && !view_->get_active() && data_area_->Visible()) on_change(view_, 0x0FFFFFFF);
}

void TZervaGrid::view_activated() {
  if (view_ && view_->get_active() && !data_area_->Visible()) on_change(view_, 0x0FFFFFFF);
}

void TZervaGrid::on_destroy(TObject*) {}

bool TZervaGrid::store_view() const { return true; }

bool TZervaGrid::get_active() const { return get_view()->get_active(); }

void TZervaGrid::set_active(bool value) { get_view()->set_active(value); }

TActionWaitEvent TZervaGrid::get_action_wait() const { return get_view()->OnActionWait; }

void TZervaGrid::set_action_wait(const TActionWaitEvent& value) { get_view()->OnActionWait = value; }

// ---- settings

void TZervaGrid::set_border_style(TZBorderStyle value) {
  if (value == border_style_) return;
  border_style_ = value;
  // An existing window is made again to take the new border; without one the value just waits in
  // the field.
  if (HandleAllocated()) RecreateWnd();
}

void TZervaGrid::set_can_expand(bool value) { allow_expand_ = value; }

void TZervaGrid::set_dim_outside(bool value) {
  if (value == allow_dim_outside_) return;
  allow_dim_outside_ = value;
  // Sent by the grid itself, 0x100 misses the UpdateAppearance test in take_change and meets the
  // 0x900 one, so widths and frames are redone but the draw-cell cache is not cleared.
  visual_settings_changed(0x100);
}

void TZervaGrid::set_can_pivot(bool value) {
  if (value == allow_pivot_) return;
  allow_pivot_ = value;
  visual_settings_changed(0x100);
}

void TZervaGrid::set_outside_bar_bk_color(TColor value) {
  if (value == outside_bar_bk_color_) return;
  outside_bar_bk_color_ = value;
  visual_settings_changed(0x100);
}

// The data area holds this colour; the grid keeps no copy that could differ from it.
TColor TZervaGrid::get_unused_data_area_color() const { return data_area_->Color(); }

void TZervaGrid::set_unused_data_area_color(TColor value) {
  data_area_->SetColor(value);
  visual_settings_changed(0x100);
}

void TZervaGrid::set_user_total_str(const AnsiString& text) {
  totals_string_ = text;
  if (ComponentState().Contains(csLoading)) return;
  // Empties the cached text, which GetTotalsString fills again at its next call.
  totals_text_ = AnsiString();
  Invalidate();
}

const AnsiString& TZervaGrid::GetTotalsString() const {
  // Filled on first use and then kept, so a localized text stays as it was first read until
  // set_user_total_str empties it.
  if (totals_text_.IsEmpty())
    totals_text_ = totals_string_.IsEmpty() ? Zervacube::LocalizeTextMessage(TXT_G_DIM_TOTAL) : totals_string_;
  return totals_text_;
}

// These setters copy into the grid's own objects: the argument stays the caller's, and pointers
// the getters gave out before remain valid.
void TZervaGrid::set_footer(TFooterSettings* value) { footer_->Assign(value); }
void TZervaGrid::set_header(THeaderSettings* value) { header_->Assign(value); }
void TZervaGrid::set_title_settings(TTitleSettings* value) { title_->Assign(value); }
void TZervaGrid::set_dim_filter(TDimFilterSettings* value) { dim_filter_->Assign(value); }
void TZervaGrid::set_facts_heading(TFactsHeadingSettings* value) { facts_heading_->Assign(value); }
void TZervaGrid::set_facts_list_settings(TFactsListSettings* value) { facts_list_settings_->Assign(value); }

TGridElementStyle* TZervaGrid::get_element(int index) const {
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
      // The index is both the slot in elements_ and, by the cast, the TGridVisualElement of the
      // new style, so the enumeration's first four values must keep this order.
      if (!elements_[index])
        elements_[index] = std::make_unique<TGridElementStyle>(static_cast<TGridVisualElement>(index),
                                                               const_cast<TZervaGrid*>(this));
      return elements_[index].get();
    case 4: return dim_filter_.get();
    case 5: return facts_heading_.get();
    case 6: return facts_list_settings_.get();
    case 7: return title_.get();
    case 8: return header_.get();
    case 9: return footer_.get();
    default: break;
  }
  RaiseInvalidArgument("get_element", "index", std::to_string(index).c_str());
}

void TZervaGrid::set_element(int index, TGridElementStyle* style) { get_element(index)->Assign(style); }

TComponentState TZervaGrid::effective_state() const { return ComponentState() + object_state_; }

// ---- parts

TGridAxis* TZervaGrid::get_axis(TDimAxis axis) const {
  if (axis == da_vertical) return axes_[0].get();
  if (axis == da_horizontal) return axes_[1].get();
  RaiseNonGeometricalAxis(axis);
}

TCustomRichEdit* TZervaGrid::richedit(int width) {
  if (!richedit_) {
    richedit_ = new TRichEdit(this);
    richedit_->SetVisible(false);
    richedit_->SetBorderStyle(bsNone);
    richedit_->SetHeight(5);
    richedit_->SetWordWrap(false);
    richedit_->SetParent(this);
    richedit_->Perform(EM_SETWORDWRAPMODE, 0, 0);
    // A limit of 0 turns undo off, which a control used just for measuring and drawing does not
    // need.
    richedit_->Perform(EM_SETUNDOLIMIT, 0, 0);
  }
  // Set at each call, because header and footer share the control and may differ in width. A frame
  // of width 0 or less still gives a width of 1.
  richedit_->SetWidth(std::max(width, 1));
  return richedit_;
}

int TZervaGrid::header_footer_height(TFooterSettings* settings, int width) {
  return settings->GetHeight(richedit(width)->Handle());
}

void TZervaGrid::draw_header_footer(TFooterSettings* settings, TCanvas* canvas, const TRect& rect) {
  settings->Draw(richedit(rect.Width())->Handle(), canvas, rect);
}

// ---- cells and facts

TGridCell TZervaGrid::get_current_cell() {
  if (get_active()) return TGridCell(this, data_area_->Col(), data_area_->Row());
  return TGridCell(this, -1, -1);
}

void TZervaGrid::set_current_cell(const TGridCell& cell) {
  // On an inactive view, or for a cell without a grid or with invalid coordinates, the current
  // cell stays where it is and no error is raised.
  if (get_active() && cell.get_grid() && cell.IsValidCoordinates())
    data_area_->MoveColRow(cell.column(), cell.row(), true, true);
}

int TZervaGrid::get_visible_col_count() const { return data_area_->VisibleColCount(); }

int TZervaGrid::get_visible_row_count() const { return data_area_->VisibleRowCount(); }

int TZervaGrid::get_line_width() const { return data_area_->GridLineWidth(); }

TGridFact* TZervaGrid::GetFactAtNdx(int column) const {
  TGridFacts* facts = get_view()->get_facts();
  const int count = facts->visible_count();
  if (count == 0) return nullptr;
  // With 3 visible facts, column 7 gives 7 % 3 = 1. Column -1 gives -1, as the remainder keeps the
  // sign in C++, and adding 3 makes it 2, the last fact.
  int i = column % count;
  if (i < 0) i += count;
  return static_cast<TGridFact*>(facts->get_visible_item(i));
}

void TZervaGrid::SortByFact(TDimAxis axis, int col, int row) {
  TGridCell cell(this, col, row);
  // For the vertical axis the grid column is first turned into the view's column; for another axis
  // the row is used as it stands.
  const int index = axis != da_vertical ? row : cell.get_view_col();
  get_view()->SortByFact(cell.get_fact(), axis, static_cast<unsigned>(index));
}

// Here 0 means horizontal and any other number vertical, the reverse of the order in axes_, where
// slot 0 is the vertical axis.
int TZervaGrid::get_axis_length(int axis) { return get_axis(axis == 0 ? da_horizontal : da_vertical)->get_length(); }

// ---- change handling

bool TZervaGrid::loading_anything() const {
  if (ComponentState().Contains(csLoading)) return true;
  if (!view_) return false;
  if (IsComponentLoading(view_) || IsComponentLoading(view_->Owner())) return true;
  TZervaSlice* slice = view_->get_slice();
  // A view without a slice does not count as loading: its changes are handled, and
  // UpdateAppearance leaves out the part that needs a slice.
  return slice && !slice->is_loaded();
}

void TZervaGrid::on_change(TObject* sender, unsigned flags) {
  // Counted before any test, so that change_stamp moves even for a change take_change drops.
  ++changes_heard_;
  // Listeners of the grid's chain may free the grid: the handling then stops.
  HandleFor(this, [&] {
    take_change(sender, flags);
    // What the closing of its bracket freed ends the handling here.
    TInDestructor::TakeEnding();
  });
}

uint64_t TZervaGrid::change_stamp() const {
  // Changes heard fill the upper 32 bits and the view chain's own count the lower: 3 heard and 5
  // raised give 0x0000000300000005. Without a view the lower half is 0.
  return uint64_t{changes_heard_} << 32 | (view_ ? view_->chain().raised() : 0u);
}

void TZervaGrid::take_change(TObject* sender, unsigned flags) {
  // Such a change is dropped, not added to pending_change_.
  if (!HandleAllocated() || loading_anything()) return;
  TGridView* view = get_view();
  const bool known_sender = sender == view || sender == this ||
                            (TZervaBuiltinStyles::Existing() && sender == TZervaBuiltinStyles::Existing()->stylesheet());
  // A notice sent by anything but the current view, the grid or the built-in stylesheet ends here,
  // before the grid's listeners hear of it.
  if (!known_sender) return;
  // Compared as a whole, not as a bit: 0x0FFFFFFF contains 0x20000 too and has to go the ordinary
  // way. do_on_loaded notifies the chain itself, hence the return before the bracket.
  if (flags == 0x20000) {
    do_on_loaded();
    return;
  }
  ChainBracket bracket(chain_);
  // The grid's listeners may free the view: the grid then shows a fresh one
  // (forget_view), and this change is of no view any more.
  const TGoingFlag view_flag(view);
  // Comes before the test for an open update, so that listeners are told of a change even when its
  // layout work is put off.
  chain_.notify(flags);
  if (view_flag.going()) return;
  // When bit 0x01 or 0x80 arrives and no visible fact is left, an active view is switched off.
  if ((flags & 0x81) && view->get_active() && view->get_facts()->visible_count() == 0) {
    view->set_active(false);
    if (view_flag.going()) return;
    // The view reports its deactivation on the chain that is telling the
    // grid of this change, which delivers nothing meanwhile: it is taken here.
    flags = 0x0FFFFFFF;
  }
  if (update_count_ > 0 || view_chain_updating()) {
    // Bits are joined, not queued: 0x100 and then 0x2000 wait as 0x2100, and the next change
    // handled outside an update takes both.
    pending_change_ |= flags;
    return;
  }
  flags |= pending_change_;
  pending_change_ = 0;
  // With layout work still owed, just 0x2000 and 0x4000 survive. The change can then reach only
  // the last branch, which hands pending_layout_ to LayoutChanged.
  if (pending_layout_) flags &= 0x6000;
  // Tests 0x10000 and 0x400 together. On an active view either one estimates the fact widths anew,
  // and 0x10000 also updates the cache. On an inactive view 0x400 alone does nothing here, while
  // 0x10000 resets the estimates and clears the cache.
  if (flags & 0x10400) {
    if (view->get_active()) {
      view->get_facts()->InitEstimatedWidth();
      if (flags & 0x10000) cache_->update();
    } else if (flags & 0x10000) {
      view->get_facts()->ResetEstimatedWidth(0);
      cache_->clear();
    }
  }
  // Any change of the facts shown (one added, removed, moved, shown or
  // hidden, a cube fact gone) changes the data area's columns.
  if ((flags & 0x409) || ((flags & 0x100) && sender != this)) {
    UpdateAppearance();
  } else if (flags & 0x900) {
    UpdateFieldAppearance();
  } else {
    // Needed just on this branch: both wider paths run update_dim_caption through
    // UpdateFieldAppearance.
    if (flags & 0x1000) update_dim_caption();
    if (flags & 0x6000) {
      cache_->clear();
      cache_->update();
      UpdateDimProp();
      update_field_widths();
      // 0x34 repaints the outside bar with the horizontal title row, the horizontal header and the
      // data area. Bit 0x4000 adds 0x0A, the vertical titles and the vertical strip, which makes
      // 0x3E; layout bits still owed are joined in.
      LayoutChanged(0x34 | ((flags & 0x4000) ? 0x0A : 0) | pending_layout_);
    }
  }
}

void TZervaGrid::visual_settings_changed(unsigned flags) {
  if (loading_anything()) return;
  // At design time every setting change is raised to all bits, so it takes the full
  // UpdateAppearance path.
  on_change(this, ComponentState().Contains(csDesigning) ? 0x0FFFFFFF : flags);
}

void TZervaGrid::element_changed(TObject* sender, unsigned flags) {
  if (!dynamic_cast<TGridElementStyle*>(sender)) return;
  Invalidate();
  // 0x200 meets none of the refresh masks in take_change, so by itself a change of the dragging
  // style is passed to listeners and repainted by the Invalidate above, without a new layout.
  // While that style has not been made its slot is null, which cannot equal a sender that passed
  // the cast.
  visual_settings_changed(sender == elements_[veDimTitleDragging].get() ? 0x200 : flags);
}

void TZervaGrid::end_update() {
  // A call without a matching begin_update is ignored rather than taking the count below 0.
  if (update_count_ == 0) return;
  if (--update_count_ > 0) return;
  if (pending_change_) {
    // Taken out before the replay. If the view's chain is still inside a bracket, take_change puts
    // the bits back and they go on waiting.
    const unsigned pending = pending_change_;
    pending_change_ = 0;
    on_change(this, pending);
  } else {
    // No change waited, but LayoutChanged collects what is asked of it during an update, and that
    // is carried out now.
    LayoutChanged(pending_layout_);
  }
}

void TZervaGrid::UpdateAppearance() {
  if (!HandleAllocated() || loading_anything()) return;
  TGridView* view = get_view();
  const TGoingFlag self(this);
  DisableAlign();
  try {
    TZervaSlice* slice = view->get_slice();
    if (slice && slice->get_cube()) {
      // The menu is filled once, the first time a slice with a cube is there.
      if (dim_popup_->Items()->Count() == 0) InitDimPopup();
      const bool active = view->get_active();
      if (!active) {
        data_area_->SetVisible(false);
        // Scrolls back to the first cell that is not fixed, so the area does not keep its old
        // position for the next activation.
        data_area_->MoveTopLeft(data_area_->FixedCols(), data_area_->FixedRows());
      }
      UpdateDimProp();
      data_area_->SetVisible(active);
      cache_->clear();
      // The cells show other values now (a member collapsed, a filter).
      data_area_->Invalidate();
    }
  } catch (...) {
    // The failing code may have freed the grid, and then nothing of it may be touched. Otherwise
    // alignment must be enabled again on this way out too, or it would stay off.
    if (!self.going()) EnableAlign();
    throw;
  }
  EnableAlign();
  // Also reached without a slice or a cube, so that the frames are laid out for an empty grid as
  // well.
  UpdateFieldAppearance();
}

void TZervaGrid::UpdateFieldAppearance() {
  // The order matters: the frames are marked invalid first, and UpdateLayout comes last so that it
  // works with the new captions and widths.
  invalidate_frames();
  update_dim_caption();
  update_field_widths();
  UpdateLayout(true);
}

void TZervaGrid::do_on_loaded() {
  // Reached from Loaded and from a 0x20000 notice. As long as the grid, its view, the view's owner
  // or the slice is loading, it leaves the work to a later call.
  if (loading_anything()) return;
  UpdateAppearance();
  chain_.notify(0x20000);
}

void TZervaGrid::Loaded() {
  object_state_ >> csLoading;
  // The inherited method takes csLoading out of ComponentState. It must run before do_on_loaded,
  // which would otherwise find the grid still loading and return.
  TWRefControl::Loaded();
  if (!ComponentState().Contains(csDestroying)) do_on_loaded();
}

void TZervaGrid::Notification(TComponent* component, TOperation operation) {
  // Without this the drag object would go on pointing at a control that is being freed.
  if (!ComponentState().Contains(csDestroying) && operation == opRemove && drag_object_ &&
      drag_object_->Control == component)
    drag_object_->Control = nullptr;
  // Freed by the application: the list goes; titles are made again when next
  // asked for (TGridDim::get_control).
  if (operation == opRemove && component == facts_list_) facts_list_ = nullptr;
  TWRefControl::Notification(component, operation);
}

// The view's data hook writes nothing; what remains are the former names.
void TZervaGrid::DefineProperties(TFiler* filer) {
  TWRefControl::DefineProperties(filer);
  if (!dynamic_cast<TReader*>(filer)) return;
  const unsigned copies = read_old_grid_properties(filer, this);
  // Runs after the old properties were read, so that the title style already holds its values.
  // Each bit answered copies one setting, colour or font, from that style to the facts list.
  if (copies & kOldDimTitleBkColor) facts_list_settings_->set_bk_color(get_element(veDimTitle)->get_bk_color());
  if (copies & kOldDimTitleFont) facts_list_settings_->set_font(get_element(veDimTitle)->get_font());
}
