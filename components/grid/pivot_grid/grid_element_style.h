// Element styles of the pivot grid: one object per kind of visual element
// (dimension value cells, dimension titles in three states, the drop-down
// filter lists, the facts heading, the facts list item, the title, the
// header and the footer), each with a font and a background colour; the
// settings classes add the switches and captions of their element.
//
// The grid owns every style it publishes and is told of each change through
// TZervaGrid::element_changed: 0x100 when sizes or layout may change, 0x200
// when only the look changes. A setter reports only a real change; one
// Assign reports once, with the bits of everything it changed. A style
// without an owner (a free-standing copy) reports nothing. Font and BkColor
// are stored only when they differ from the element's defaults. The header
// and footer settings live in grid_footer_settings.h. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <memory>

#include "components/foundation/element_height.h"
#include "components/foundation/wref_objects.h"
#include "components/foundation/zerva_custom_font.h"
#include "platform/classes/type_info.h"
#include "platform/controls/control_enums.h"
#include "platform/graphics/color.h"

class TZervaGrid;

ZERVA_ENUM(TGridVisualElement, uint8_t, veDimValue, veDimTitle, veDimTitleInactive, veDimTitleDragging,
           veDimFilter, veFactsHeading, veFactsList, veTitle, veHeader, veFooter);

class TGridElementStyle : public TWRefPersistent {
  ZERVA_CLASS(TGridElementStyle, TWRefPersistent)

  // grid may be null: a copy that reports nothing. Every constructor ends
  // with its class's init, so building the defaults reports nothing.
  TGridElementStyle(TGridVisualElement type, TZervaGrid* grid);
  ~TGridElementStyle() override;

  TGridVisualElement type() const { return type_; }
  TZervaGrid* grid() const { return owner_; }

  TPersistent* GetOwner() override;

  // Nothing for the style itself; otherwise the virtual assign inside one
  // bracket, which then reports the gathered bits once (possibly 0).
  void Assign(TPersistent* source) override;

  // Writes the element's default font into font and returns it;
  // EOLAPValueError 21 for null.
  TFont* GetDefaultFont(TFont* font) const;
  TColor GetDefaultBkColor() const;

  virtual void changed(unsigned bits);
  virtual void assign(TPersistent* source);
  // The element's defaults, written without a report.
  virtual void init();
  virtual TColor get_bk_color() const { return bk_color_; }
  virtual void set_bk_color(TColor c);
  virtual bool bk_color_stored() const;
  // |Font.Height| + 8: the height of title rows, the facts list and heading.
  // The font's height in pixels plus 8, at most kMaxElementHeight.
  virtual int get_height() const;

  Zervacube::TZervaCustomFont* get_font() const { return font_.get(); }
  void set_font(TFont* value);
  bool font_stored() const;
  // Name, size, style set, character set, colour and pitch equal.
  static bool is_equal(const TFont& a, const TFont& b);

 protected:
  // Bracket around a group of changes: reports once when the last closes.
  void begin_change() { ++update_count_; }
  void end_change();

 private:
  void font_changed(TObject* sender);
  void detach_font();
  void attach_font();

  TZervaGrid* owner_;
  TGridVisualElement type_;
  std::unique_ptr<Zervacube::TZervaCustomFont> font_;
  TColor bk_color_ = clWindow;
  unsigned pending_ = 0;
  int update_count_ = 0;
};

class TTitleSettings : public TGridElementStyle {
  ZERVA_CLASS(TTitleSettings, TGridElementStyle)
  explicit TTitleSettings(TZervaGrid* grid);

  bool get_visible() const { return visible_; }
  void set_visible(bool value);
  TAlignment get_alignment() const { return alignment_; }
  void set_alignment(TAlignment value);
  // The caption of the grid's view (made on first use); empty without grid.
  AnsiString get_text() const;
  void set_text(const AnsiString& value);

  void assign(TPersistent* source) override;
  void init() override;

 private:
  bool visible_ = true;
  TAlignment alignment_ = taLeftJustify;
};

class TDimFilterSettings : public TGridElementStyle {
  ZERVA_CLASS(TDimFilterSettings, TGridElementStyle)
  explicit TDimFilterSettings(TZervaGrid* grid);

  bool get_allow_filter() const { return allow_filter_; }
  void set_allow_filter(bool value);
  bool get_show_hidden_values() const { return show_hidden_; }
  void set_show_hidden_values(bool value) { show_hidden_ = value; }

  void assign(TPersistent* source) override;
  void init() override;

 private:
  bool allow_filter_ = true;
  bool show_hidden_ = false;
};

class TFactsHeadingSettings : public TGridElementStyle {
  ZERVA_CLASS(TFactsHeadingSettings, TGridElementStyle)
  explicit TFactsHeadingSettings(TZervaGrid* grid);

  bool get_always_visible() const { return always_visible_; }
  void set_always_visible(bool value);

  void assign(TPersistent* source) override;
  void init() override;

 private:
  bool always_visible_ = false;
};

class TFactsListSettings : public TGridElementStyle {
  ZERVA_CLASS(TFactsListSettings, TGridElementStyle)
  explicit TFactsListSettings(TZervaGrid* grid);

  const AnsiString& get_caption() const { return caption_; }
  void set_caption(const AnsiString& value);
  // The caption differs from the localised default ("Facts").
  bool store_caption() const;
  bool get_allow_filter() const { return allow_filter_; }
  void set_allow_filter(bool value);
  bool get_list_inactive_facts() const { return list_inactive_; }
  void set_list_inactive_facts(bool value);
  bool get_show_bitmap() const { return show_bitmap_; }
  void set_show_bitmap(bool value);

  void assign(TPersistent* source) override;
  void init() override;

 private:
  AnsiString caption_;
  bool allow_filter_ = true;
  bool list_inactive_ = false;
  bool show_bitmap_ = true;
};
