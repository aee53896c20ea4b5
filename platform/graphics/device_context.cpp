/*
 * Keeps the drawing state of a context and turns it into clipped pixel writes on a shared buffer.
 * Selections and clip changes alter the state; the paint builders turn brush and colours into a
 * TPaint, and PaintRect applies that to the buffer. Clips are held in context coordinates, while
 * the raster primitives work in buffer coordinates, with the origin added in ClipRects. That
 * method caches its result, so code that changes the clip must mark it dirty.
 */
#include "platform/graphics/device_context.h"

#include <algorithm>

// Expands a pen and destination table to one that also has a source input, ignoring the source
// bit. R2_COPYPEN is 13, so the table is 12, set where the pen bit is 1; that sets codes 4 to 7
// and yields 0xF0. R2_XORPEN gives 0x5A.
uint8_t Rop3OfRop2(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  // The binary table's bit (pen * 2 + destination) for each ternary index.
  int table = rop2 - 1;
  uint8_t code = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((table >> (p * 2 + d)) & 1) code = static_cast<uint8_t>(code | (1 << i));
  }
  return code;
}

TDeviceContext::TDeviceContext(std::shared_ptr<TPixelBuffer> surface, TPoint origin,
                               std::optional<TRegion> visible)
    : surface_(std::move(surface)), origin_(origin), visible_(std::move(visible)) {
  // With stock handles in place, the first selection of each kind already has a previous handle to
  // return.
  state_.pen_handle = GetStockObject(BLACK_PEN);
  state_.brush_handle = GetStockObject(WHITE_BRUSH);
  state_.font_handle = GetStockObject(SYSTEM_FONT);
}

void TDeviceContext::SetSurface(std::shared_ptr<TPixelBuffer> surface) {
  surface_ = std::move(surface);
  clip_changed();
}

// Computed afresh on each call, so a context without its own visible region follows the buffer's
// current size. With no surface the result is empty and nothing can be drawn.
TRegion TDeviceContext::visible_region() const {
  TRect all = surface_ ? surface_->BoundsRect() : TRect{};
  TRegion r = visible_ ? *visible_ : TRegion(all);
  r.Intersect(all);
  return r;
}

TRect TDeviceContext::Extent() const {
  return OffsetRect(visible_region().Bounds(), -origin_.x, -origin_.y);
}

// Drawing uses the copied description; the handle is kept just to be returned by the next
// selection. The cached font needs no reset here because FontInstance compares descriptions.
HGDIOBJ TDeviceContext::SelectFont(const LOGFONT& font, HGDIOBJ handle) {
  HGDIOBJ old = state_.font_handle;
  state_.font = font;
  state_.font_handle = handle;
  return old;
}

HGDIOBJ TDeviceContext::SelectPen(const TLogPen& pen, HGDIOBJ handle) {
  HGDIOBJ old = state_.pen_handle;
  state_.pen = pen;
  state_.pen_handle = handle;
  return old;
}

HGDIOBJ TDeviceContext::SelectBrush(const TLogBrush& brush, HGDIOBJ handle) {
  HGDIOBJ old = state_.brush_handle;
  state_.brush = brush;
  state_.brush_handle = handle;
  return old;
}

TRegion TDeviceContext::ClipRegion() const {
  TRegion r = visible_region();
  // The shift comes before the intersection because the stored clip is in context coordinates.
  r.Offset(-origin_.x, -origin_.y);
  if (state_.has_clip) r.Intersect(state_.clip);
  return r;
}

// Null removes the clip, whereas an empty region stays set and blocks all drawing.
void TDeviceContext::SetClip(const TRegion* region) {
  state_.has_clip = region != nullptr;
  state_.clip = region ? *region : TRegion();
  clip_changed();
}

void TDeviceContext::IntersectClip(const TRect& r) {
  if (!state_.has_clip) {
    // The first narrowing starts from the area visible now. From then on the clip is a fixed copy,
    // so a buffer that grows later does not widen it until the clip is replaced or restored.
    state_.clip = ClipRegion();
    state_.has_clip = true;
  }
  state_.clip.Intersect(r);
  clip_changed();
}

void TDeviceContext::ExcludeClip(const TRect& r) {
  if (!state_.has_clip) {
    // Subtracting from an unset, empty clip would leave nothing to draw on, so the visible area is
    // copied in first.
    state_.clip = ClipRegion();
    state_.has_clip = true;
  }
  state_.clip.Subtract(r);
  clip_changed();
}

int TDeviceContext::ClipBox(TRect* box) const {
  TRegion r = ClipRegion();
  if (box) *box = r.Bounds();
  return r.Complexity();
}

int TDeviceContext::Save() {
  State s = state_;
  // These settings are public fields outside state_, so they are copied in by hand. A new one must
  // be added both here and in Restore.
  s.text_color = TextColor;
  s.bk_color = BkColor;
  s.bk_mode = BkMode;
  s.rop2 = static_cast<COLORREF>(Rop2);
  s.poly_fill_mode = PolyFillMode;
  s.pen_pos = PenPos;
  saved_.push_back(std::move(s));
  return static_cast<int>(saved_.size());
}

