/*
 * Runs the mask bar: text typed in the edit box becomes the mask of the panel's value store, by
 * Enter or by the apply button. Both paths meet in apply_mask, and the filter and inversion
 * setters use it too, so a change of flag can also take up text not yet applied. After a change,
 * update_colors reads the flags back from the store. Store calls may free the list or the bar,
 * which is why holders are checked between steps.
 */
#include "components/grid/filter/filter_edit.h"

#include <algorithm>
#include <cstdlib>

#include "components/foundation/element_height.h"
#include "components/foundation/hsl_color.h"
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_buttons.h"
#include "components/grid/filter/filter_images.h"
#include "components/grid/filter/filter_list.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

ZERVA_PUBLISHED(filter_ed_t)
ZERVA_PUBLISHED(filter_edit_t)

filter_ed_t::filter_ed_t(TComponent* owner, TDropDownFilterList* panel) : TEdit(owner), panel_(panel) {
  SetBorderStyle(bsNone);
}

void filter_ed_t::KeyDown(uint16_t& key, TShiftState shift) {
  // Only a plain Enter applies the mask. Zeroing the key marks it as used.
  if (key == VK_RETURN && shift == TShiftState{}) {
    panel_->filter_edit()->apply_mask();
    key = 0;
    return;
  }
  if (panel_->HandleChildKeyDown(key, shift)) {
    key = 0;
    return;
  }
  TEdit::KeyDown(key, shift);
}

void filter_ed_t::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      TEdit::Dispatch(Message);
      // Added to the inherited answer, so that Tab arrives as a key press and can reach the
      // panel's commands in KeyDown.
      Message.Result |= DLGC_WANTTAB;
      return;
    case CN_KEYDOWN:
      // Answering 0 without the inherited handler keeps shortcut and dialog key handling from
      // taking the key before KeyDown sees it.
      Message.Result = 0;
      return;
    case WM_KILLFOCUS:
      TEdit::Dispatch(Message);
      panel_->on_kill_focus(FindControl(TWMFocus{Message}.FocusedWnd()));
      return;
    case CM_FONTCHANGED:
      TEdit::Dispatch(Message);
      if (auto* bar = dynamic_cast<filter_edit_t*>(Parent())) {
        bar->SetHeight(bar->bar_height());
        bar->Realign();
      }
      return;
    default:
      break;
  }
  TEdit::Dispatch(Message);
}

filter_edit_t::filter_edit_t(TDropDownFilterList* panel)
    : TCustomControl(panel), panel_(panel), images_(AnsiString(), 2, true) {
  filter_images::register_images();
  images_.load(filter_images::FILTER_EDIT_TB, 2, true);
  SetParent(panel);
  apply_button_ = new TFilterListButton(this, 0, TNotifyEvent(this, &filter_edit_t::apply_click));
  edit_ = new filter_ed_t(this, panel);
  edit_->SetParent(this);
  edit_->SetText("*");
  SetTabStop(true);
  SetAlign(alTop);
  // The edit box gets its height first because bar_height builds on it.
  edit_->SetHeight(element_height(edit_->Font()->Height(), 4));
  SetHeight(bar_height());
  update_colors();
  SetVisible(panel->AllowFilter());
  layout();
}

filter_list_t* filter_edit_t::list() const {
  return panel_->filter_list_if_made();
}

void filter_edit_t::apply_click(TObject*) {
  apply_mask();
}

void filter_edit_t::apply_mask() {
  filter_list_t* l = list();
  if (!l || !edit_) return;
  filter_values_t& store = l->store();
  const AnsiString text = edit_->Text();
  const THeld<filter_list_t> held(l);
  store.set_mask(text);
  // A mask that matches everything leaves the filter flag as it was; any other mask switches the
  // filter on.
  if (held && !filter_values_t::matches_all(text) && !store.is_filter_on()) store.set_filter_on(true);
  if (held) update_colors();
}

bool filter_edit_t::is_filter_on() const {
  filter_list_t* l = list();
  return l && l->store().is_filter_on();
}

