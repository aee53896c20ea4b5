// Buttons with pictures: TBitBtn (a push button with a glyph and standard
// kinds: OK, Cancel, Yes ... set the caption and modal result) and
// TSpeedButton (a flat tool button drawn on its parent; buttons of one
// GroupIndex under one parent stay down exclusively).
#pragma once

#include "platform/controls/buttons.h"
#include "platform/controls/graphic_control.h"
#include "platform/graphics/bitmap.h"

ZERVA_ENUM(TBitBtnKind, uint8_t, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore,
           bkAll);
ZERVA_ENUM(TButtonLayout, uint8_t, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom);
ZERVA_ENUM(TButtonState, uint8_t, bsUp, bsDisabled, bsDown, bsExclusive);

// Draws a button's glyph (frame 0 of num_glyphs) and caption inside r.
void DrawButtonGlyph(TCanvas* canvas, const TRect& r, TBitmap* glyph, int num_glyphs, TButtonLayout layout,
                     const AnsiString& caption, TFont* font, bool enabled);

class TBitBtn : public TButton {
  ZERVA_CLASS(TBitBtn, TButton)
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;

  TBitBtnKind Kind() const { return kind_; }
  // Sets the kind's caption, modal result, Default and Cancel.
  void SetKind(TBitBtnKind value);
  TBitmap* Glyph() { return glyph_.get(); }
  void SetGlyph(TBitmap* value);
  int NumGlyphs() const { return num_glyphs_; }
  void SetNumGlyphs(int value) { num_glyphs_ = std::clamp(value, 1, 4); }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value) { layout_ = value; }
  // bkClose closes the form.
  void Click() override;

 protected:
  void Paint() override;

 private:
  TOwnedPtr<TBitmap> glyph_;
  TBitBtnKind kind_ = bkCustom;
  int num_glyphs_ = 1;
  TButtonLayout layout_ = blGlyphLeft;
};

class TSpeedButton : public TGraphicControl {
  ZERVA_CLASS(TSpeedButton, TGraphicControl)
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;

  bool Down() const { return down_; }
  // Pressing one of a group raises the others; raising the last one of a
  // group needs AllowAllUp.
  void SetDown(bool value);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int value) { group_index_ = value; }
  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool value) { allow_all_up_ = value; }
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  TBitmap* Glyph() { return glyph_.get(); }
  void SetGlyph(TBitmap* value);
  int NumGlyphs() const { return num_glyphs_; }
  void SetNumGlyphs(int value) { num_glyphs_ = std::clamp(value, 1, 4); }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value) { layout_ = value; }
  TButtonState State() const { return state_; }
  // Toggles Down in a group as a click does, then OnClick.
  void Click() override;

  void Dispatch(TMessage& Message) override;

 protected:
  bool MouseInControl() const { return mouse_in_control_; }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Paint() override;

 private:
  void update_state();

  TOwnedPtr<TBitmap> glyph_;
  TButtonState state_ = bsUp;
  int group_index_ = 0;
  int num_glyphs_ = 1;
  TButtonLayout layout_ = blGlyphLeft;
  bool down_ = false;
  bool allow_all_up_ = false;
  bool flat_ = false;
  bool mouse_in_control_ = false;
  bool pressing_ = false;
};