bool TDeviceContext::Restore(int depth) {
  int count = static_cast<int>(saved_.size());
  // With three states saved, -1 means depth 3, the latest, and -3 means depth 1.
  if (depth < 0) depth = count + 1 + depth;
  if (depth < 1 || depth > count) return false;
  state_ = saved_[static_cast<size_t>(depth - 1)];
  // The restored state is dropped along with those above it: Restore(2) with three saved leaves
  // one.
  saved_.resize(static_cast<size_t>(depth - 1));
  TextColor = state_.text_color;
  BkColor = state_.bk_color;
  BkMode = state_.bk_mode;
  Rop2 = static_cast<int>(state_.rop2);
  PolyFillMode = state_.poly_fill_mode;
  PenPos = state_.pen_pos;
  clip_changed();
  return true;
}

TFontInstance& TDeviceContext::FontInstance() {
  // The instance is resolved again when the description differs or the font engine's generation
  // has moved on, so a pointer from an older generation is not used.
  if (!font_instance_ || !(font_instance_for_ == state_.font) ||
      font_generation_ != FontEngineGeneration()) {
    const LOGFONT& f = state_.font;
    font_instance_ = &ResolveFont({f.lfFaceName, f.lfHeight, f.lfWeight, f.lfItalic != 0,
                                   static_cast<uint8_t>(f.lfPitchAndFamily & 3)});
    font_instance_for_ = f;
    font_generation_ = FontEngineGeneration();
  }
  return *font_instance_;
}

const std::vector<TRect>& TDeviceContext::ClipRects() {
  TRect bounds = surface_ ? surface_->BoundsRect() : TRect{};
  // The bounds are compared as well as the flag, because the shared buffer can change size without
  // this context being told. The returned reference is to the cache, so do not change the clip
  // while iterating over it.
  if (clip_dirty_ || bounds != clip_surface_) {
    TRegion r = ClipRegion();
    r.Offset(origin_.x, origin_.y);
    r.Intersect(bounds);
    clip_rects_ = r.Rects();
    clip_surface_ = bounds;
    clip_dirty_ = false;
  }
  return clip_rects_;
}

namespace {
constexpr uint32_t kLeaveAlone = 0xFF000000;

// C++ gives -3 % 8 as -3; this returns 5, so a tile repeats evenly across zero. m must be
// positive.
inline int positive_mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}
}  // namespace

void TDeviceContext::PaintRect(const TRect& r, const TPaint& paint) {
  for (const TRect& c : ClipRects()) {
    TRect i = IntersectRect(r, c);
    if (i.IsEmpty()) continue;
    for (int y = i.Top; y < i.Bottom; ++y) {
      // The span is inside the clip already; paint it directly.
      uint32_t* row = surface_->Row(y);
      // 0xF0 yields the pattern whatever the destination holds, so the row can be filled without
      // reading it.
      if (!paint.Tile && paint.Rop == 0xF0) {
        std::fill(row + i.Left, row + i.Right, paint.Color);
        continue;
      }
      if (!paint.Tile) {
        for (int x = i.Left; x < i.Right; ++x)
          row[x] = ApplyRop3(paint.Rop, paint.Color, 0, row[x]);
        continue;
      }
      // Tiles are anchored at the buffer's (0,0) and not at r, so patterns in adjoining rectangles
      // line up.
      const uint32_t* tile_row =
          paint.Tile->data() +
          static_cast<size_t>(positive_mod(y, paint.TileHeight)) * paint.TileWidth;
      for (int x = i.Left; x < i.Right; ++x) {
        uint32_t p = tile_row[positive_mod(x, paint.TileWidth)];
        if (p != kLeaveAlone) row[x] = ApplyRop3(paint.Rop, p, 0, row[x]);
      }
    }
  }
}

void TDeviceContext::PaintSpan(int y, int x0, int x1, const TPaint& paint) {
  // Empty and reversed spans draw nothing; callers need not order the ends.
  if (x1 <= x0) return;
  PaintRect({x0, y, x1, y + 1}, paint);
}

void TDeviceContext::PaintPixel(int x, int y, const TPaint& paint) {
  PaintRect({x, y, x + 1, y + 1}, paint);
}

TPaint TDeviceContext::SolidPaint(COLORREF color, uint8_t rop) const {
  TPaint p;
  p.Rop = rop;
  p.Color = PixelOf(color);
  return p;
}

uint8_t TDeviceContext::PenRop() const {
  return Rop3OfRop2(Rop2);
}

