#include "platform/controls/rich_edit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/classes/file_stream.h"
#include "platform/classes/filer.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/rtf_format.h"
#include "platform/controls/window_dc.h"
#include "platform/graphics/gdi.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"
#include "support/pvarn/system_error.h"

ZERVA_PUBLISHED(TTextAttributes)
ZERVA_PUBLISHED(TParaAttributes)
ZERVA_PUBLISHED(TRichEditStrings)
ZERVA_PUBLISHED(TCustomRichEdit)
ZERVA_PUBLISHED(TRichEdit,
                Property("BorderStyle", &TCustomRichEdit::BorderStyle, &TCustomRichEdit::SetBorderStyle).Default(bsSingle),
                Property("HideSelection", &TCustomRichEdit::HideSelection, &TCustomRichEdit::SetHideSelection).Default(true),
                Property("Lines", &TCustomRichEdit::Lines, &TCustomRichEdit::SetLines),
                Property("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText).Default(false),
                Property("ReadOnly", &TCustomRichEdit::ReadOnly, &TCustomRichEdit::SetReadOnly).Default(false),
                Property("WordWrap", &TCustomRichEdit::WordWrap, &TCustomRichEdit::SetWordWrap).Default(true),
                Property("OnChange", &TCustomRichEdit::OnChange),
                Property("OnSelectionChange", &TCustomRichEdit::OnSelectionChange))

namespace {

constexpr int64_t kMaxStreamBytes = int64_t{256} << 20;
constexpr DWORD kStreamTooLong = 8;       // ERROR_NOT_ENOUGH_MEMORY
constexpr DWORD kStreamInvalidData = 13;  // ERROR_INVALID_DATA
constexpr int kBulletIndent = 15;         // pixels from the bullet to the text

int twips_to_px(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

// Text from outside ("\r\n", "\n" or "\r" between lines) as document text.
AnsiString to_document_text(const AnsiString& s) {
  AnsiString out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\r';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += '\r';
    } else {
      out += s[i];
    }
  }
  return out;
}

CHARFORMAT to_charformat(const TRichCharFormat& f, DWORD mask) {
  CHARFORMAT cf;
  cf.dwMask = mask;
  if (f.Style.Contains(fsBold)) cf.dwEffects |= CFE_BOLD;
  if (f.Style.Contains(fsItalic)) cf.dwEffects |= CFE_ITALIC;
  if (f.Style.Contains(fsUnderline)) cf.dwEffects |= CFE_UNDERLINE;
  if (f.Style.Contains(fsStrikeOut)) cf.dwEffects |= CFE_STRIKEOUT;
  cf.yHeight = f.HeightTwips;
  cf.crTextColor = ColorToRGB(f.Color);
  cf.bCharSet = f.Charset;
  std::strncpy(cf.szFaceName, f.Face.c_str(), sizeof cf.szFaceName - 1);
  return cf;
}

void apply(const CHARFORMAT& cf, TRichCharFormat& f) {
  auto style = [&](DWORD mask, DWORD effect, TFontStyle s) {
    if (cf.dwMask & mask) f.Style = (cf.dwEffects & effect) ? f.Style << s : f.Style >> s;
  };
  style(CFM_BOLD, CFE_BOLD, fsBold);
  style(CFM_ITALIC, CFE_ITALIC, fsItalic);
  style(CFM_UNDERLINE, CFE_UNDERLINE, fsUnderline);
  style(CFM_STRIKEOUT, CFE_STRIKEOUT, fsStrikeOut);
  if (cf.dwMask & CFM_SIZE) f.HeightTwips = std::clamp<LONG>(cf.yHeight, 20, 32760);
  if (cf.dwMask & CFM_COLOR)
    f.Color = (cf.dwEffects & CFE_AUTOCOLOR) ? clWindowText : static_cast<TColor>(cf.crTextColor & 0xFFFFFF);
  if (cf.dwMask & CFM_CHARSET) f.Charset = cf.bCharSet;
  if (cf.dwMask & CFM_FACE) f.Face = AnsiString(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName));
}

}  // namespace

// ---- TTextAttributes

TRichCharFormat TTextAttributes::get() const {
  return type_ == atDefaultText ? edit_->doc_.DefaultFormat() : edit_->selection_format();
}

void TTextAttributes::set(DWORD mask, const CHARFORMAT& cf) {
  CHARFORMAT masked = cf;
  masked.dwMask = mask;
  edit_->apply_char_format(type_ == atDefaultText ? SCF_DEFAULT : SCF_SELECTION, masked);
}

