/*
 * Holds the colours, fonts and options of the grid's visual elements and reports their changes to
 * the grid. The colour and option setters compare first, then hand a bit mask to changed(), which
 * passes it to the owner at once or, inside an Assign, gathers it until end_change. Assign
 * brackets the assign of the concrete class, which copies its own options and then calls the base
 * for colour and font. init() restores the defaults silently, and the same defaults decide whether
 * colour, font and caption are stored.
 */
#include "components/grid/pivot_grid/grid_element_style.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/graphics/color_ident.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/graphics/gdi_const.h"

using Zervacube::TZervaCustomFont;

// The stored functions leave out a colour, font or caption that still equals its default. The
// title's text is not stored at all, as it belongs to the view.
ZERVA_PUBLISHED(TGridElementStyle,
                Property("BkColor", &TGridElementStyle::get_bk_color, &TGridElementStyle::set_bk_color)
                    .Type(TColorTypeInfo())
                    .Stored(&TGridElementStyle::bk_color_stored),
                Property("Font", &TGridElementStyle::get_font, &TGridElementStyle::set_font)
                    .Stored(&TGridElementStyle::font_stored))
ZERVA_PUBLISHED(TTitleSettings,
                Property("Visible", &TTitleSettings::get_visible, &TTitleSettings::set_visible).Default(true),
                Property("Text", &TTitleSettings::get_text, &TTitleSettings::set_text).Stored(false),
                Property("Alignment", &TTitleSettings::get_alignment, &TTitleSettings::set_alignment)
                    .Default(taLeftJustify))
ZERVA_PUBLISHED(TDimFilterSettings,
                Property("AllowFilter", &TDimFilterSettings::get_allow_filter, &TDimFilterSettings::set_allow_filter)
                    .Default(true),
                Property("ShowHiddenValues", &TDimFilterSettings::get_show_hidden_values,
                         &TDimFilterSettings::set_show_hidden_values)
                    .Default(false))
ZERVA_PUBLISHED(TFactsHeadingSettings,
                Property("AlwaysVisible", &TFactsHeadingSettings::get_always_visible,
                         &TFactsHeadingSettings::set_always_visible)
                    .Default(false))
ZERVA_PUBLISHED(TFactsListSettings,
                Property("AllowFilter", &TFactsListSettings::get_allow_filter, &TFactsListSettings::set_allow_filter)
                    .Default(true),
                Property("ListInactiveFacts", &TFactsListSettings::get_list_inactive_facts,
                         &TFactsListSettings::set_list_inactive_facts)
                    .Default(false),
                Property("Caption", &TFactsListSettings::get_caption, &TFactsListSettings::set_caption)
                    .Stored(&TFactsListSettings::store_caption),
                Property("ShowBitmap", &TFactsListSettings::get_show_bitmap, &TFactsListSettings::set_show_bitmap)
                    .Default(true))

namespace {

struct ElementDefaults {
  TFontStyles style;
  TColor font_color;
  TColor bk_color;
};

// Starting look of each element in system colours; header and footer leave the switch and get the
// plain window colours, as would a value not listed.
ElementDefaults defaults_of(TGridVisualElement type) {
  const TFontStyles bold{fsBold};
  switch (type) {
    case veDimValue: return {{}, clBtnText, clBtnFace};
    case veDimTitle: return {bold, clCaptionText, clActiveCaption};
    case veDimTitleInactive: return {bold, clInactiveCaptionText, clInactiveCaption};
    case veDimTitleDragging: return {bold, clCaptionText, clBackground};
    case veDimFilter: return {{}, clBtnText, clBtnFace};
    case veFactsHeading: return {{}, clBtnText, clBtnFace};
    case veFactsList: return {{}, clHighlightText, clMenuHighlight};
    case veTitle: return {bold, clBtnText, clBtnFace};
    case veHeader:
    case veFooter: break;
  }
  return {{}, clWindowText, clWindow};
}

AnsiString default_facts_caption() { return Zervacube::LocalizeTextMessage(TXT_G_FACT_HEADER); }

}  // namespace

// ---- TGridElementStyle

