/*
 * Edits text held in the control's Text, with the selection kept beside it as a start and a
 * length. Typing, pasting and deleting go through TypeText, which applies the limits, and then
 * set_text_by_user, which saves the undo text and calls SetText. CM_TEXTCHANGED brings the change
 * back to text_changed, which pulls the selection into range and raises OnChange, by way of the
 * parent window when both have handles. TMemo also mirrors Text in a string list, and its syncing_
 * flag stops each side from echoing the other's update.
 */
#include "platform/controls/edit.h"

#include <algorithm>

#include "platform/classes/held.h"
#include "platform/controls/clipboard.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/gdi.h"

ZERVA_PUBLISHED(TCustomEdit)
ZERVA_PUBLISHED(TEdit,
                Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true),
                Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle),
                Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal),
                Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true),
                Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0),
                Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default('\0'),
                Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false),
                Property("Text", &TControl::Text, &TControl::SetText),
                Property("OnChange", &TCustomEdit::OnChange))
ZERVA_PUBLISHED(TCustomMaskEdit)
ZERVA_PUBLISHED(TMaskEdit,
                Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle),
                Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal),
                Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask),
                Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0),
                Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false),
                Property("Text", &TControl::Text, &TControl::SetText),
                Property("OnChange", &TCustomEdit::OnChange))
ZERVA_PUBLISHED(TMemo,
                Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle),
                Property("Lines", &TMemo::Lines, &TMemo::SetLines),
                Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0),
                Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false),
                Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone),
                Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true),
                Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false),
                Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true),
                Property("OnChange", &TCustomEdit::OnChange))

namespace {

AnsiString with_case(AnsiString s, TEditCharCase c) {
  if (c == ecUpperCase) return AnsiUpperCase(s);
  if (c == ecLowerCase) return AnsiLowerCase(s);
  return s;
}

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

void TCustomEdit::SetPasswordChar(char value) {
  password_char_ = value;
  Invalidate();
}

// A case other than ecNormal rewrites the present text at once; going back to ecNormal does not
// restore the letters as they were typed.
void TCustomEdit::SetCharCase(TEditCharCase value) {
  char_case_ = value;
  if (value != ecNormal) SetText(with_case(Text(), value));
}

// Any style but bsSingle is stored as bsNone, so painting has just two cases to tell apart.
void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  border_style_ = value == bsSingle ? bsSingle : bsNone;
  Invalidate();
}

// Also drops the selection, so a caller that wants a range must set the start first and the length
// second. In a text of 5 characters, 9 becomes 5.
void TCustomEdit::SetSelStart(int value) {
  sel_start_ = std::clamp(value, 0, Text().Length());
  sel_length_ = 0;
  Invalidate();
}

// The limit is what remains after the start: with 10 characters and a start of 7, a length of 5
// becomes 3.
void TCustomEdit::SetSelLength(int value) {
  sel_length_ = std::clamp(value, 0, Text().Length() - sel_start_);
  Invalidate();
}

AnsiString TCustomEdit::SelText() const { return AnsiString(Text().substr(sel_start_, sel_length_)); }

void TCustomEdit::SelectAll() {
  sel_start_ = 0;
  sel_length_ = Text().Length();
  Invalidate();
}

// Replaces the whole text and puts the caret at the given place. The old text is saved before
// SetText, which overwrites it. The caret is clamped against Text() read anew, because handlers
// may have set a different text meanwhile.
void TCustomEdit::set_text_by_user(const AnsiString& text, int caret) {
  undo_text_ = Text();
  undo_valid_ = true;
  // What hears of the change may free the edit.
  const THeld<TCustomEdit> self(this);
  SetText(text);
  if (!self) return;
  sel_start_ = std::clamp(caret, 0, Text().Length());
  sel_length_ = 0;
  modified_ = true;
}

// Replaces the selection, or inserts at the caret when nothing is selected. It tests neither
// read_only_ nor max_length_ nor AcceptEdit, so the cut and clear paths test read_only_ before
// they call it.
void TCustomEdit::SetSelText(const AnsiString& value) {
  const AnsiString& t = Text();
  AnsiString next = AnsiString(t.substr(0, sel_start_)) + value + AnsiString(t.substr(sel_start_ + sel_length_));
  set_text_by_user(next, sel_start_ + value.Length());
}