void TTextAttributes::SetName(const AnsiString& value) {
  TRichCharFormat f;
  f.Face = value;
  set(CFM_FACE, to_charformat(f, 0));
}
void TTextAttributes::SetSize(int value) {
  CHARFORMAT cf;
  cf.yHeight = value * 20;
  set(CFM_SIZE, cf);
}
void TTextAttributes::SetHeight(int value) { SetSize(MulDiv(std::abs(value), 72, 96)); }
void TTextAttributes::SetStyle(TFontStyles value) {
  TRichCharFormat f;
  f.Style = value;
  set(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT, to_charformat(f, 0));
}
void TTextAttributes::SetColor(TColor value) {
  CHARFORMAT cf;
  cf.crTextColor = ColorToRGB(value);
  if (value == clWindowText || value == clDefault) cf.dwEffects = CFE_AUTOCOLOR;
  set(CFM_COLOR, cf);
}
void TTextAttributes::SetCharset(TFontCharset value) {
  CHARFORMAT cf;
  cf.bCharSet = value;
  set(CFM_CHARSET, cf);
}

void TTextAttributes::Assign(TPersistent* source) {
  TRichCharFormat f;
  if (auto* font = dynamic_cast<TFont*>(source)) {
    f.Face = font->Name();
    f.HeightTwips = font->Size() * 20;
    f.Style = font->Style();
    f.Color = font->Color();
    f.Charset = font->Charset();
  } else if (auto* other = dynamic_cast<TTextAttributes*>(source)) {
    f = other->get();
  } else {
    TPersistent::Assign(source);
    return;
  }
  CHARFORMAT cf = to_charformat(f, 0);
  if (f.Color == clWindowText) cf.dwEffects |= CFE_AUTOCOLOR;
  set(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_CHARSET | CFM_FACE, cf);
}

void TTextAttributes::AssignTo(TPersistent* dest) {
  auto* font = dynamic_cast<TFont*>(dest);
  if (!font) {
    TPersistent::AssignTo(dest);
    return;
  }
  const TRichCharFormat f = get();
  font->SetName(f.Face);
  font->SetSize(f.HeightTwips / 20);
  font->SetStyle(f.Style);
  font->SetColor(f.Color);
  font->SetCharset(f.Charset);
}

// ---- TParaAttributes

namespace {
const TRichParaFormat& first_para(const TCustomRichEdit* edit, int sel_start) {
  return edit->Document().Paragraph(edit->Document().ParagraphAt(sel_start));
}
}  // namespace

TAlignment TParaAttributes::Alignment() const { return first_para(edit_, edit_->sel_start_).Alignment; }
void TParaAttributes::SetAlignment(TAlignment value) {
  edit_->change_paragraphs([value](TRichParaFormat& p) { p.Alignment = value; });
}
int TParaAttributes::FirstIndent() const { return twips_to_px(first_para(edit_, edit_->sel_start_).FirstIndentTwips, 96); }
void TParaAttributes::SetFirstIndent(int value) {
  edit_->change_paragraphs([value](TRichParaFormat& p) { p.FirstIndentTwips = MulDiv(value, 1440, 96); });
}
int TParaAttributes::LeftIndent() const { return twips_to_px(first_para(edit_, edit_->sel_start_).LeftIndentTwips, 96); }
void TParaAttributes::SetLeftIndent(int value) {
  edit_->change_paragraphs([value](TRichParaFormat& p) { p.LeftIndentTwips = MulDiv(value, 1440, 96); });
}
int TParaAttributes::RightIndent() const { return twips_to_px(first_para(edit_, edit_->sel_start_).RightIndentTwips, 96); }
void TParaAttributes::SetRightIndent(int value) {
  edit_->change_paragraphs([value](TRichParaFormat& p) { p.RightIndentTwips = MulDiv(value, 1440, 96); });
}
TNumberingStyle TParaAttributes::Numbering() const { return first_para(edit_, edit_->sel_start_).Bullet ? nsBullet : nsNone; }
void TParaAttributes::SetNumbering(TNumberingStyle value) {
  edit_->change_paragraphs([value](TRichParaFormat& p) { p.Bullet = value == nsBullet; });
}

// ---- TRichEditStrings

int TRichEditStrings::Count() const {
  const TRichDocument& d = edit_->doc_;
  if (d.Length() == 0) return 0;
  // A final empty paragraph after a break is not a line of its own.
  int n = d.ParagraphCount();
  if (d.Text().back() == '\r') --n;
  return n;
}

AnsiString TRichEditStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
  int s = 0, e = 0;
  edit_->doc_.ParagraphRange(index, s, e);
  AnsiString line = edit_->doc_.Text().substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
  std::replace(line.begin(), line.end(), '\v', '\n');
  return line;
}

void TRichEditStrings::SetString(int index, const AnsiString& s) {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
  int start = 0, end = 0;
  edit_->doc_.ParagraphRange(index, start, end);
  edit_->replace(start, end - start, to_document_text(s));
}

void TRichEditStrings::Insert(int index, const AnsiString& s) {
  const int count = Count();
  if (index < 0 || index > count) throw EListError(SListIndexError, {index});
  const AnsiString text = to_document_text(s);
  if (index < count) {
    int start = 0, end = 0;
    edit_->doc_.ParagraphRange(index, start, end);
    edit_->replace(start, 0, text + "\r");
    return;
  }
  const int len = edit_->doc_.Length();
  if (len == 0)
    edit_->replace(0, 0, text);
  else if (edit_->doc_.Text().back() == '\r')
    edit_->replace(len, 0, text);
  else
    edit_->replace(len, 0, "\r" + text);
}