TGridElementStyle::TGridElementStyle(TGridVisualElement type, TZervaGrid* grid)
    : owner_(grid), type_(type), font_(std::make_unique<TZervaCustomFont>()) {
  // Sets only the base part; each derived constructor runs its own init() afterwards, which goes
  // through this one again.
  TGridElementStyle::init();
}

TGridElementStyle::~TGridElementStyle() = default;

TPersistent* TGridElementStyle::GetOwner() { return owner_; }

void TGridElementStyle::detach_font() { font_->OnChange = TNotifyEvent(); }

// A style without a grid has nobody to tell, so its font stays silent.
void TGridElementStyle::attach_font() {
  if (owner_) font_->OnChange = TNotifyEvent(this, &TGridElementStyle::font_changed);
}

// The font is detached while it is rewritten, since its setters would report changes. Clearing
// pending_ drops what was gathered before, so a reset reaches the grid only if the caller tells
// it.
void TGridElementStyle::init() {
  detach_font();
  GetDefaultFont(font_.get());
  bk_color_ = GetDefaultBkColor();
  pending_ = 0;
  attach_font();
}

TFont* TGridElementStyle::GetDefaultFont(TFont* font) const {
  if (!font) RaiseNullArgument();
  const ElementDefaults d = defaults_of(type_);
  font->SetName("MS Sans Serif");
  font->SetSize(8);
  font->SetStyle(d.style);
  font->SetColor(d.font_color);
  font->SetCharset(DEFAULT_CHARSET);
  font->SetPitch(fpDefault);
  return font;
}

TColor TGridElementStyle::GetDefaultBkColor() const { return defaults_of(type_).bk_color; }

// However many setters run in between, the grid gets one report. The count is brought back down on
// an error too, otherwise later changes would be held back for good.
void TGridElementStyle::Assign(TPersistent* source) {
  if (source == this) return;
  begin_change();
  try {
    assign(source);
  } catch (...) {
    end_change();
    throw;
  }
  end_change();
}

void TGridElementStyle::end_change() {
  // Adds no bits of its own: element_changed is called even when the gathered mask is 0, as after
  // assigning an equal style.
  if (--update_count_ == 0) changed(0);
}

void TGridElementStyle::assign(TPersistent* source) {
  auto* style = dynamic_cast<TGridElementStyle*>(source);
  // Null and foreign sources are left to the base class.
  if (!style) {
    TWRefPersistent::Assign(source);
    return;
  }
  set_bk_color(style->get_bk_color());
  // The platform font reports every Assign; only a real change counts here.
  const TFont& src = *style->font_;
  // is_equal leaves out Height, so it is compared separately.
  if (!is_equal(*font_, src) || font_->Height() != src.Height()) font_->Assign(style->font_.get());
}

void TGridElementStyle::changed(unsigned bits) {
  pending_ |= bits;
  if (update_count_ != 0) return;
  // Taken and cleared before the call, so that a change made inside element_changed starts with an
  // empty mask. Gathered bits add up: 0x100 from the font and 0x200 from the colour arrive as one
  // 0x300.
  const unsigned gathered = pending_;
  pending_ = 0;
  if (owner_) owner_->element_changed(this, gathered);
}

void TGridElementStyle::font_changed(TObject*) { changed(0x100); }

void TGridElementStyle::set_bk_color(TColor c) {
  if (c == bk_color_) return;
  bk_color_ = c;
  changed(0x200);
}

bool TGridElementStyle::bk_color_stored() const { return bk_color_ != GetDefaultBkColor(); }

int TGridElementStyle::get_height() const { return element_height(font_->Height(), 8); }

// Copies into the style's own font and does not keep value; the report comes through font_changed.
void TGridElementStyle::set_font(TFont* value) { font_->Assign(value); }

// Compares with a freshly built default font, so the answer follows GetDefaultFont when the
// defaults are edited.
bool TGridElementStyle::font_stored() const {
  TFont def;
  GetDefaultFont(&def);
  return !is_equal(*font_, def);
}

bool TGridElementStyle::is_equal(const TFont& a, const TFont& b) {
  return a.Name() == b.Name() && a.Size() == b.Size() && a.Style() == b.Style() && a.Charset() == b.Charset() &&
         a.Color() == b.Color() && a.Pitch() == b.Pitch();
}

