// TDrawLog: the recording of drawing operations kept beside the pixels of a
// buffer, so tests can check what was drawn (which text, where, with which
// flags, font and colours, under which clip box) rather than how it looks.
//
// Recording is off until Enabled is set; Clear() starts a new recording.
// Rectangles are in the coordinates of the device context that drew them;
// Origin is where that context's (0,0) lies on the buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/rtl/ansi_string.h"

enum class TDrawOpKind : uint8_t {
  FillRect,
  FrameRect,
  Rectangle,
  Line,
  Polygon,
  Ellipse,
  Text,
  PatBlt,
  BitBlt,
  DrawEdge,
  FocusRect,
  Pixel,
};

struct TDrawOp {
  TDrawOpKind Kind = TDrawOpKind::FillRect;
  TRect Rect;       // the area the operation addresses (text: the cell or the DrawText rectangle)
  AnsiString Text;  // text operations: the text as given
  uint32_t Flags = 0;   // DrawText flags, raster operation or edge flags
  AnsiString FontName;  // text operations
  int FontHeight = 0;
  int FontWeight = 0;
  bool FontItalic = false;
  COLORREF TextColor = 0;
  COLORREF BrushColor = 0;
  COLORREF PenColor = 0;
  TRect ClipBox;  // the clip box in force
  TPoint Origin;
};

class TDrawLog {
 public:
  bool Enabled = false;
  const std::vector<TDrawOp>& Ops() const { return ops_; }
  void Clear() { ops_.clear(); }
  void Add(TDrawOp op) { ops_.push_back(std::move(op)); }
  // The text operations whose text equals text, in drawing order.
  std::vector<const TDrawOp*> FindText(const AnsiString& text) const;

 private:
  std::vector<TDrawOp> ops_;
};