void TRichEditStrings::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
  int start = 0, end = 0;
  edit_->doc_.ParagraphRange(index, start, end);
  if (end < edit_->doc_.Length())
    edit_->replace(start, end - start + 1, "");
  else if (start > 0)
    edit_->replace(start - 1, end - start + 1, "");
  else
    edit_->replace(start, end - start, "");
}

void TRichEditStrings::Clear() { edit_->Clear(); }

void TRichEditStrings::SetText(const AnsiString& text) {
  AnsiString t = to_document_text(text);
  if (!t.empty() && t.back() == '\r') t.pop_back();
  edit_->replace(0, edit_->doc_.Length(), t);
}

namespace {

struct TStreamCookie {
  TStream* stream;
};

DWORD read_stream(DWORD_PTR cookie, uint8_t* buffer, LONG count, LONG* done) {
  *done = reinterpret_cast<TStreamCookie*>(cookie)->stream->Read(buffer, count);
  return 0;
}

DWORD write_stream(DWORD_PTR cookie, uint8_t* buffer, LONG count, LONG* done) {
  *done = reinterpret_cast<TStreamCookie*>(cookie)->stream->Write(buffer, count);
  return *done == count ? 0 : 1;
}

// Why what stream holds is refused for being past kMaxStreamBytes, in the
// words of the reads of files, naming the file a file stream reads.
AnsiString too_large(TStream* stream) {
  const AnsiString limit = "; a rich edit takes at most 256 MB";
  const auto* file = dynamic_cast<const TFileStream*>(stream);
  if (!file) return "Cannot read the stream. It is too large" + limit;
  return pvarn::file_error::of_file(pvarn::file_error::step::read, file->FileName(), EFBIG).what() +
         limit;
}

}  // namespace

void TRichEditStrings::LoadFromStream(TStream* stream) {
  // What the stream says it holds is refused before any of it is read.
  const int64_t size = stream->Size();
  if (size >= 0 && size - stream->Position() > kMaxStreamBytes) throw EReadError(too_large(stream));
  TStreamCookie cookie{stream};
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&cookie);
  es.pfnCallback = read_stream;
  try {
    edit_->Perform(EM_STREAMIN, edit_->plain_text_ ? SF_TEXT : SF_RTF,
                   reinterpret_cast<LPARAM>(&es));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  if (es.dwError == kStreamTooLong) throw EReadError(too_large(stream));
  if (es.dwError != 0) throw EReadError("Failed to load stream");
}

void TRichEditStrings::SaveToStream(TStream* stream) {
  TStreamCookie cookie{stream};
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&cookie);
  es.pfnCallback = write_stream;
  edit_->Perform(EM_STREAMOUT, edit_->plain_text_ ? SF_TEXT : SF_RTF, reinterpret_cast<LPARAM>(&es));
  if (es.dwError != 0) throw EWriteError("Failed to save stream");
}

// ---- TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent* owner)
    : TCustomControl(owner),
      lines_(std::make_unique<TRichEditStrings>(this)),
      sel_attributes_(std::make_unique<TTextAttributes>(this, atSelected)),
      def_attributes_(std::make_unique<TTextAttributes>(this, atDefaultText)),
      paragraph_(std::make_unique<TParaAttributes>(this)) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
  sync_font();
}

TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::SetWordWrap(bool value) {
  word_wrap_ = value;
  update_scroll();
  Invalidate();
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle value) {
  border_style_ = value == bsSingle ? bsSingle : bsNone;
  Invalidate();
}

TRect TCustomRichEdit::format_rect() const { return has_rect_ ? rect_ : ClientRect(); }

// ---- selection

void TCustomRichEdit::SetSelStart(int value) {
  sel_start_ = std::clamp(value, 0, doc_.Length());
  sel_length_ = 0;
  has_insert_format_ = false;
  if (OnSelectionChange) OnSelectionChange(this);
  Invalidate();
}

void TCustomRichEdit::SetSelLength(int value) {
  sel_length_ = std::clamp(value, 0, doc_.Length() - sel_start_);
  has_insert_format_ = false;
  if (OnSelectionChange) OnSelectionChange(this);
  Invalidate();
}

