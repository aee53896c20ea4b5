// TRichEdit: a text box with character and paragraph formats, read and
// written as RTF, and the rich-edit messages that measure and render it.
//
// The content is a TRichDocument (rich_document.h). Layout wraps each
// paragraph at the formatting rectangle's width (EM_GETRECT; the client
// area unless EM_SETRECT set one); the vertical scroll information is
// nMin 0, nMax the content height in pixels, nPage the rectangle's height.
// EM_STREAMIN asks the caller's callback for data, StreamBufferSize bytes at
// a time, until it answers 0 bytes or a non-zero result (which goes to
// dwError and leaves the content as it was); RTF the reader refuses sets
// dwError too. EM_FORMATRANGE lays the text out on a device (its rc in
// twips) and renders it when WParam is non-zero. Every change can be undone
// (EM_UNDO), the last 100 at most unless EM_SETUNDOLIMIT sets another
// limit (0: no undo). Main thread only; the control owns its
// document, its attribute objects and its Lines.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/stream.h"
#include "platform/classes/strings.h"
#include "platform/controls/control_enums.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/rich_document.h"
#include "platform/controls/scroll_info.h"

// ---- rich-edit messages and records
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_EXGETSEL = WM_USER + 52;
inline constexpr UINT EM_EXSETSEL = WM_USER + 55;
inline constexpr UINT EM_FORMATRANGE = WM_USER + 57;
inline constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
inline constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
inline constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
inline constexpr UINT EM_STREAMIN = WM_USER + 73;
inline constexpr UINT EM_STREAMOUT = WM_USER + 74;
inline constexpr UINT EM_SETUNDOLIMIT = WM_USER + 82;
inline constexpr UINT EM_SETTEXTMODE = WM_USER + 89;
inline constexpr UINT EM_GETTEXTMODE = WM_USER + 90;
inline constexpr UINT EM_SETWORDWRAPMODE = WM_USER + 102;

inline constexpr UINT SF_TEXT = 0x0001;
inline constexpr UINT SF_RTF = 0x0002;
inline constexpr UINT SFF_SELECTION = 0x8000;
inline constexpr UINT SCF_DEFAULT = 0x0000;
inline constexpr UINT SCF_SELECTION = 0x0001;
inline constexpr UINT SCF_WORD = 0x0002;
inline constexpr UINT SCF_ALL = 0x0004;
inline constexpr UINT TM_PLAINTEXT = 1;
inline constexpr UINT TM_RICHTEXT = 2;

inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_COLOR = 0x40000000;
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFE_BOLD = 0x0001;
inline constexpr DWORD CFE_ITALIC = 0x0002;
inline constexpr DWORD CFE_UNDERLINE = 0x0004;
inline constexpr DWORD CFE_STRIKEOUT = 0x0008;
inline constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

struct CHARFORMAT {
  UINT cbSize = sizeof(CHARFORMAT);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  uint8_t bCharSet = 0;
  uint8_t bPitchAndFamily = 0;
  char szFaceName[32] = {};
};
static_assert(sizeof(CHARFORMAT) == 60, "CHARFORMAT is a 60-byte record");

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

struct FORMATRANGE {
  HDC hdc = nullptr;
  HDC hdcTarget = nullptr;
  TRect rc;      // twips
  TRect rcPage;  // twips
  CHARRANGE chrg;
};

using DWORD_PTR = uintptr_t;
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, uint8_t* buffer, LONG count, LONG* done);
struct EDITSTREAM {
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

class TCustomRichEdit;

ZERVA_ENUM(TAttributeType, uint8_t, atSelected, atDefaultText);
ZERVA_ENUM(TNumberingStyle, uint8_t, nsNone, nsBullet);

// The character format of the selection (or of the default text): reading
// answers the first selected character's, writing changes them all.
class TTextAttributes : public TPersistent {
  ZERVA_CLASS(TTextAttributes, TPersistent)
  TTextAttributes(TCustomRichEdit* edit, TAttributeType type) : edit_(edit), type_(type) {}

  AnsiString Name() const { return get().Face; }
  void SetName(const AnsiString& value);
  int Size() const { return get().HeightTwips / 20; }
  void SetSize(int value);
  // Pixels at 96 dpi.
  int Height() const { return MulDiv(get().HeightTwips, 96, 1440); }
  void SetHeight(int value);
  TFontStyles Style() const { return get().Style; }
  void SetStyle(TFontStyles value);
  TColor Color() const { return get().Color; }
  void SetColor(TColor value);
  TFontCharset Charset() const { return get().Charset; }
  void SetCharset(TFontCharset value);
  // From a TFont (or another TTextAttributes): every attribute.
  void Assign(TPersistent* source) override;
  void AssignTo(TPersistent* dest) override;

 private:
  TRichCharFormat get() const;
  void set(DWORD mask, const CHARFORMAT& format);

  TCustomRichEdit* edit_;
  TAttributeType type_;
};

// The paragraph format of the paragraphs the selection touches; indents in
// pixels (96 dpi).
class TParaAttributes : public TPersistent {
  ZERVA_CLASS(TParaAttributes, TPersistent)
  explicit TParaAttributes(TCustomRichEdit* edit) : edit_(edit) {}

  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  int FirstIndent() const;
  void SetFirstIndent(int value);
  int LeftIndent() const;
  void SetLeftIndent(int value);
  int RightIndent() const;
  void SetRightIndent(int value);
  TNumberingStyle Numbering() const;
  void SetNumbering(TNumberingStyle value);

