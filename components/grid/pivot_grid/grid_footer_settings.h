// The header and footer of the pivot grid: element styles that add a text
// (rich text when its first line opens an RTF group, else plain text), a
// height (-1: measured), visibility, the export switch and, for the footer,
// the title's background colour while ParentColor is set.
//
// The text is measured and drawn through a rich edit window that the grid
// gives (hidden, as wide as the frame the text is drawn in); the settings
// own their string list and the measured height, which every change drops.
// They are what the editors' header/footer pages change
// (THeaderFooterSettingsIntf). Main thread only.
#pragma once

#include <memory>

#include "components/grid/pivot_grid/grid_element_style.h"
#include "components/grid/pivot_grid/grid_header_footer.h"
#include "platform/controls/window_handle.h"

class TCanvas;
class TStrings;
class TStringList;

class TFooterSettings : public TGridElementStyle, public THeaderFooterSettingsIntf {
  ZERVA_CLASS(TFooterSettings, TGridElementStyle)
  explicit TFooterSettings(TZervaGrid* grid);
  TFooterSettings(TGridVisualElement type, TZervaGrid* grid);
  ~TFooterSettings() override;

  int get_height_prop() const { return height_; }
  void set_height_prop(int value);
  bool get_visible() const { return visible_; }
  void set_visible(bool value);
  bool get_parent_color() const { return parent_color_; }
  void set_parent_color(bool value);
  bool get_use_on_export() const { return use_on_export_; }
  void set_use_on_export(bool value) { use_on_export_ = value; }
  TStrings* get_text() const;
  void set_text(TStrings* value);

  // The title's background while ParentColor is set.
  TColor get_bk_color() const override;
  // Nothing when c is what is shown; else ParentColor goes off.
  void set_bk_color(TColor c) override;
  bool bk_color_stored() const override;
  // Drops the measured height first.
  void changed(unsigned bits) override;
  void assign(TPersistent* source) override;
  void init() override;

  // The height the text needs in the rich edit window (whose width must be
  // that of the frame): Height when >= 0 or without a window, else the
  // measured height, kept until the next change or a window of another
  // width. Exception "Error rtf string loading." when the window refuses a
  // plain text.
  int GetHeight(HWND richedit);
  // Draws the text into rect of canvas through the window; nothing without
  // a window or text.
  void Draw(HWND richedit, TCanvas* canvas, const TRect& rect);

  // ---- THeaderFooterSettingsIntf: Height, Visible and AboveTitle are
  // written without a report; the editor reports with changed(0x100).
  TStrings* Text() override { return get_text(); }
  int Height() const override { return height_; }
  void SetHeight(int value) override { height_ = value; }
  bool Visible() const override { return visible_; }
  void SetVisible(bool value) override { visible_ = value; }
  bool UseOnExport() const override { return use_on_export_; }
  void SetUseOnExport(bool value) override { use_on_export_ = value; }
  TColor BkColor() const override { return get_bk_color(); }
  void SetBkColor(TColor value) override { set_bk_color(value); }

 private:
  void init_footer();
  void text_changed(TObject* sender);

  int height_cache_ = -1;
  int cache_width_ = -1;  // the window's width when height_cache_ was measured
  int height_ = -1;
  std::unique_ptr<TStringList> text_;
  bool visible_ = false;
  bool parent_color_ = true;
  bool use_on_export_ = true;
};

class THeaderSettings : public TFooterSettings {
  ZERVA_CLASS(THeaderSettings, TFooterSettings)
  explicit THeaderSettings(TZervaGrid* grid);

  bool get_above_title() const { return above_title_; }
  void set_above_title(bool value);

  void assign(TPersistent* source) override;
  void init() override;

  bool AboveTitle() const override { return above_title_; }
  void SetAboveTitle(bool value) override { above_title_ = value; }

 private:
  bool above_title_ = false;
};