AnsiString TCustomRichEdit::SelText() const {
  AnsiString s = doc_.Text().substr(static_cast<size_t>(sel_start_), static_cast<size_t>(sel_length_));
  AnsiString out;
  for (char c : s) {
    if (c == '\r' || c == '\v')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

void TCustomRichEdit::SelectAll() {
  sel_start_ = 0;
  SetSelLength(doc_.Length());
}

TRichCharFormat TCustomRichEdit::selection_format() const {
  if (has_insert_format_) return insert_format_;
  if (sel_length_ > 0) return doc_.CharFormat(sel_start_);
  return doc_.InsertFormat(sel_start_);
}

// ---- changes

void TCustomRichEdit::begin_change() {
  if (undo_limit_ == 0) return;
  undo_.push_back(doc_);
  if (undo_.size() > undo_limit_) undo_.erase(undo_.begin());
}

void TCustomRichEdit::changed() {
  sel_start_ = std::min(sel_start_, doc_.Length());
  sel_length_ = std::min(sel_length_, doc_.Length() - sel_start_);
  syncing_ = true;
  SetText(doc_.PlainText());
  syncing_ = false;
  update_scroll();
  Invalidate();
  if (!ComponentState().Contains(csLoading) && OnChange) OnChange(this);
}

void TCustomRichEdit::set_document(TRichDocument doc) {
  begin_change();
  doc_ = std::move(doc);
  changed();
}

void TCustomRichEdit::replace(int start, int length, const AnsiString& text) {
  begin_change();
  const TRichCharFormat format = plain_text_ ? doc_.DefaultFormat() : doc_.InsertFormat(start + length);
  doc_.Replace(start, length, text, has_insert_format_ && start == sel_start_ ? insert_format_ : format);
  changed();
}

void TCustomRichEdit::SetSelText(const AnsiString& text) {
  const AnsiString t = to_document_text(text);
  begin_change();
  const TRichCharFormat format = plain_text_ ? doc_.DefaultFormat() : selection_format();
  doc_.Replace(sel_start_, sel_length_, t, format);
  sel_start_ += static_cast<int>(t.size());
  sel_length_ = 0;
  changed();
}

void TCustomRichEdit::Clear() {
  begin_change();
  doc_.Clear();
  sel_start_ = sel_length_ = 0;
  changed();
}

void TCustomRichEdit::apply_char_format(UINT scope, const CHARFORMAT& cf) {
  if (scope & SCF_ALL || plain_text_) {
    begin_change();
    TRichCharFormat def = doc_.DefaultFormat();
    apply(cf, def);
    doc_.SetDefaultFormat(def);
    doc_.ChangeCharFormat(0, doc_.Length(), [&](TRichCharFormat& f) { apply(cf, f); });
    changed();
    return;
  }
  if (scope == SCF_DEFAULT) {
    TRichCharFormat def = doc_.DefaultFormat();
    apply(cf, def);
    doc_.SetDefaultFormat(def);
    update_scroll();
    Invalidate();
    return;
  }
  if (sel_length_ == 0) {
    // Applies to what is typed next at the caret.
    insert_format_ = selection_format();
    apply(cf, insert_format_);
    has_insert_format_ = true;
    return;
  }
  begin_change();
  doc_.ChangeCharFormat(sel_start_, sel_start_ + sel_length_, [&](TRichCharFormat& f) { apply(cf, f); });
  changed();
}

void TCustomRichEdit::change_paragraphs(const std::function<void(TRichParaFormat&)>& change) {
  begin_change();
  const int first = doc_.ParagraphAt(sel_start_), last = doc_.ParagraphAt(sel_start_ + sel_length_);
  for (int p = first; p <= last; ++p) {
    TRichParaFormat para = doc_.Paragraph(p);
    change(para);
    doc_.SetParagraphFormat(p, para);
  }
  changed();
}

void TCustomRichEdit::sync_font() {
  TRichCharFormat def = doc_.DefaultFormat();
  def.Face = Font()->Name();
  def.HeightTwips = Font()->Size() * 20;
  def.Style = Font()->Style();
  def.Color = Font()->Color();
  def.Charset = Font()->Charset();
  doc_.SetDefaultFormat(def);
  update_scroll();
}

// ---- layout

void TCustomRichEdit::select_format(TCanvas* canvas, const TRichCharFormat& f, int dpi) {
  TFont* font = canvas->Font();
  font->SetPixelsPerInch(dpi);
  font->SetName(f.Face);
  font->SetHeight(-MulDiv(f.HeightTwips, dpi, 1440));
  font->SetStyle(f.Style);
  font->SetColor(f.Color);
  font->SetCharset(f.Charset);
}

std::vector<TCustomRichEdit::TLine> TCustomRichEdit::layout(TCanvas* canvas, int from, int to, int width, int dpi) {
  std::vector<TLine> lines;
  from = std::clamp(from, 0, doc_.Length());
  to = std::clamp(to, from, doc_.Length());
  const AnsiString& text = doc_.Text();
  int y = 0;
  const int first_para = doc_.ParagraphAt(from), last_para = doc_.ParagraphAt(to);
  for (int p = first_para; p <= last_para; ++p) {
    int ps = 0, pe = 0;
    doc_.ParagraphRange(p, ps, pe);
    ps = std::max(ps, from);
    pe = std::min(pe, to);
    const TRichParaFormat& para = doc_.Paragraph(p);
    const int left = twips_to_px(para.LeftIndentTwips, dpi) + (para.Bullet ? MulDiv(kBulletIndent, dpi, 96) : 0);
    const int right = twips_to_px(para.RightIndentTwips, dpi);
    int pos = ps;
    bool first = true;
    do {
      TLine line;
      line.para = p;
      line.start = pos;
      line.first = first;
      line.x = left + (first ? twips_to_px(para.FirstIndentTwips, dpi) : 0);
      const int avail = std::max(1, width - line.x - right);
      int x = 0, end = pos, ascent = 0, descent = 0;
      // Words (with their trailing blanks) are placed whole; a word wider than
      // the line goes on a line of its own.
      while (end < pe && text[static_cast<size_t>(end)] != '\v') {
        int word_end = end;
        while (word_end < pe && text[static_cast<size_t>(word_end)] != ' ' && text[static_cast<size_t>(word_end)] != '\v')
          ++word_end;
        while (word_end < pe && text[static_cast<size_t>(word_end)] == ' ') ++word_end;
        int w = 0;
        doc_.ForEachRun(end, word_end, [&](int rs, int re, const TRichCharFormat& f) {
          select_format(canvas, f, dpi);
          w += canvas->TextWidth(text.substr(static_cast<size_t>(rs), static_cast<size_t>(re - rs)));
        });
        if (word_wrap_ && x > 0 && x + w > avail) break;
        x += w;
        end = word_end;
      }
      // Line metrics: the tallest format on the line (the insertion format on an empty line).
      auto measure = [&](const TRichCharFormat& f) {
        select_format(canvas, f, dpi);
        TEXTMETRIC tm;
        GetTextMetrics(canvas->Handle(), &tm);
        ascent = std::max(ascent, tm.tmAscent);
        descent = std::max(descent, tm.tmDescent);
      };
      if (end > pos)
        doc_.ForEachRun(pos, end, [&](int, int, const TRichCharFormat& f) { measure(f); });
      else
        measure(doc_.InsertFormat(pos + 1));
      line.end = end;
      line.ascent = ascent;
      line.height = ascent + descent;
      line.y = y;
      if (para.Alignment != taLeftJustify) {
        const int slack = std::max(0, avail - x);
        line.x += para.Alignment == taCenter ? slack / 2 : slack;
      }
      y += line.height;
      lines.push_back(line);
      first = false;
      pos = end < pe && text[static_cast<size_t>(end)] == '\v' ? end + 1 : end;
    } while (pos < pe);
  }
  return lines;
}

int TCustomRichEdit::ContentHeight() {
  HDC dc = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  const std::vector<TLine> lines = layout(&canvas, 0, doc_.Length(), format_rect().Width(), 96);
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  return lines.empty() ? 0 : lines.back().y + lines.back().height;
}

void TCustomRichEdit::update_scroll() { scroll_dirty_ = true; }

void TCustomRichEdit::measure_scroll() {
  scroll_dirty_ = false;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = doc_.Length() == 0 ? 0 : ContentHeight();
  info.nPage = static_cast<UINT>(std::max(0, format_rect().Height()));
  MergeScrollInfo(bars_.Bar(SB_VERT), info);
}

void TCustomRichEdit::Resize() {
  TCustomControl::Resize();
  update_scroll();
}

void TCustomRichEdit::draw_lines(TCanvas* canvas, const std::vector<TLine>& lines, int left, int top, int dpi,
                                 int clip_bottom, bool show_selection) {
  const int sel_from = show_selection ? sel_start_ : -1;
  const int sel_to = show_selection ? sel_start_ + sel_length_ : -1;
  const AnsiString& text = doc_.Text();
  HDC dc = canvas->Handle();
  for (const TLine& line : lines) {
    const int y = top + line.y;
    if (y >= clip_bottom) break;
    int x = left + line.x;
    const TRichParaFormat& para = doc_.Paragraph(line.para);
    if (para.Bullet && line.first) {
      const int r = std::max(2, MulDiv(3, dpi, 96));
      const int bx = left + twips_to_px(para.LeftIndentTwips, dpi) + twips_to_px(para.FirstIndentTwips, dpi);
      canvas->Pen()->SetColor(clWindowText);
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(clWindowText);
      canvas->Ellipse(bx + r / 2, y + line.height / 2 - r / 2 - 1, bx + r / 2 + r, y + line.height / 2 + r / 2);
    }
    auto draw = [&](int from, int to, const TRichCharFormat& f, bool selected) {
      select_format(canvas, f, dpi);
      const AnsiString piece = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
      TEXTMETRIC tm;
      const int w = canvas->TextWidth(piece);
      GetTextMetrics(dc, &tm);
      if (selected) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clHighlight);
        canvas->FillRect(Rect(x, y, x + w, y + line.height));
        canvas->Font()->SetColor(clHighlightText);
      }
      canvas->Brush()->SetStyle(bsClear);
      canvas->TextOut(x, y + line.ascent - tm.tmAscent, piece);
      x += w;
    };
    const int caret_x = sel_length_ == 0 && sel_from >= line.start && sel_from <= line.end ? -2 : -1;
    int caret_at = -1;
    doc_.ForEachRun(line.start, line.end, [&](int rs, int re, const TRichCharFormat& f) {
      // A run splits where the selection starts and ends.
      const int a = std::clamp(sel_from, rs, re), b = std::clamp(sel_to, rs, re);
      if (caret_x == -2 && sel_from >= rs && sel_from <= re) {
        select_format(canvas, f, dpi);
        caret_at = x + canvas->TextWidth(text.substr(static_cast<size_t>(rs), static_cast<size_t>(sel_from - rs)));
      }
      if (rs < a) draw(rs, a, f, false);
      if (a < b) draw(a, b, f, true);
      if (b < re) draw(b, re, f, false);
    });
    if (caret_x == -2) {
      if (caret_at < 0) caret_at = x;
      canvas->Pen()->SetColor(clWindowText);
      canvas->MoveTo(caret_at, y);
      canvas->LineTo(caret_at, y + line.height);
    }
  }
}