void TCustomEdit::TypeText(const AnsiString& typed) {
  if (read_only_) return;
  AnsiString s = with_case(typed, char_case_);
  if (max_length_ > 0) {
    // The selected characters are about to be replaced, so they count as free room. With a limit
    // of 10, 8 characters and 3 of them selected, room is 5, and a paste of 7 is cut to its first
    // 5.
    const int room = max_length_ - (Text().Length() - sel_length_);
    if (room <= 0) return;
    if (s.Length() > room) s = AnsiString(s.substr(0, room));
  }
  const AnsiString& t = Text();
  AnsiString next = AnsiString(t.substr(0, sel_start_)) + s + AnsiString(t.substr(sel_start_ + sel_length_));
  // AcceptEdit judges the complete resulting text before anything is stored, so a refusal leaves
  // both the text and the undo state as they were.
  if (!AcceptEdit(next)) return;
  set_text_by_user(next, sel_start_ + s.Length());
}

void TCustomEdit::Undo() {
  if (!undo_valid_) return;
  // The copy is needed because set_text_by_user overwrites undo_text_ with the current text. That
  // also makes a second Undo a redo: after "ab" became "abc", the first gives "ab" and the next
  // "abc".
  AnsiString back = undo_text_;
  set_text_by_user(back, back.Length());
}

// With no selection the clipboard keeps its content, and text hidden behind a password character
// is not copied.
void TCustomEdit::CopyToClipboard() {
  if (sel_length_ > 0 && !password_char_) Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (read_only_ || sel_length_ == 0) return;
  CopyToClipboard();
  SetSelText("");
}

void TCustomEdit::PasteFromClipboard() {
  AnsiString s = Clipboard()->AsText();
  if (!Multiline()) {
    // A single-line edit takes the text up to the first line break: "ab\r\ncd" pastes as "ab".
    if (size_t cut = s.find_first_of("\r\n"); cut != AnsiString::npos) s = AnsiString(s.substr(0, cut));
  }
  TypeText(s);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::text_changed() {
  // The start is clamped before the length, whose limit depends on it.
  sel_start_ = std::min(sel_start_, Text().Length());
  sel_length_ = std::min(sel_length_, Text().Length() - sel_start_);
  Invalidate();
  // While the component is loading, the text is being set up rather than edited, so no change is
  // reported.
  if (ComponentState().Contains(csLoading)) return;
  TWinControl* parent = Parent();
  if (HandleAllocated() && parent && parent->HandleAllocated()) {
    // The parent's handling of the notice ends quietly when OnChange frees
    // the edit; the change that made it must end too.
    const TGoingFlag self(this);
    // EN_CHANGE goes in the high word, where the CN_COMMAND case of Dispatch looks for it before
    // calling Change. The early return below keeps this route from also raising Change directly.
    SendMessage(parent->Handle(), WM_COMMAND, static_cast<WPARAM>(EN_CHANGE) << 16, reinterpret_cast<LPARAM>(Handle()));
    if (self.destroyed()) EndOperation(self);
    return;
  }
  Change();
}

// The base runs first and may alter key, so the switch sees what is left of it. With characters 2
// to 5 selected, Left collapses to 2 and Right to 5; without a selection they move by one within
// the text. A key handled here is set to 0, also when read-only makes Delete do nothing.
void TCustomEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const int len = Text().Length();
  const int caret = sel_start_ + sel_length_;
  switch (key) {
    case VK_LEFT: SetSelStart(std::max(0, (sel_length_ ? sel_start_ : sel_start_ - 1))); break;
    case VK_RIGHT: SetSelStart(sel_length_ ? caret : std::min(len, sel_start_ + 1)); break;
    case VK_HOME: SetSelStart(0); break;
    case VK_END: SetSelStart(len); break;
    case VK_DELETE:
      if (read_only_) break;
      // Delete without a selection selects the next character and types nothing over it, so it
      // shares the acceptance check and undo of ordinary typing.
      if (sel_length_ == 0 && sel_start_ < len) sel_length_ = 1;
      if (sel_length_ > 0) TypeText("");
      break;
    default: return;
  }
  key = 0;
}

