// The style path of a view fact: its own Appearance first, then its
// effective stylesheet for whatever Appearance leaves open.
//
// A view fact owns one TFactStyler. get_style fills the result style for a
// cell and keeps it for that cell's datapoint: asked again for the same
// datapoint it answers without filling, until Appearance or the stylesheet
// (any stylesheet of its base chain, any style its rules use) reports a
// change. The styler does not own the stylesheet.
#pragma once

#include <cstdint>

#include "components/views/zerva_stylesheet.h"

class TFactStyler {
 public:
  TFactStyler();
  TFactStyler(const TFactStyler&) = delete;
  TFactStyler& operator=(const TFactStyler&) = delete;

  // The fact's own properties; they beat every rule.
  TZervaStyle& appearance() { return appearance_; }

  // The style of the cell whose datapoint is identified by point_key, from
  // sheet (null: the built-in stylesheet). The result lives in the styler.
  const TZervaStyle& get_style(const TZervaStylesheet* sheet, const TStyledDatapoint& point,
                               const TStyledFact* fact, uint64_t point_key);
  // Forgets the cached result.
  void invalidate() { valid_ = false; }
  // How many times a stylesheet was asked (for tests and diagnostics).
  int fills() const { return fills_; }

 private:
  TZervaStyle appearance_;
  TZervaStyle result_;
  notify_listener_t listener_;
  WRefPassive::TWeakRefBase<TZervaStylesheet> sheet_;
  uint64_t key_ = 0;
  bool valid_ = false;
  int fills_ = 0;
};

// A cell's text: the stylesheet's status text when the value carries a
// calculation status, else the value in the style's number format.
AnsiString StyledCellText(const TZervaStatusTexts& texts, const TZervaStyle& style, double value);
