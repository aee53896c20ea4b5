/*
 * Keeps the text, height, visibility and colour of the two text bands, measures the text for the
 * layout and paints it. Setters that touch size or look, and the string list's change event, end
 * in changed(), which drops the measured height before passing the bits on. GetHeight and Draw
 * each load the text into the caller's rich edit window again before using it.
 */
#include "components/grid/pivot_grid/grid_footer_settings.h"

#include <algorithm>
#include <cstdint>

#include "components/grid/pivot_grid/strings_stream.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/classes/string_list.h"
#include "platform/controls/scroll_info.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"

ZERVA_PUBLISHED(TFooterSettings,
                Property("Height", &TFooterSettings::get_height_prop, &TFooterSettings::set_height_prop).Default(-1),
                Property("Visible", &TFooterSettings::get_visible, &TFooterSettings::set_visible).Default(false),
                Property("ParentColor", &TFooterSettings::get_parent_color, &TFooterSettings::set_parent_color)
                    .Default(true),
                Property("Text", &TFooterSettings::get_text, &TFooterSettings::set_text),
                Property("UseOnExport", &TFooterSettings::get_use_on_export, &TFooterSettings::set_use_on_export)
                    .Default(true))
ZERVA_PUBLISHED(THeaderSettings,
                Property("AboveTitle", &THeaderSettings::get_above_title, &THeaderSettings::set_above_title)
                    .Default(false))

// ---- TFooterSettings

TFooterSettings::TFooterSettings(TZervaGrid* grid) : TFooterSettings(veFooter, grid) {}

TFooterSettings::TFooterSettings(TGridVisualElement type, TZervaGrid* grid) : TGridElementStyle(type, grid) {
  // The list must exist before init(), which clears it.
  init_footer();
  init();
}

// Defined here because the header only forward-declares TStringList, and unique_ptr needs the full
// type to delete it.
TFooterSettings::~TFooterSettings() = default;

void TFooterSettings::init_footer() {
  text_ = std::make_unique<TStringList>();
  text_->OnChange = TNotifyEvent(this, &TFooterSettings::text_changed);
}

void TFooterSettings::init() {
  TGridElementStyle::init();
  // No changed() runs here, so the measured height is dropped by hand.
  height_cache_ = -1;
  visible_ = false;
  parent_color_ = true;
  use_on_export_ = true;
  // The handler is off while the list is cleared, so a reset reports nothing.
  text_->OnChange = TNotifyEvent();
  text_->Clear();
  text_->OnChange = TNotifyEvent(this, &TFooterSettings::text_changed);
  height_ = -1;
}

void TFooterSettings::text_changed(TObject*) { changed(0x100); }

void TFooterSettings::changed(unsigned bits) {
  height_cache_ = -1;
  TGridElementStyle::changed(bits);
}

void TFooterSettings::set_height_prop(int value) {
  if (value == height_) return;
  height_ = value;
  changed(0x100);
}

void TFooterSettings::set_visible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  changed(0x100);
}

void TFooterSettings::set_parent_color(bool value) {
  if (value == parent_color_) return;
  parent_color_ = value;
  changed(0x200);
}

TStrings* TFooterSettings::get_text() const { return text_.get(); }

// The list object stays the same, so pointers from get_text() remain valid; its change event does
// the reporting.
void TFooterSettings::set_text(TStrings* value) { text_->Assign(value); }

TColor TFooterSettings::get_bk_color() const {
  if (parent_color_ && grid()) return grid()->get_title_settings()->get_bk_color();
  return TGridElementStyle::get_bk_color();
}

void TFooterSettings::set_bk_color(TColor c) {
  // Compared with the colour shown: choosing the title's colour while ParentColor is set leaves
  // the flag on.
  if (c == get_bk_color()) return;
  parent_color_ = false;
  TGridElementStyle::set_bk_color(c);
}

bool TFooterSettings::bk_color_stored() const { return !parent_color_ && TGridElementStyle::bk_color_stored(); }