void TCustomRichEdit::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  if (border_style_ == bsSingle)
    control_paint::sunken_box(c, r, background_);
  else {
    c->Brush()->SetColor(background_);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  const TRect area = InflateRect(format_rect(), border_style_ == bsSingle ? -3 : 0, border_style_ == bsSingle ? -2 : 0);
  const std::vector<TLine> lines = layout(c, 0, doc_.Length(), area.Width(), 96);
  const int saved = SaveDC(c->Handle());
  IntersectClipRect(c->Handle(), area.Left, area.Top, area.Right, area.Bottom);
  if (scroll_dirty_) measure_scroll();
  draw_lines(c, lines, area.Left, area.Top - bars_.Bar(SB_VERT).nPos, 96, area.Bottom,
             Focused() || (!hide_selection_ && sel_length_ > 0));
  RestoreDC(c->Handle(), saved);
}

// ---- keyboard

void TCustomRichEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  switch (key) {
    case VK_LEFT: SetSelStart(sel_length_ ? sel_start_ : sel_start_ - 1); break;
    case VK_RIGHT: SetSelStart(sel_length_ ? sel_start_ + sel_length_ : sel_start_ + 1); break;
    case VK_HOME: SetSelStart(0); break;
    case VK_END: SetSelStart(doc_.Length()); break;
    case VK_DELETE:
      if (read_only_) break;
      if (sel_length_ == 0 && sel_start_ < doc_.Length()) sel_length_ = 1;
      if (sel_length_ > 0) SetSelText("");
      break;
    default: return;
  }
  key = 0;
}