// ---- TTitleSettings

TTitleSettings::TTitleSettings(TZervaGrid* grid) : TGridElementStyle(veTitle, grid) { init(); }

void TTitleSettings::init() {
  TGridElementStyle::init();
  visible_ = true;
  alignment_ = taLeftJustify;
}

void TTitleSettings::set_visible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  changed(0x100);
}

void TTitleSettings::set_alignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  changed(0x200);
}

// The text lives in the view as its caption, so nothing is kept here; without a grid it reads
// empty and set_text does nothing.
AnsiString TTitleSettings::get_text() const { return grid() ? grid()->get_view()->get_caption() : AnsiString(); }

void TTitleSettings::set_text(const AnsiString& value) {
  if (grid()) grid()->get_view()->set_caption(value);
}

void TTitleSettings::assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TTitleSettings*>(source)) {
    visible_ = s->visible_;
    alignment_ = s->alignment_;
  }
  TGridElementStyle::assign(source);
}

// ---- TDimFilterSettings

TDimFilterSettings::TDimFilterSettings(TZervaGrid* grid) : TGridElementStyle(veDimFilter, grid) { init(); }

void TDimFilterSettings::init() {
  TGridElementStyle::init();
  allow_filter_ = true;
  show_hidden_ = false;
}

void TDimFilterSettings::set_allow_filter(bool value) {
  if (value == allow_filter_) return;
  allow_filter_ = value;
  changed(0x100);
}

// A source of another element type still gives its colour and font; the filter options are taken
// only from the same class.
void TDimFilterSettings::assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TDimFilterSettings*>(source)) {
    set_allow_filter(s->allow_filter_);
    show_hidden_ = s->show_hidden_;
  }
  TGridElementStyle::assign(source);
}

// ---- TFactsHeadingSettings

TFactsHeadingSettings::TFactsHeadingSettings(TZervaGrid* grid) : TGridElementStyle(veFactsHeading, grid) {
  init();
}

void TFactsHeadingSettings::init() {
  TGridElementStyle::init();
  always_visible_ = false;
}

void TFactsHeadingSettings::set_always_visible(bool value) {
  if (value == always_visible_) return;
  always_visible_ = value;
  changed(0x100);
}

// Called from Assign, so the setter's bit waits for end_change together with those of the base.
void TFactsHeadingSettings::assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TFactsHeadingSettings*>(source)) set_always_visible(s->always_visible_);
  TGridElementStyle::assign(source);
}

// ---- TFactsListSettings

TFactsListSettings::TFactsListSettings(TZervaGrid* grid) : TGridElementStyle(veFactsList, grid) { init(); }

void TFactsListSettings::init() {
  TGridElementStyle::init();
  allow_filter_ = true;
  show_bitmap_ = true;
  list_inactive_ = false;
  caption_ = default_facts_caption();
}

void TFactsListSettings::set_caption(const AnsiString& value) {
  if (value == caption_) return;
  caption_ = value;
  changed(0x100);
}

// Compares with the message as localized now. If that text has changed since init(), an untouched
// caption counts as set and is stored.
bool TFactsListSettings::store_caption() const { return caption_ != default_facts_caption(); }

void TFactsListSettings::set_allow_filter(bool value) {
  if (value == allow_filter_) return;
  allow_filter_ = value;
  changed(0x100);
}

// Reports 0x200, unlike the other options of the list, which report 0x100.
void TFactsListSettings::set_list_inactive_facts(bool value) {
  if (value == list_inactive_) return;
  list_inactive_ = value;
  changed(0x200);
}

void TFactsListSettings::set_show_bitmap(bool value) {
  if (value == show_bitmap_) return;
  show_bitmap_ = value;
  changed(0x100);
}

// Going through the setters means that only options that really differ add their bits to the one
// report.
void TFactsListSettings::assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TFactsListSettings*>(source)) {
    set_allow_filter(s->allow_filter_);
    set_caption(s->caption_);
    set_show_bitmap(s->show_bitmap_);
    set_list_inactive_facts(s->list_inactive_);
  }
  TGridElementStyle::assign(source);
}