// The tile is built from the colours and background mode in force now, so a paint kept across a
// change of TextColor, BkColor or BkMode still shows the old ones.
std::optional<TPaint> TDeviceContext::BrushPaint(uint8_t rop) {
  const TLogBrush& b = state_.brush;
  if (b.Style == BS_NULL) return std::nullopt;
  if (b.Style == BS_SOLID) return SolidPaint(b.Color, rop);
  TPaint p;
  p.Rop = rop;
  uint32_t fg = PixelOf(TextColor), bg = PixelOf(BkColor);
  if (b.Style == BS_HATCHED) {
    auto tile = std::make_shared<std::vector<uint32_t>>(64);
    // In transparent mode the gaps between hatch lines carry the marker that PaintRect skips, so
    // the destination shows through.
    uint32_t line = PixelOf(b.Color), back = BkMode == OPAQUE ? bg : kLeaveAlone;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = false;
        switch (b.Hatch) {
          case HS_HORIZONTAL:
            on = y == 7;
            break;
          case HS_VERTICAL:
            on = x == 7;
            break;
          case HS_FDIAGONAL:
            on = x == y;
            break;
          case HS_BDIAGONAL:
            on = x == 7 - y;
            break;
          case HS_CROSS:
            on = x == 7 || y == 7;
            break;
          // Covers the diagonal cross and also any unknown hatch value.
          default:
            on = x == y || x == 7 - y;
            break;
        }
        (*tile)[static_cast<size_t>(y * 8 + x)] = on ? line : back;
      }
    p.Tile = std::move(tile);
    p.TileWidth = p.TileHeight = 8;
    return p;
  }
  // Falling back to a solid colour also keeps a zero tile size away from the modulo in PaintRect.
  if (!b.Pattern || b.Pattern->Width() == 0 || b.Pattern->Height() == 0)
    return SolidPaint(b.Color, rop);
  auto tile = std::make_shared<std::vector<uint32_t>>();
  tile->reserve(static_cast<size_t>(b.Pattern->Width()) * b.Pattern->Height());
  for (int y = 0; y < b.Pattern->Height(); ++y)
    for (int x = 0; x < b.Pattern->Width(); ++x) {
      uint32_t px = b.Pattern->At(x, y);
      // In a monochrome pattern a nonzero pixel takes the background colour and a zero one the
      // text colour.
      tile->push_back(b.Monochrome ? (px ? bg : fg) : px);
    }
  p.Tile = std::move(tile);
  p.TileWidth = b.Pattern->Width();
  p.TileHeight = b.Pattern->Height();
  return p;
}

// Coverage runs from 0, which leaves the pixel alone, to 255, which replaces it. The pen's raster
// operation plays no part.
void TDeviceContext::BlendGlyph(const TGlyph& g, int gx, int gy, uint32_t pixel,
                                const TRect& limit) {
  if (g.Width == 0 || g.Height == 0) return;
  TRect box = IntersectRect({gx, gy, gx + g.Width, gy + g.Height}, limit);
  if (box.IsEmpty()) return;
  const uint32_t sr = (pixel >> 16) & 0xFF, sg = (pixel >> 8) & 0xFF, sb = pixel & 0xFF;
  for (const TRect& c : ClipRects()) {
    TRect i = IntersectRect(box, c);
    if (i.IsEmpty()) continue;
    for (int y = i.Top; y < i.Bottom; ++y) {
      uint32_t* row = surface_->Row(y);
      const uint8_t* cov = g.Coverage.data() + static_cast<size_t>(y - gy) * g.Width - gx;
      for (int x = i.Left; x < i.Right; ++x) {
        uint32_t a = cov[x];
        if (a == 0) continue;
        if (a == 255) {
          row[x] = pixel;
          continue;
        }
        uint32_t d = row[x], na = 255 - a;
        // (s * a + d * (255 - a)) / 255, rounded, per channel.
        auto mix = [&](uint32_t s, uint32_t dc) {
          // Adding 128 and folding in the high byte divides by 255 without a division. For s 200,
          // dc 100 and a 64, t is 32028 and the result 125. The weights sum to 255, so a channel
          // cannot overflow into the next.
          uint32_t t = s * a + dc * na + 128;
          return (t + (t >> 8)) >> 8;
        };
        row[x] =
            (mix(sr, (d >> 16) & 0xFF) << 16) | (mix(sg, (d >> 8) & 0xFF) << 8) | mix(sb, d & 0xFF);
      }
    }
  }
}

// Stamps the operation with the current state, so call it before that state changes. The clip box
// is in context coordinates, and the origin stored beside it allows mapping it to the buffer.
void TDeviceContext::Record(TDrawOp op) {
  if (!Recording()) return;
  op.FontName = op.Kind == TDrawOpKind::Text ? state_.font.lfFaceName : AnsiString();
  op.FontHeight = state_.font.lfHeight;
  op.FontWeight = state_.font.lfWeight;
  op.FontItalic = state_.font.lfItalic != 0;
  op.TextColor = TextColor;
  op.BrushColor = state_.brush.Color;
  op.PenColor = state_.pen.Color;
  ClipBox(&op.ClipBox);
  op.Origin = origin_;
  surface_->Log().Add(std::move(op));
}
