// The flat speed buttons of the filter bar and of the drop-down filter
// panel.
//
// TZervaSpeedBtn clicks only while visible and enabled, and re-checks its
// hover state on the hover-check message, so that a flat button loses its
// hot frame even when it missed the mouse leaving. TFilterBarButton lives on
// the parent of the filter bar that owns it and forwards drags to the bar;
// TOpenFilterButton opens the bar's drop-down list. TFilterListButton is one
// of the drop-down panel's numbered buttons, which draw only their frame
// (the panel draws their images).
#pragma once

#include "platform/controls/bit_btn.h"

class TFilterBar;

class TZervaSpeedBtn : public TSpeedButton {
  ZERVA_CLASS(TZervaSpeedBtn, TSpeedButton)
  explicit TZervaSpeedBtn(TComponent* owner) : TSpeedButton(owner) {}

  void Click() override;
  void Dispatch(TMessage& Message) override;
  virtual void DoClick() { TSpeedButton::Click(); }
  virtual TColor GetButtonColor() const { return Color(); }

 protected:
  void CheckHover();
  // A raised frame while hot, a sunken one while pressed, none at rest.
  void DrawFrame(const TRect& r);

 private:
  bool in_hover_check_ = false;
};

class TFilterBarButton : public TZervaSpeedBtn {
  ZERVA_CLASS(TFilterBarButton, TZervaSpeedBtn)
  // owner: the filter bar.
  explicit TFilterBarButton(TFilterBar* owner);

  void SetBounds(int left, int top, int width, int height) override;
  void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TObject* source, int x, int y) override;
  TColor GetButtonColor() const override;

 protected:
  TFilterBar* bar() const;
  virtual void DrawGlyph(TRect r) { (void)r; }
  void Paint() override;
};

class TOpenFilterButton : public TFilterBarButton {
  ZERVA_CLASS(TOpenFilterButton, TFilterBarButton)
  explicit TOpenFilterButton(TFilterBar* owner) : TFilterBarButton(owner) {}

  void DoClick() override;

 protected:
  void DrawGlyph(TRect r) override;
};

class TFilterListButton : public TZervaSpeedBtn {
  ZERVA_CLASS(TFilterListButton, TZervaSpeedBtn)
  TFilterListButton(TWinControl* panel, int index, const TNotifyEvent& on_click);

  int index() const { return index_; }

 protected:
  void Paint() override;

 private:
  int index_;
};
