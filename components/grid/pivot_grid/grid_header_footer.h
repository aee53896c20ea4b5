// What the pivot grid offers about its header and footer to the editors that
// change them (the header/footer pages of the editors package).
//
// The grid's footer settings implement THeaderFooterSettingsIntf, its header
// settings the same with AboveTitle, and the grid implements
// THeaderFooterGridIntf. The settings belong to the grid; the editors only
// borrow them while a page is open.
#pragma once

#include "platform/graphics/color.h"

class TStrings;

class THeaderFooterSettingsIntf {
 public:
  virtual ~THeaderFooterSettingsIntf() = default;

  // Rich or plain text; its whole text joins the lines with line breaks.
  virtual TStrings* Text() = 0;
  // -1: automatic height.
  virtual int Height() const = 0;
  virtual void SetHeight(int value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool value) = 0;
  virtual bool UseOnExport() const = 0;
  virtual void SetUseOnExport(bool value) = 0;
  virtual TColor BkColor() const = 0;
  virtual void SetBkColor(TColor value) = 0;
  // Header only: the header is drawn above the grid's title.
  virtual bool AboveTitle() const { return false; }
  virtual void SetAboveTitle(bool) {}
  // Tells the grid that a setting changed (0x100 after Height, Visible or
  // AboveTitle were set directly).
  virtual void changed(unsigned bits) = 0;
};

class THeaderFooterGridIntf {
 public:
  virtual ~THeaderFooterGridIntf() = default;
  virtual THeaderFooterSettingsIntf* header_settings() = 0;
  virtual THeaderFooterSettingsIntf* footer_settings() = 0;
};
