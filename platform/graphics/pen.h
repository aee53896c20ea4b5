// TPen: how a canvas draws lines and outlines (colour, width, style, and
// the raster mode that combines it with what is already there).
#pragma once

#include "platform/classes/type_info.h"
#include "platform/graphics/color.h"
#include "platform/graphics/gdi_object.h"
#include "platform/graphics/graphics_object.h"

ZERVA_ENUM(TPenStyle, uint8_t, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear,
           psInsideFrame);
ZERVA_ENUM(TPenMode, uint8_t, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot,
           pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor,
           pmNotXor);

class TPen : public TGraphicsObject {
  ZERVA_CLASS(TPen, TGraphicsObject)

  TPen() = default;
  void Assign(TPersistent* source) override;

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Width() const { return width_; }
  // Widths below 1 become 1.
  void SetWidth(int width);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode mode);

  TLogPen LogPen() const;
  // The binary raster operation (R2_*) of Mode.
  int Rop2() const;

 private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};
