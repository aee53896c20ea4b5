/*
 * Lays out and paints the bar, and keeps its button and drop-down list in step with it. WndProc
 * turns size messages into UpdateSize and visibility or font messages into UpdateProperties, and
 * both lead to update_size, which derives the height from the font and places the button. A click
 * on the button arrives at show_filter_window, which makes the list if needed, with its events
 * tied to the bar's virtual operations, and shows it below the bar. Many of these calls can run
 * code that frees the bar or a part, so pointers are held or read again after them.
 */
#include "components/grid/filter/filter_bar.h"

#include <cstdlib>

#include "components/foundation/control_patches.h"
#include "components/foundation/element_height.h"
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_buttons.h"
#include "components/grid/filter/filter_draw.h"
#include "platform/classes/held.h"
#include "platform/controls/window_system.h"

ZERVA_PUBLISHED(TFilterBar)

TFilterBar::TFilterBar(TComponent* owner) : TGraphicControl(owner) {
  InitControl();
}

// The parent is also the owner. Virtual calls made while this constructor runs reach TFilterBar's
// own versions, not a subclass's overrides.
TFilterBar::TFilterBar(TWinControl* parent) : TGraphicControl(parent) {
  InitControl();
  SetParent(parent);
}

TFilterBar::~TFilterBar() {
  // The image strip goes with the object; the list, then the button.
  delete list_;
  delete open_button_;
}

void TFilterBar::BeforeDestruction() {
  // Both pointers are null afterwards, so the deletes in the destructor find nothing left to free.
  FreeAndNil(list_);
  FreeAndNil(open_button_);
  TGraphicControl::BeforeDestruction();
}

void TFilterBar::InitControl() {
  SetParentFont(false);
  SetColor(clBtnFace);
  dragging = false;
  size_lock_ = 0;
  SetWidth(100);
  SetDragMode(dmManual);
}

void TFilterBar::UpdateProperties() {
  if (updating_properties_) return;  // assigning the font reports a font change
  {
    updating_properties_ = true;
    const TUndoUnlessGone done(this, [this] { updating_properties_ = false; });
    // The colour is thrown away here; the call matters for overrides that fill in the bar's font.
    // The base version leaves the font alone when it is handed the bar's own.
    TColor color = clBtnFace;
    get_current_props(color, Font());
    // The button's code may free it, and the bar's code goes on.
    if (TOpenFilterButton* b = open_filter_btn()) HandleFor(b, [&] { b->SetVisible(Visible()); });
  }
  UpdateSize();
}

// A cleared pointer makes open_filter_btn or show_filter_window build a new part at the next need.
void TFilterBar::remove_notification(TComponent* c) {
  if (c == open_button_) open_button_ = nullptr;
  if (c == list_) list_ = nullptr;
}

void TFilterBar::update_size() {
  SetHeight(element_height(Font()->Height(), 8));
  z_vcl_patch::SetControlZOrder(this, false);
  TOpenFilterButton* b = open_filter_btn();
  // With Left 10, Width 100 and Height 20, x is 94 and the step of -1 moves it to 92. The button
  // of side 16 then ends at 108, 2 pixels inside the bar's right edge at 110.
  if (b) set_button_xpos(b, Left() + Width() - (Height() - 4), -1);
}

void TFilterBar::set_parent(TWinControl* p) {
  TGraphicControl::SetParent(p);
  // Reads the field rather than calling open_filter_btn, so a change of parent moves an existing
  // button but never makes one.
  if (TOpenFilterButton* b = open_button_) HandleFor(b, [&] { b->SetParent(p); });
  if (TDropDownFilterList* l = list_) HandleFor(l, [&] { l->SetParent(p); });
}

TDropDownFilterList* TFilterBar::create_filter_list() {
  auto* l = MakePart<TDropDownFilterList>(this);
  // The holder turns null if the setup below frees the list, so the caller gets null instead of a
  // dangling pointer.
  const THeld<TDropDownFilterList> made(l);
  HandleFor(l, [&] {
    l->SetVisible(false);
    l->SetParent(Parent());
    l->on_fill = TClosure<void(TDropDownFilterList*)>(this, &TFilterBar::FillFilter);
    l->on_close = TClosure<void(TDropDownFilterList*, int)>(this, &TFilterBar::CloseFilter);
    l->on_closed = TClosure<void(TDropDownFilterList*)>(this, &TFilterBar::FilterClosed);
    l->on_move = TClosure<void(TDropDownFilterList*, int, int)>(this, &TFilterBar::MoveItem);
    l->set_allow_ch_order(get_allow_ch_order());
  });
  return made;
}