void TCustomEdit::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  if (key == 0) return;
  // Unsigned, because a character above 127 could be negative as a plain char and would then be
  // dropped as a control code below.
  const unsigned char c = static_cast<unsigned char>(key);
  if (c == VK_BACK) {
    if (read_only_) return;
    // Backspace works like Delete but takes the character before the caret; at position 0 there is
    // nothing to take.
    if (sel_length_ == 0 && sel_start_ > 0) {
      --sel_start_;
      sel_length_ = 1;
    }
    if (sel_length_ > 0) TypeText("");
    return;
  }
  // These are not text here. TMemo::KeyPress deals with Enter and Tab itself before calling this
  // when it wants them.
  if (c == '\r' || c == '\t' || c == 27) return;
  if (c < 32) return;
  TypeText(AnsiString(1, key));
}

void TCustomEdit::DoEnter() {
  // Selecting before the base call lets anything DoEnter sets off find the selection in place and
  // change it.
  if (auto_select_ && !Multiline()) SelectAll();
  TCustomControl::DoEnter();
}

void TCustomEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      // The base handles the message first; text_changed can lead to OnChange, so it comes last.
      TCustomControl::Dispatch(m);
      text_changed();
      return;
    case CN_COMMAND:
      if (HIWORD(m.WParam) == EN_CHANGE) Change();
      return;
    case WM_CUT: CutToClipboard(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR:
      if (!read_only_) SetSelText("");
      return;
    case EM_GETSEL:
      // Either pointer may be null. The packed result has only 16 bits for each position, so
      // larger positions need the pointers.
      if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = static_cast<DWORD>(sel_start_);
      if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = static_cast<DWORD>(sel_start_ + sel_length_);
      m.Result = MAKELPARAM(sel_start_, sel_start_ + sel_length_);
      return;
    // A negative from removes the selection and puts the caret at the end; a negative to stands
    // for the end of the text. The ends may come in either order: from 5 and to 2 give start 2 and
    // length 3. With 10 characters, from 4 and to -1 give start 4 and length 6.
    case EM_SETSEL: {
      const int from = static_cast<int>(static_cast<intptr_t>(m.WParam));
      const int to = static_cast<int>(m.LParam);
      if (from < 0) {
        SetSelStart(Text().Length());
        return;
      }
      SetSelStart(std::min(from, to < 0 ? Text().Length() : to));
      SetSelLength(std::abs((to < 0 ? Text().Length() : to) - from));
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();  // the selection shows while focused
      TCustomControl::Dispatch(m);
      return;
    case EM_LIMITTEXT: SetMaxLength(static_cast<int>(m.WParam)); return;
    case EM_SETREADONLY: SetReadOnly(m.WParam != 0); m.Result = 1; return;
    // Accepted without effect, so they do not reach the base.
    case EM_SETRECTNP:
    case EM_SETRECT:
    case EM_SCROLLCARET: return;
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<TRect*>(m.LParam)) *r = InflateRect(ClientRect(), -2, -2);
      return;
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
      // A multi-line edit asks for all keys, so that the dialog does not take Enter for its
      // default button.
      if (Multiline()) m.Result |= DLGC_WANTALLKEYS;
      return;
    default:
      TCustomControl::Dispatch(m);
  }
}

// The mask has one character for each character of Text, so selection offsets fit the shown string
// too.
AnsiString TCustomEdit::DisplayText() const {
  return password_char_ ? AnsiString(Text().Length(), password_char_) : Text();
}

void TCustomEdit::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const TColor back = Enabled() ? Color() : clBtnFace;
  if (border_style_ == bsSingle) {
    control_paint::sunken_box(c, r, back);
  } else {
    c->Brush()->SetColor(back);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->SetFont(Font());
  const AnsiString shown = DisplayText();
  TRect text = Rect(r.Left + 4, r.Top + 2, r.Right - 3, r.Bottom - 2);
  // DT_NOPREFIX shows an ampersand as typed instead of underlining the next letter.
  const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  control_paint::text(c, text, shown, flags, Enabled());
  if (sel_length_ > 0 && (Focused() || !hide_selection_)) {
    // The selection: highlighted, its text redrawn over it in the highlight text colour.
    const int x1 = text.Left + c->TextWidth(AnsiString(shown.substr(0, sel_start_)));
    const int x2 = text.Left + c->TextWidth(AnsiString(shown.substr(0, sel_start_ + sel_length_)));
    const int h = control_paint::line_height(c);
    const int y = text.Top + (text.Height() - h) / 2;
    const TRect selected = Rect(x1, y, std::min(x2, text.Right), y + h);
    c->Brush()->SetColor(clHighlight);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(selected);
    // The whole string is drawn again at the same place, clipped to the highlight, so its letters
    // line up exactly with the first pass.
    const int saved = SaveDC(c->Handle());
    IntersectClipRect(c->Handle(), selected.Left, selected.Top, selected.Right, selected.Bottom);
    c->Font()->SetColor(clHighlightText);
    control_paint::text(c, text, shown, flags, Enabled());
    RestoreDC(c->Handle(), saved);
    // RestoreDC brings back the device context, not the colour set on the canvas font, so that is
    // put back by hand.
    c->Font()->SetColor(Font()->Color());
  }
}

