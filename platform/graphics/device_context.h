// TDeviceContext: the state a drawing call works with (an HDC), over a
// pixel buffer.
//
// A context draws into a shared TPixelBuffer. Its (0,0) lies at Origin on
// the buffer, and it can only reach its visible region (a window's area or
// update region; for a bitmap, the whole buffer). On top of that the clip
// region narrows drawing further; SaveDC/RestoreDC save and restore the
// selected objects, colours, modes, pen position and clip region.
//
// The raster primitives at the bottom of this class are what the drawing
// calls of gdi.h build on: they work in buffer coordinates, clip against the
// effective clip rectangles and apply ternary raster operations.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/font_engine.h"
#include "platform/graphics/gdi_object.h"
#include "platform/graphics/pixel_buffer.h"
#include "platform/graphics/region.h"

using HDC = class TDeviceContext*;

// What a span of pixels is painted with: a solid pixel or a tiled pattern,
// combined with the destination through a ternary raster operation (the
// source term is zero).
struct TPaint {
  uint8_t Rop = 0xF0;  // PATCOPY
  uint32_t Color = 0;
  std::shared_ptr<const std::vector<uint32_t>>
      Tile;  // pattern pixels, 0xFF000000 marks "leave alone"
  int TileWidth = 0;
  int TileHeight = 0;
};

class TDeviceContext {
 public:
  // A context over surface whose (0,0) lies at origin and which reaches only
  // visible (buffer coordinates); without visible it reaches the whole
  // buffer, whatever its size later.
  TDeviceContext(std::shared_ptr<TPixelBuffer> surface, TPoint origin = {},
                 std::optional<TRegion> visible = std::nullopt);
  TDeviceContext(const TDeviceContext&) = delete;
  TDeviceContext& operator=(const TDeviceContext&) = delete;

  const std::shared_ptr<TPixelBuffer>& Surface() const { return surface_; }
  // A memory context takes the pixels of the bitmap selected into it.
  void SetSurface(std::shared_ptr<TPixelBuffer> surface);
  TPoint Origin() const { return origin_; }
  // The context's extent in its own coordinates (the visible bounds).
  TRect Extent() const;

  // The selection (copies of the objects' descriptions).
  const LOGFONT& Font() const { return state_.font; }
  const TLogPen& Pen() const { return state_.pen; }
  const TLogBrush& Brush() const { return state_.brush; }
  // Each returns the previously selected handle.
  HGDIOBJ SelectFont(const LOGFONT& font, HGDIOBJ handle = nullptr);
  HGDIOBJ SelectPen(const TLogPen& pen, HGDIOBJ handle = nullptr);
  HGDIOBJ SelectBrush(const TLogBrush& brush, HGDIOBJ handle = nullptr);
  HGDIOBJ SelectedBitmap() const { return bitmap_; }
  void SetSelectedBitmap(HGDIOBJ bitmap) { bitmap_ = bitmap; }

  COLORREF TextColor = 0;
  COLORREF BkColor = 0xFFFFFF;
  int BkMode = OPAQUE;
  int Rop2 = R2_COPYPEN;
  int PolyFillMode = ALTERNATE;
  TPoint PenPos;

  // Clipping, in this context's coordinates. The clip region holds only
  // while a clip is set; without one the visible region alone clips.
  bool HasClip() const { return state_.has_clip; }
  // The clip region in context coordinates (the visible area when no clip is set).
  TRegion ClipRegion() const;
  void SetClip(const TRegion* region);  // null: no clip
  void IntersectClip(const TRect& r);
  void ExcludeClip(const TRect& r);
  // The bounds of what drawing can reach, and its complexity.
  int ClipBox(TRect* box) const;

  // Saved states: SaveDC answers the new depth; RestoreDC(n) goes back to
  // depth n (negative: relative), false for a depth not saved.
  int Save();
  bool Restore(int depth);

  TFontInstance& FontInstance();

  // --- Raster primitives, in buffer coordinates ---------------------------
  const std::vector<TRect>& ClipRects();
  void PaintRect(const TRect& r, const TPaint& paint);
  void PaintSpan(int y, int x0, int x1, const TPaint& paint);  // [x0, x1)
  void PaintPixel(int x, int y, const TPaint& paint);
  // The paint of the selected brush (null brush: nullopt) or pen.
  std::optional<TPaint> BrushPaint(uint8_t rop);
  TPaint SolidPaint(COLORREF color, uint8_t rop) const;
  uint8_t PenRop() const;
  // Blends a glyph's coverage in color at (x, y) (buffer coordinates of the
  // glyph's top-left), within limit.
  void BlendGlyph(const TGlyph& g, int x, int y, uint32_t pixel, const TRect& limit);
  void Record(TDrawOp op);
  bool Recording() const { return surface_ && surface_->Log().Enabled; }

 private:
  struct State {
    LOGFONT font;
    HGDIOBJ font_handle = nullptr;
    TLogPen pen;
    HGDIOBJ pen_handle = nullptr;
    TLogBrush brush;
    HGDIOBJ brush_handle = nullptr;
    COLORREF text_color = 0, bk_color = 0, rop2 = 0;
    int bk_mode = 0, poly_fill_mode = 0;
    TPoint pen_pos;
    bool has_clip = false;
    TRegion clip;  // context coordinates
  };
  TRegion visible_region() const;  // buffer coordinates
  void clip_changed() { clip_dirty_ = true; }

  std::shared_ptr<TPixelBuffer> surface_;
  TPoint origin_;
  std::optional<TRegion> visible_;
  HGDIOBJ bitmap_ = nullptr;
  State state_;
  std::vector<State> saved_;
  bool clip_dirty_ = true;
  std::vector<TRect> clip_rects_;
  TRect clip_surface_;  // surface bounds the cache was built for
  TFontInstance* font_instance_ = nullptr;
  LOGFONT font_instance_for_;
  int font_generation_ = 0;
};

// Applies a ternary raster operation (its code byte) to pattern, source and
// destination pixels.
inline uint32_t ApplyRop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0xF0:
      return p;
    case 0xCC:
      return s;
    case 0x5A:
      return (p ^ d) & 0xFFFFFF;
    case 0x55:
      return ~d & 0xFFFFFF;
    case 0x66:
      return (s ^ d) & 0xFFFFFF;
    case 0xAA:
      return d;
    default:
      break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

// The ternary code byte of a binary (pen) raster operation R2_*.
uint8_t Rop3OfRop2(int rop2);