TOpenFilterButton* TFilterBar::create_open_filter_button() {
  return MakePart<TOpenFilterButton>(this);
}

void TFilterBar::get_current_props(TColor& color, TFont* font) const {
  color = Color();
  TFilterBar* self = const_cast<TFilterBar*>(this);
  // A null font asks for the colour alone, as the button's GetButtonColor does.
  if (font && font != self->Font()) font->Assign(self->Font());
}

void TFilterBar::get_filter_props(TColor& color, TFont* font) const {
  color = clBtnFace;
  TFilterBar* self = const_cast<TFilterBar*>(this);
  if (font && font != self->Font()) font->Assign(self->Font());
}

int TFilterBar::image_width() const {
  if (!get_show_bitmap()) return 0;
  TBitmap* b = images_.bitmap();
  // The frame count is the divisor below, so zero has to be ruled out first. A bitmap 32 wide with
  // 2 frames gives 16.
  if (b->Empty() || images_.frame_count() <= 0) return 0;
  return b->Width() / images_.frame_count();
}

// In a client area of 100 by 20 the margins leave 3, 2, 97, 18. An image 16 wide moves the left to
// 21, and a button 16 wide moves the right to 79. Asking for the button may create or free it.
void TFilterBar::get_text_rect(TRect& r) {
  r = InflateRect(ClientRect(), -FILTER_BORDER, -FILTER_SPACE);
  if (const int w = image_width()) r.Left += w + FILTER_SPACE;
  if (TOpenFilterButton* b = open_filter_btn()) r.Right -= b->Width() + FILTER_SPACE;
}

int TFilterBar::get_title_width(bool with_text) {
  int w = image_width();
  if (w) w += FILTER_SPACE;
  const AnsiString text = get_text();
  // Measured in italics, the style Paint uses for a filtered bar, so the width also suits that
  // state. An image of 16, text of 50 and a button of 16 give 18 + 50 + 16 + 10 = 94.
  if (with_text && !text.IsEmpty()) w += UpdateCanvasProperties(true)->TextWidth(text + "  ");
  if (TOpenFilterButton* b = open_filter_btn()) return w + b->Width() + 10;
  return w + 2 * FILTER_BORDER + FILTER_SPACE;
}

void TFilterBar::CloseFilter(TDropDownFilterList* list, int result) {
  (void)result;
  list->Clear();
}

void TFilterBar::FilterClosed(TDropDownFilterList* list) {
  (void)list;
  if (Parent() && Parent()->HandleAllocated()) Parent()->Update();
}

// Setting the height in update_size can bring WM_WINDOWPOSCHANGED back here through WndProc; the
// lock ends that recursion. The guard lowers the count again unless the bar has gone meanwhile.
void TFilterBar::UpdateSize() {
  if (size_lock_) return;
  ++size_lock_;
  const TUndoUnlessGone unlock(this, [this] { --size_lock_; });
  update_size();
}

void TFilterBar::set_button_xpos(TSpeedButton* button, int x, int k) {
  if (!button) return;
  const int side = Height() - 4;
  // The coordinates are the parent's, since the button is a sibling of the bar and not its child.
  const int top = Top() + 2;
  HandleFor(button, [&] {
    button->SetBounds(x + 2 * k, top, side, side);
    z_vcl_patch::SetControlZOrder(button, true);
  });
}

TCanvas* TFilterBar::UpdateCanvasProperties(bool italic) {
  TCanvas* c = Canvas();
  TColor color = clBtnFace;
  get_current_props(color, c->Font());
  // Italic is added after get_current_props, whose base version assigns the whole font. That
  // assignment also clears the italic left by an earlier call.
  if (italic) c->Font()->SetStyle(c->Font()->Style() << fsItalic);
  c->Brush()->SetColor(color);
  return c;
}