// ---- TMemo

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(new TStringList) {
  // Changes made directly to the list reach Text through this handler.
  lines_->OnChange = TNotifyEvent(this, &TMemo::lines_changed);
  SetAutoSelect(false);
  SetBounds(0, 0, 185, 89);
}

// Unhooks the handler so that the list cannot call into a memo that is being destroyed.
TMemo::~TMemo() { lines_->OnChange = TNotifyEvent(); }

void TMemo::lines_changed(TObject*) {
  if (syncing_) return;
  syncing_ = true;
  AnsiString text = lines_->Text();
  // The list's text ends its last line with a break too; dropping it turns "a\r\nb\r\n" into
  // "a\r\nb" and avoids an extra empty line.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  SetText(text);
  syncing_ = false;
  update_scroll();
}

void TMemo::SetScrollBars(TScrollStyle value) {
  scroll_bars_ = value;
  update_scroll();
  Invalidate();
}

// The scroll range is in pixels: 10 lines of 13 pixels give a maximum of 129, and an empty list
// gives 0. The page is the client height less the 2-pixel border above and below. The position is
// left out of the mask, as this call does not supply one.
void TMemo::update_scroll() {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  const int lh = control_paint::measure(Font(), "").cy;
  info.nMax = std::max(0, lh * lines_->Count() - 1);
  info.nPage = static_cast<UINT>(std::max(0, ClientHeight() - 4));
  MergeScrollInfo(bars_.Bar(SB_VERT), info);
}

void TMemo::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.Style |= 0x0004;  // ES_MULTILINE
}

// Enter and Tab become text only when wanted and the memo is not read-only; otherwise the
// inherited method gets them and inserts nothing. Clearing key marks them as used.
void TMemo::KeyPress(char& key) {
  if (key == '\r' && want_returns_ && !ReadOnly()) {
    TypeText("\r\n");
    key = 0;
    return;
  }
  if (key == '\t' && want_tabs_ && !ReadOnly()) {
    TypeText("\t");
    key = 0;
    return;
  }
  TCustomEdit::KeyPress(key);
}

void TMemo::Dispatch(TMessage& m) {
  // The scroll bars see each message first, and one they handle goes no further.
  if (bars_.Handle(m)) return;
  TCustomEdit::Dispatch(m);
  // Copies a new Text into the list after the base has handled it. syncing_ is set because filling
  // the list fires lines_changed, which would write the text back.
  if (m.Msg == CM_TEXTCHANGED && !syncing_) {
    syncing_ = true;
    lines_->SetText(Text());
    syncing_ = false;
    update_scroll();
  }
}

void TMemo::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  if (BorderStyle() == bsSingle)
    control_paint::sunken_box(c, r, Enabled() ? Color() : clBtnFace);
  else {
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  TRect inner = InflateRect(r, -2, -2);
  if (scroll_bars_ == ssVertical || scroll_bars_ == ssBoth) {
    const int w = 17;
    control_paint::scroll_bar(c, Rect(inner.Right - w, inner.Top, inner.Right, inner.Bottom), true, bars_.Bar(SB_VERT),
                              Enabled());
    // Narrows the text area so that lines do not run under the bar.
    inner.Right -= w;
  }
  c->SetFont(Font());
  const int lh = control_paint::line_height(c);
  const int first = bars_.Bar(SB_VERT).nPos / std::max(1, lh);
  int y = inner.Top + 1;
  // Draws only the lines that fit; the last rectangle is cut at the inner bottom edge.
  for (int i = first; i < lines_->Count() && y < inner.Bottom; ++i, y += lh)
    control_paint::text(c, Rect(inner.Left + 2, y, inner.Right, std::min(y + lh, inner.Bottom)), lines_->Strings(i),
                        DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS, Enabled());
}
