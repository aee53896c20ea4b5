// Containers and decorations: TPanel (a raised or lowered box with a
// caption, parenting other controls), TGroupBox (an etched frame with a
// title; its client area lies inside the frame), TBevel (a box or line
// drawn on the parent) and TImage (a picture drawn on the parent).
#pragma once

#include "platform/controls/control_enums.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/graphic_control.h"
#include "platform/graphics/bitmap.h"

class TCustomPanel : public TCustomControl {
  ZERVA_CLASS(TCustomPanel, TCustomControl)
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut value);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int value);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int value);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle value);

 protected:
  // The client rectangle less the bevels and the border.
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;

 private:
  void changed();
  int edge_width() const;

  TAlignment alignment_ = taCenter;
  TBevelCut bevel_inner_ = bvNone;
  TBevelCut bevel_outer_ = bvRaised;
  int bevel_width_ = 1;
  int border_width_ = 0;
  TBorderStyle border_style_ = bsNone;
};

class TPanel : public TCustomPanel {
  ZERVA_CLASS(TPanel, TCustomPanel)
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TGroupBox : public TCustomControl {
  ZERVA_CLASS(TGroupBox, TCustomControl)
  explicit TGroupBox(TComponent* owner);

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
};

ZERVA_ENUM(TBevelShape, uint8_t, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer);
ZERVA_ENUM(TBevelStyle, uint8_t, bsLowered, bsRaised);

class TBevel : public TGraphicControl {
  ZERVA_CLASS(TBevel, TGraphicControl)
  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle value);

 protected:
  void Paint() override;

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// The picture is owned by the image; Stretch scales it into the bounds,
// Center centres it, AutoSize takes its size when it changes.
class TImage : public TGraphicControl {
  ZERVA_CLASS(TImage, TGraphicControl)
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TBitmap* Picture() { return picture_.get(); }
  // Call after changing Picture in place: applies AutoSize and repaints.
  void PictureChanged();
  // Copies picture in (null clears).
  void SetPicture(TGraphic* picture);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);

 protected:
  void Paint() override;

 private:
  TOwnedPtr<TBitmap> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool auto_size_ = false;
  bool transparent_ = false;
};