void TCustomRichEdit::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  const unsigned char c = static_cast<unsigned char>(key);
  if (c == 0 || read_only_) return;
  if (c == VK_BACK) {
    if (sel_length_ == 0 && sel_start_ > 0) {
      --sel_start_;
      sel_length_ = 1;
    }
    if (sel_length_ > 0) SetSelText("");
    return;
  }
  if (c == '\r') {
    SetSelText("\r");
    return;
  }
  if (c < 32 && c != '\t') return;
  SetSelText(AnsiString(1, key));
}

// ---- streaming and messages

LRESULT TCustomRichEdit::stream_in(WPARAM flags, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  es->dwError = 0;
  AnsiString data;
  std::vector<uint8_t> buffer(static_cast<size_t>(stream_buffer_size_));
  for (;;) {
    LONG done = 0;
    const DWORD result = es->pfnCallback(es->dwCookie, buffer.data(), stream_buffer_size_, &done);
    if (result != 0) {
      es->dwError = result;
      return 0;
    }
    if (done <= 0) break;
    done = std::min<LONG>(done, stream_buffer_size_);
    if (static_cast<int64_t>(data.size()) + done > kMaxStreamBytes) {
      es->dwError = kStreamTooLong;
      return 0;
    }
    data.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(done));
  }
  TRichDocument read;
  read.SetDefaultFormat(doc_.DefaultFormat());
  read.Clear();
  if ((flags & SF_RTF) && IsRtf(data)) {
    AnsiString error;
    if (!ReadRtf(data, doc_.DefaultFormat(), read, error)) {
      es->dwError = kStreamInvalidData;
      return 0;
    }
    if (plain_text_) {
      // Plain-text mode keeps the text only.
      TRichDocument plain;
      plain.SetDefaultFormat(doc_.DefaultFormat());
      plain.Clear();
      plain.Replace(0, 0, read.Text(), doc_.DefaultFormat());
      read = std::move(plain);
    }
  } else {
    read.Replace(0, 0, to_document_text(data), doc_.DefaultFormat());
  }
  const int length = read.Length();
  if (flags & SFF_SELECTION) {
    begin_change();
    TRichDocument merged = doc_;
    // Inserted text keeps its own formats: splice it in piece by piece.
    merged.Replace(sel_start_, sel_length_, "", doc_.DefaultFormat());
    int at = sel_start_;
    read.ForEachRun(0, read.Length(), [&](int rs, int re, const TRichCharFormat& f) {
      merged.Replace(at, 0, read.Text().substr(static_cast<size_t>(rs), static_cast<size_t>(re - rs)), f);
      at += re - rs;
    });
    doc_ = std::move(merged);
    sel_start_ = at;
    sel_length_ = 0;
    changed();
  } else {
    set_document(std::move(read));
    sel_start_ = sel_length_ = 0;
  }
  return length;
}