void TFooterSettings::assign(TPersistent* source) {
  TGridElementStyle::assign(source);
  if (auto* s = dynamic_cast<TFooterSettings*>(source)) {
    set_height_prop(s->height_);
    set_visible(s->visible_);
    // Copied after the base part, so the source's flag decides whatever that part did to it.
    set_parent_color(s->parent_color_);
    text_->Assign(s->text_.get());
    use_on_export_ = s->use_on_export_;
  }
}

int TFooterSettings::GetHeight(HWND richedit) {
  // With Height at -1 and no window the result is -1, not a measured height.
  if (height_ >= 0 || !richedit) return std::min(height_, kMaxElementHeight);
  TWinControl* window = FindControl(richedit);
  const int width = window ? window->ClientWidth() : -1;
  // An empty text needs no height at any width; other text wraps, so its height holds only for the
  // width it was measured at.
  if (height_cache_ >= 0 && (text_->Count() == 0 || width == cache_width_)) return height_cache_;
  cache_width_ = width;
  if (text_->Count() == 0) return height_cache_ = 0;
  strings_stream_t state(text_.get());
  stream_strings_in(state, richedit);
  TRect r;
  SendMessage(richedit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(richedit, SB_VERT, &info)) info.nPage = 0;
  // The rectangle is scaled by scroll range over page: 100 high, range 0 to 300, page 100 gives
  // 305 with the margin of 5. Without a page size the ratio becomes 1, giving 105 and no division
  // by zero.
  if (info.nPage == 0) {
    info.nMin = 0;
    info.nMax = 1;
    info.nPage = 1;
  }
  // Signed and wide: a negative rectangle must not turn into a huge height.
  const int64_t h = int64_t{r.Bottom - r.Top} * (int64_t{info.nMax} - info.nMin) / int64_t{info.nPage} + 5;
  height_cache_ = static_cast<int>(std::clamp<int64_t>(h, 0, kMaxElementHeight));
  return height_cache_;
}

void TFooterSettings::Draw(HWND richedit, TCanvas* canvas, const TRect& rect) {
  if (!richedit || !canvas || text_->Count() == 0) return;
  HDC dc = canvas->Handle();
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  // EM_FORMATRANGE takes twips, 1440 to the inch: at 96 dpi t is 15, so 100 pixels become 1500.
  const int t = dpi > 0 ? 1440 / dpi : 15;  // twips per pixel
  FORMATRANGE range;
  range.hdc = dc;
  range.hdcTarget = dc;
  range.rc = Rect(rect.Left * t, rect.Top * t, rect.Right * t, rect.Bottom * t);
  range.chrg.cpMin = 0;
  range.chrg.cpMax = -1;
  strings_stream_t state(text_.get());
  // Plain text brings no formatting, so the style's font is applied; rich text keeps its own.
  if (stream_strings_in(state, richedit) == SF_TEXT) {
    CHARFORMAT format = charformat_of(*get_font());
    SendMessage(richedit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  }
  SendMessage(richedit, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(get_bk_color())));
  SendMessage(richedit, EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
  // A null range frees what the control cached while formatting for this device.
  SendMessage(richedit, EM_FORMATRANGE, 0, 0);
}

// ---- THeaderSettings

THeaderSettings::THeaderSettings(TZervaGrid* grid) : TFooterSettings(veHeader, grid) { init(); }

// While the base constructor runs, init() reaches only the footer's version; the header's
// constructor calls it again to get here.
void THeaderSettings::init() {
  TFooterSettings::init();
  above_title_ = false;
}

void THeaderSettings::set_above_title(bool value) {
  if (value == above_title_) return;
  above_title_ = value;
  changed(0x100);
}

void THeaderSettings::assign(TPersistent* source) {
  if (auto* s = dynamic_cast<THeaderSettings*>(source)) above_title_ = s->above_title_;
  TFooterSettings::assign(source);
}