 private:
  TCustomRichEdit* edit_;
};

// Lines of a rich edit: one per paragraph. Loading and saving go through
// RTF unless the edit is in plain-text mode.
class TRichEditStrings : public TStrings {
  ZERVA_CLASS(TRichEditStrings, TStrings)
  explicit TRichEditStrings(TCustomRichEdit* edit) : edit_(edit) {}

  int Count() const override;
  AnsiString Strings(int index) const override;
  void SetString(int index, const AnsiString& s) override;
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;
  void SetText(const AnsiString& text) override;
  // EReadError "Failed to load stream" for RTF the reader refuses; for more
  // than the editor's 256 MB, EReadError naming the file a TFileStream reads
  // ('Cannot read file "...". File too large; a rich edit takes at most
  // 256 MB'), before anything is read when the stream's size tells;
  // EOutOfMemory when it does not fit in memory; the stream's read errors
  // pass.
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream);

 private:
  TCustomRichEdit* edit_;
};

class TCustomRichEdit : public TCustomControl {
  ZERVA_CLASS(TCustomRichEdit, TCustomControl)
  explicit TCustomRichEdit(TComponent* owner);
  ~TCustomRichEdit() override;

  TRichEditStrings* Lines() { return lines_.get(); }
  void SetLines(TStrings* value) { lines_->Assign(value); }
  const TRichDocument& Document() const { return doc_; }
  TTextAttributes* SelAttributes() { return sel_attributes_.get(); }
  void SetSelAttributes(TTextAttributes* value) { sel_attributes_->Assign(value); }
  TTextAttributes* DefAttributes() { return def_attributes_.get(); }
  void SetDefAttributes(TTextAttributes* value) { def_attributes_->Assign(value); }
  TParaAttributes* Paragraph() { return paragraph_.get(); }

  bool PlainText() const { return plain_text_; }
  void SetPlainText(bool value) { plain_text_ = value; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value) { read_only_ = value; }
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool value) { hide_selection_ = value; }
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle value);

  int SelStart() const { return sel_start_; }
  void SetSelStart(int value);
  int SelLength() const { return sel_length_; }
  void SetSelLength(int value);
  AnsiString SelText() const;
  // Replaces the selection with text in the insertion format.
  void SetSelText(const AnsiString& text);
  void SelectAll();
  void Clear();

  // The bytes EM_STREAMIN asks its callback for at a time (at least 1).
  int StreamBufferSize() const { return stream_buffer_size_; }
  void SetStreamBufferSize(int value) { stream_buffer_size_ = std::max(1, value); }
  // The height of the laid-out content in pixels.
  int ContentHeight();

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void Resize() override;

 private:
  friend class TTextAttributes;
  friend class TParaAttributes;
  friend class TRichEditStrings;

  struct TLine {
    int start = 0;
    int end = 0;  // without the break
    int para = 0;
    int x = 0;    // from the left of the layout area
    int y = 0;
    int height = 0;
    int ascent = 0;
    bool first = false;  // the paragraph's first line
  };

  // Lays out [from, to) in width pixels for a device of dpi dots per inch.
  std::vector<TLine> layout(TCanvas* canvas, int from, int to, int width, int dpi);
  // Draws the lines; show_selection marks the selection (and the caret,
  // when it is empty).
  void draw_lines(TCanvas* canvas, const std::vector<TLine>& lines, int left, int top, int dpi, int clip_bottom,
                  bool show_selection);
  void select_format(TCanvas* canvas, const TRichCharFormat& format, int dpi);
  TRect format_rect() const;

  // Changes: every edit goes through begin_change / changed.
  void begin_change();
  void changed();
  void set_document(TRichDocument doc);
  void replace(int start, int length, const AnsiString& text);
  void apply_char_format(UINT scope, const CHARFORMAT& format);
  TRichCharFormat selection_format() const;
  void change_paragraphs(const std::function<void(TRichParaFormat&)>& apply);
  // Marks the scroll information stale; measure_scroll renews it.
  void update_scroll();
  void measure_scroll();
  void sync_font();

  LRESULT stream_in(WPARAM flags, EDITSTREAM* stream);
  LRESULT stream_out(WPARAM flags, EDITSTREAM* stream);
  LRESULT format_range(bool render, FORMATRANGE* range);

  TRichDocument doc_;
  std::vector<TRichDocument> undo_;
  size_t undo_limit_ = 100;  // EM_SETUNDOLIMIT; 0 keeps no undo
  std::unique_ptr<TRichEditStrings> lines_;
  std::unique_ptr<TTextAttributes> sel_attributes_;
  std::unique_ptr<TTextAttributes> def_attributes_;
  std::unique_ptr<TParaAttributes> paragraph_;
  TWindowScrollBars bars_;
  TRect rect_;
  bool has_rect_ = false;
  TColor background_ = clWindow;
  TRichCharFormat insert_format_;
  bool has_insert_format_ = false;
  int sel_start_ = 0;
  int sel_length_ = 0;
  int stream_buffer_size_ = 4096;
  bool plain_text_ = false;
  bool read_only_ = false;
  bool hide_selection_ = true;
  bool word_wrap_ = true;
  bool syncing_ = false;
  bool scroll_dirty_ = true;
  TBorderStyle border_style_ = bsSingle;
};

class TRichEdit : public TCustomRichEdit {
  ZERVA_CLASS(TRichEdit, TCustomRichEdit)
  explicit TRichEdit(TComponent* owner) : TCustomRichEdit(owner) {}
};