bool filter_edit_t::is_inverted() const {
  filter_list_t* l = list();
  return l && l->store().is_inverted();
}

void filter_edit_t::set_filter_on(bool b) {
  filter_list_t* l = list();
  if (!l || b == is_filter_on()) return;
  // The mask applied may call code that frees the list, or this bar.
  const THeld<filter_edit_t> self(this);
  {
    const THeld<filter_list_t> held(l);
    filter_list_t::update_t u(l);
    if (b) apply_mask();
    // Still needed after apply_mask, which does not switch the filter on for a mask that matches
    // everything.
    if (held) l->store().set_filter_on(b);
  }
  if (self) update_colors();
}

void filter_edit_t::set_inverted(bool b) {
  filter_list_t* l = list();
  if (!l || b == is_inverted()) return;
  const THeld<filter_edit_t> self(this);
  {
    filter_list_t::update_t u(l);
    l->store().set_inverted(b);
    // This may switch the filter on as well, if the text in the box is a restricting mask.
    if (self) apply_mask();
  }
  if (self) update_colors();
}

void filter_edit_t::update_colors() {
  filter_ed_t* e = edit_;
  if (!e) return;
  // The starting pair, window-coloured text on the font's colour, stands for a filter that is on
  // and inverted. The branches below replace it for a filter that is off or not inverted.
  const TColor font_color = Font()->Color();
  TColor color = font_color;
  TColor text = clWindow;
  if (!is_filter_on()) {
    Zervacube::THSLColor hsl(Color());
    // Lightness grows by a fifth up to a cap of 240: 100 becomes 120, and 210 would give 252 but
    // stays at 240.
    hsl.lightness = static_cast<uint8_t>(std::min(240, hsl.lightness + hsl.lightness / 5));
    color = hsl.color();
    text = font_color;
  } else if (!is_inverted()) {
    color = clWindow;
    text = font_color;
  }
  // Either change calls code that may free the edit box.
  HandleFor(e, [&] {
    e->SetColor(color);
    e->Font()->SetColor(text);
  });
}

int filter_edit_t::bar_height() {
  const int image_height = images_.bitmap()->Empty() ? 0 : images_.bitmap()->Height();
  // The 2 leaves a pixel above and below the edit box, and the last 1 is the row of the black line
  // in Paint. An image of 16 and an edit box of 20 give 23.
  return std::max(image_height, (edit_ ? edit_->Height() : 0) + 2) + 1;
}

// With a width of 200 and a button of 16, the button starts at 183 and the edit box is 180 wide
// from 1, leaving a gap of 2. The max calls keep a very small bar from producing negative values.
void filter_edit_t::layout() {
  int edit_right = Width() - 1;
  if (TFilterListButton* b = apply_button_) {
    const int bw = b->Width();
    const int bh = b->Height();
    const int left = Width() - bw - 1;
    edit_right = left;
    HandleFor(b, [&] { b->SetBounds(left, std::max(0, (Height() - bh - 1) / 2), bw, bh); });
  }
  if (filter_ed_t* e = edit_)
    HandleFor(e, [&] {
      e->SetBounds(1, 1, std::max(0, edit_right - 2 - 1), element_height(e->Font()->Height(), 4));
    });
}

void filter_edit_t::Resize() {
  layout();
  TCustomControl::Resize();
}

void filter_edit_t::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  c->Pen()->SetColor(clBlack);
  c->MoveTo(0, Height() - 1);
  c->LineTo(Width(), Height() - 1);
  if (!images_.bitmap()->Empty()) {
    // The bar paints the apply button's image itself, since the button draws only its frame. With
    // the button 16 wide, the image starts 2 pixels in from its left edge.
    images_.draw(c, Width() - 15, (Height() - images_.bitmap()->Height()) / 2, 1);
  }
}

void filter_edit_t::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS:
      TCustomControl::Dispatch(Message);
      // The bar is a tab stop only to hand the focus on to its edit box.
      if (edit_ && edit_->CanFocus()) edit_->SetFocus();
      return;
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(Message);
      panel_->on_kill_focus(FindControl(TWMFocus{Message}.FocusedWnd()));
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}
