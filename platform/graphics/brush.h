// TBrush: how a canvas fills areas: a solid colour, a hatch, nothing
// (bsClear), or a tile taken from a bitmap the caller keeps alive.
#pragma once

#include <optional>

#include "platform/classes/type_info.h"
#include "platform/graphics/color.h"
#include "platform/graphics/gdi_object.h"
#include "platform/graphics/graphics_object.h"

class TBitmap;

ZERVA_ENUM(TBrushStyle, uint8_t, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal,
           bsBDiagonal, bsCross, bsDiagCross);

class TBrush : public TGraphicsObject {
  ZERVA_CLASS(TBrush, TGraphicsObject)

  TBrush() = default;
  void Assign(TPersistent* source) override;

  TColor Color() const { return color_; }
  // A colour makes a clear brush solid again.
  void SetColor(TColor color);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style);
  // The pattern bitmap (not owned; null: none). It takes the place of the
  // style while it is set.
  TBitmap* Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* bitmap);

  // A brush object for the drawing calls (owned here, valid until the next
  // change). Setting one (a pattern brush, say) makes this brush paint what
  // that object paints; Color, Style and Bitmap replace it again.
  HBRUSH Handle();
  void SetHandle(HBRUSH brush);

  TLogBrush LogBrush() const;
  ~TBrush() override;

 protected:
  void Changed() override;

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  TBitmap* bitmap_ = nullptr;
  std::optional<TLogBrush> given_;  // from SetHandle
  HBRUSH handle_ = nullptr;
};
