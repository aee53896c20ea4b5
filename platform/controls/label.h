// TLabel: a caption drawn on its parent. With AutoSize (the default) it
// takes the size of its text; FocusControl names the control its
// accelerator focuses.
#pragma once

#include "platform/controls/control_enums.h"
#include "platform/controls/graphic_control.h"

class TLabel : public TGraphicControl {
  ZERVA_CLASS(TLabel, TGraphicControl)
  explicit TLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool value) { show_accel_char_ = value; }
  TWinControl* FocusControl() const { return focus_control_; }
  void SetFocusControl(TWinControl* value);
  // Sizes the label to its text (AutoSize, on by default), keeping the
  // edge its alignment names.
  void AdjustBounds();
  void AdjustSize() override { AdjustBounds(); }

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  UINT text_flags() const;

  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool word_wrap_ = false;
  bool transparent_ = false;
  bool show_accel_char_ = true;
  TWinControl* focus_control_ = nullptr;
};