TOpenFilterButton* TFilterBar::open_filter_btn() {
  if (!get_allow_filter()) {
    delete open_button_;
    open_button_ = nullptr;
  } else if (!open_button_) {
    // Making or showing the button may free the bar, so no field is touched until the holder has
    // been checked.
    const THeld<TFilterBar> self(this);
    TOpenFilterButton* b = create_open_filter_button();
    if (!self) return nullptr;
    open_button_ = b;
    if (b) HandleFor(b, [&] { b->SetVisible(Visible()); });
    if (!self) return nullptr;
  }
  // Returns the field and not b, because a button freed while being shown has been cleared from
  // the field by remove_notification.
  return open_button_;
}

void TFilterBar::show_filter_window() {
  if (ComponentState().Contains(csDesigning)) return;
  if (list_ && list_->Visible()) return;
  if (!Parent() || !get_allow_filter()) return;
  // The code opening calls may free this bar, its list or what they lie
  // in: the opening then stops there.
  const THeld<TFilterBar> self(this);
  if (!BeforeOpenFilter() || !self || !Parent()) return;
  if (!list_) {
    TDropDownFilterList* made = create_filter_list();
    if (!self || !made) return;
    list_ = made;
  }
  // Read again because making the list runs code that may have taken the bar off its parent.
  TWinControl* parent = Parent();
  if (!parent) return;
  // The list may use the space from the bar's bottom left to the parent's far corner. A bar at 10,
  // 5 of height 20 in a client area of 300 by 200 gives 10, 25, 299, 199.
  const TRect r = Rect(Left(), Top() + Height(), parent->ClientWidth() - 1, parent->ClientHeight() - 1);
  TDropDownFilterList* list = list_;
  HandleFor(list, [&] {
    TColor color = clBtnFace;
    get_filter_props(color, list->Font());
    list->SetColor(color);
    list->ShowFilterList(r);
  });
}

void TFilterBar::BtnDragOver(TObject* sender, TObject* source, int x, int y, TDragState state,
                             bool& accept) {
  // The point goes through screen coordinates into the bar's own, so a drag over the button counts
  // as one over the bar. The sender must be a TControl.
  const TPoint p = ScreenToClient(static_cast<TControl*>(sender)->ClientToScreen(TPoint{x, y}));
  DragOver(source, p.x, p.y, state, accept);
}

void TFilterBar::BtnDragDrop(TObject* sender, TObject* source, int x, int y) {
  const TPoint p = ScreenToClient(static_cast<TControl*>(sender)->ClientToScreen(TPoint{x, y}));
  DragDrop(source, p.x, p.y);
}

void TFilterBar::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) {
    // Once destruction has begun, subclass overrides are bypassed and the qualified call below
    // clears only the bar's own pointers.
    if (!ComponentState().Contains(csDestroying)) {
      remove_notification(component);
    } else if (component == open_button_ || component == list_) {
      // The parent may free the list or the button before the bar.
      TFilterBar::remove_notification(component);
    }
  }
  TGraphicControl::Notification(component, operation);
}

void TFilterBar::SetParent(TWinControl* parent) {
  if (ComponentState().Contains(csDestroying)) {
    TGraphicControl::SetParent(parent);
  } else {
    set_parent(parent);
  }
}

void TFilterBar::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
      // These cases act before the inherited handler, which still receives every message.
      UpdateSize();
      break;
    case CM_VISIBLECHANGED:
    case CM_FONTCHANGED:
      UpdateProperties();
      break;
    case CM_COLORCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(Message);
}

void TFilterBar::Paint() {
  TRect r = ClientRect();
  TCanvas* c = UpdateCanvasProperties(get_filtered());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  // draw_frame draws on the right and bottom coordinates themselves, so both step back one pixel
  // to stay inside the client area.
  r.Right -= 1;
  r.Bottom -= 1;
  draw_frame(c, r, clBtnHighlight, 0, clBlack);
  r = InflateRect(r, -FILTER_BORDER, -FILTER_SPACE);
  if (image_width()) {
    images_.draw(c, r.Left, (r.Top + r.Bottom - images_.bitmap()->Height()) / 2, 0);
  }
  const AnsiString text = get_text();
  if (!text.IsEmpty()) {
    TRect t;
    get_text_rect(t);
    // A clear brush makes draw_text write transparently over the background filled above.
    c->Brush()->SetStyle(bsClear);
    draw_text(c, text.c_str(), text.Length(), FDT_ELLIPSIS, t);
  }
}