LRESULT TCustomRichEdit::stream_out(WPARAM flags, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  es->dwError = 0;
  const bool selection = (flags & SFF_SELECTION) != 0;
  const int start = selection ? sel_start_ : 0;
  const int end = selection ? sel_start_ + sel_length_ : doc_.Length();
  AnsiString data;
  if ((flags & SF_RTF) && !plain_text_) {
    data = WriteRtf(doc_, start, end);
  } else {
    TRichDocument part;
    part.Replace(0, 0, doc_.Text().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)),
                 doc_.DefaultFormat());
    data = part.PlainText();
  }
  size_t written = 0;
  while (written < data.size()) {
    const LONG count = static_cast<LONG>(std::min<size_t>(data.size() - written, static_cast<size_t>(stream_buffer_size_)));
    LONG done = 0;
    std::vector<uint8_t> chunk(data.begin() + static_cast<std::ptrdiff_t>(written),
                               data.begin() + static_cast<std::ptrdiff_t>(written) + count);
    const DWORD result = es->pfnCallback(es->dwCookie, chunk.data(), count, &done);
    if (result != 0) {
      es->dwError = result;
      break;
    }
    if (done <= 0) break;
    written += static_cast<size_t>(std::min(done, count));
  }
  return static_cast<LRESULT>(written);
}

LRESULT TCustomRichEdit::format_range(bool render, FORMATRANGE* fr) {
  if (!fr) return 0;  // releases cached information: none is kept
  HDC dc = fr->hdc ? fr->hdc : fr->hdcTarget;
  if (!dc) return 0;
  const int dpi_x = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
  const int dpi_y = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  const TRect px = Rect(MulDiv(fr->rc.Left, dpi_x, 1440), MulDiv(fr->rc.Top, dpi_y, 1440),
                        MulDiv(fr->rc.Right, dpi_x, 1440), MulDiv(fr->rc.Bottom, dpi_y, 1440));
  const int from = std::clamp<int>(fr->chrg.cpMin, 0, doc_.Length());
  const int to = fr->chrg.cpMax < 0 ? doc_.Length() : std::clamp<int>(fr->chrg.cpMax, from, doc_.Length());
  TCanvas canvas;
  canvas.SetHandle(dc);
  std::vector<TLine> lines = layout(&canvas, from, to, std::max(1, px.Width()), dpi_x);
  // The lines that fit; at least one, so that a caller paging through makes progress.
  size_t fit = 0;
  int used = 0;
  while (fit < lines.size() && (fit == 0 || lines[fit].y + lines[fit].height <= px.Height())) {
    used = lines[fit].y + lines[fit].height;
    ++fit;
  }
  lines.resize(fit);
  if (render && !lines.empty()) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, px.Left, px.Top, px.Right, px.Bottom);
    draw_lines(&canvas, lines, px.Left, px.Top, dpi_x, px.Bottom, false);
    RestoreDC(dc, saved);
  }
  canvas.SetHandle(nullptr);
  fr->rc.Bottom = fr->rc.Top + MulDiv(used, 1440, dpi_y);
  if (lines.empty()) return from;
  int next = lines.back().end;
  // Skip the break that ends the last line placed.
  if (next < to && (doc_.Text()[static_cast<size_t>(next)] == '\r' || doc_.Text()[static_cast<size_t>(next)] == '\v'))
    ++next;
  return next;
}

void TCustomRichEdit::Dispatch(TMessage& m) {
  // The content is measured when someone asks, not after every change.
  if (m.Msg == CM_GETWINDOWSCROLLINFO && scroll_dirty_) measure_scroll();
  if (bars_.Handle(m)) return;
  switch (m.Msg) {
    case WM_SETTEXT:
      TCustomControl::Dispatch(m);
      if (!syncing_) {
        const char* text = reinterpret_cast<const char*>(m.LParam);
        TRichDocument doc;
        doc.SetDefaultFormat(doc_.DefaultFormat());
        doc.Clear();
        doc.Replace(0, 0, to_document_text(text ? AnsiString(text) : AnsiString()), doc_.DefaultFormat());
        begin_change();
        doc_ = std::move(doc);
        sel_start_ = sel_length_ = 0;
        update_scroll();
        Invalidate();
        if (!ComponentState().Contains(csLoading) && OnChange) OnChange(this);
      }
      m.Result = TRUE;
      return;
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(m);
      sync_font();
      Invalidate();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();  // the selection shows while focused
      TCustomControl::Dispatch(m);
      return;
    case CM_COLORCHANGED:
      // Color is the background, as EM_SETBKGNDCOLOR sets it.
      TCustomControl::Dispatch(m);
      background_ = Color();
      Invalidate();
      return;
    case EM_STREAMIN: m.Result = stream_in(m.WParam, reinterpret_cast<EDITSTREAM*>(m.LParam)); return;
    case EM_STREAMOUT: m.Result = stream_out(m.WParam, reinterpret_cast<EDITSTREAM*>(m.LParam)); return;
    case EM_SETTEXTMODE:
      if (doc_.Length() != 0) {
        m.Result = 0x80070057;  // E_INVALIDARG: only an empty control changes mode
        return;
      }
      if (m.WParam & TM_PLAINTEXT) plain_text_ = true;
      if (m.WParam & TM_RICHTEXT) plain_text_ = false;
      m.Result = 0;
      return;
    case EM_GETTEXTMODE: m.Result = plain_text_ ? TM_PLAINTEXT : TM_RICHTEXT; return;
    case EM_SETCHARFORMAT:
    case EM_GETCHARFORMAT: {
      auto* raw = reinterpret_cast<CHARFORMAT*>(m.LParam);
      if (!raw || raw->cbSize < sizeof(CHARFORMAT)) {
        m.Result = 0;
        return;
      }
      if (m.Msg == EM_GETCHARFORMAT) {
        const DWORD mask = raw->dwMask ? raw->dwMask : ~DWORD{0};
        const TRichCharFormat f = m.WParam == SCF_DEFAULT ? doc_.DefaultFormat() : selection_format();
        CHARFORMAT cf = to_charformat(f, mask);
        std::memcpy(raw, &cf, sizeof cf);
        m.Result = static_cast<LRESULT>(mask);
        return;
      }
      CHARFORMAT cf;
      std::memcpy(&cf, raw, sizeof cf);
      apply_char_format(static_cast<UINT>(m.WParam), cf);
      m.Result = 1;
      return;
    }
    case EM_SETBKGNDCOLOR: {
      const TColor previous = ColorToRGB(background_);
      background_ = m.WParam ? clWindow : static_cast<TColor>(m.LParam & 0xFFFFFF);
      Invalidate();
      m.Result = static_cast<LRESULT>(previous);
      return;
    }
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<TRect*>(m.LParam)) *r = format_rect();
      return;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (auto* r = reinterpret_cast<const TRect*>(m.LParam)) {
        rect_ = *r;
        has_rect_ = true;
      } else {
        has_rect_ = false;
      }
      update_scroll();
      if (m.Msg == EM_SETRECT) Invalidate();
      return;
    case EM_FORMATRANGE: m.Result = format_range(m.WParam != 0, reinterpret_cast<FORMATRANGE*>(m.LParam)); return;
    case EM_UNDO:
      if (undo_.empty()) {
        m.Result = 0;
        return;
      }
      doc_ = std::move(undo_.back());
      undo_.pop_back();
      changed();
      m.Result = 1;
      return;
    case EM_CANUNDO: m.Result = !undo_.empty(); return;
    case EM_EXGETSEL:
      if (auto* r = reinterpret_cast<CHARRANGE*>(m.LParam)) *r = {sel_start_, sel_start_ + sel_length_};
      return;
    case EM_EXSETSEL:
      if (auto* r = reinterpret_cast<const CHARRANGE*>(m.LParam)) {
        if (r->cpMin == 0 && r->cpMax == -1) {
          SelectAll();
        } else {
          const int a = std::clamp<int>(r->cpMin, 0, doc_.Length());
          const int b = r->cpMax < 0 ? doc_.Length() : std::clamp<int>(r->cpMax, 0, doc_.Length());
          sel_start_ = std::min(a, b);
          SetSelLength(std::abs(b - a));
        }
      }
      m.Result = sel_start_ + sel_length_;
      return;
    case EM_GETSEL:
      if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = static_cast<DWORD>(sel_start_);
      if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = static_cast<DWORD>(sel_start_ + sel_length_);
      m.Result = MAKELPARAM(sel_start_, sel_start_ + sel_length_);
      return;
    case EM_SETSEL: {
      const int a = static_cast<int>(static_cast<intptr_t>(m.WParam)), b = static_cast<int>(m.LParam);
      CHARRANGE r{a, b};
      Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
      return;
    }
    case EM_SETREADONLY: read_only_ = m.WParam != 0; m.Result = 1; return;
    case EM_SETUNDOLIMIT:
      undo_limit_ = static_cast<size_t>(m.WParam);
      if (undo_.size() > undo_limit_) undo_.erase(undo_.begin(), undo_.end() - static_cast<std::ptrdiff_t>(undo_limit_));
      m.Result = static_cast<LRESULT>(undo_limit_);
      return;
    case EM_SETWORDWRAPMODE:
    case EM_SETEVENTMASK:
    case EM_SETTARGETDEVICE:
    case EM_SCROLLCARET: m.Result = 0; return;
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS; return;
    default: TCustomControl::Dispatch(m);
  }
}
