// Context management, clipping, lines, shapes and block transfers of gdi.h.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/graphics/gdi.h"

namespace {

TRect to_device(HDC dc, const TRect& r) {
  return OffsetRect(r, dc->Origin().x, dc->Origin().y);
}

TRect normalized(int left, int top, int right, int bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

// Returns at once unless the context is recording. What flags holds depends on kind: a raster
// operation for block transfers, a colour for Pixel, packed edge and flag bits for DrawEdge.
void record(HDC dc, TDrawOpKind kind, const TRect& r, uint32_t flags = 0) {
  if (!dc->Recording()) return;
  TDrawOp op;
  op.Kind = kind;
  op.Rect = r;
  op.Flags = flags;
  dc->Record(std::move(op));
}

bool pen_visible(HDC dc) {
  return (dc->Pen().Style & PS_STYLE_MASK) != PS_NULL;
}

// The on/off lengths of the cosmetic pen styles, in pixels.
const std::vector<int>& dash_pattern(DWORD style) {
  // Entries alternate drawn and skipped lengths, starting with a drawn one, so an even index means
  // ink. The dashed lists have an even count, which keeps that parity when the index wraps to 0;
  // an empty list means an unbroken line.
  static const std::vector<int> solid{}, dash{18, 6}, dot{3, 3}, dash_dot{9, 6, 3, 6},
      dash_dot_dot{9, 3, 3, 3, 3, 3};
  switch (style & PS_STYLE_MASK) {
    case PS_DASH:
      return dash;
    case PS_DOT:
      return dot;
    case PS_DASHDOT:
      return dash_dot;
    case PS_DASHDOTDOT:
      return dash_dot_dot;
    default:
      return solid;
  }
}

// Fills a polygon (buffer coordinates) by sampling pixel centres.
void fill_polygon(HDC dc, const std::vector<TPoint>& pts, const TPaint& paint, bool winding) {
  if (pts.size() < 3) return;
  int min_y = pts[0].y, max_y = pts[0].y;
  for (const TPoint& p : pts) min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  // Rows are cut to the union of the clip rectangles, so a polygon reaching far beyond the clip
  // costs no more than the rows inside it.
  TRect reach;
  for (const TRect& c : dc->ClipRects()) reach = UnionRect(reach, c);
  min_y = std::max(min_y, reach.Top);
  max_y = std::min(max_y, reach.Bottom);
  std::vector<std::pair<double, int>> cross;
  for (int y = min_y; y < max_y; ++y) {
    // Vertices have integer coordinates, so a row sampled at its half cannot pass through one, and
    // a shared corner is not counted twice.
    double yc = y + 0.5;
    cross.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
      if (a.y == b.y) continue;
      // Taken before the swap puts the upper end first, because the winding rule needs to know
      // which way the edge ran.
      int dir = b.y > a.y ? 1 : -1;
      if (dir < 0) std::swap(a, b);
      if (yc < a.y || yc >= b.y) continue;
      // Linear interpolation: the edge (0,0)-(4,8) at row 2 has yc = 2.5 and crosses at 0 + 2.5 *
      // 4 / 8 = 1.25.
      cross.emplace_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y), dir);
    }
    std::sort(cross.begin(), cross.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < cross.size(); ++i) {
      wind += cross[i].second;
      // Decides the gap between crossing i and the next. Where two outlines of the same direction
      // overlap, the sum is 2, so winding fills the overlap, while alternate leaves it open as an
      // odd gap.
      bool inside = winding ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      // Picks the first pixel whose centre is at or right of the crossing: 1.25 gives 1, whose
      // centre is 1.5. The same rounding for the exclusive end lets polygons that share an edge
      // meet without a gap or a doubled column.
      int x0 = static_cast<int>(std::ceil(cross[i].first - 0.5));
      int x1 = static_cast<int>(std::ceil(cross[i + 1].first - 0.5));
      dc->PaintSpan(y, x0, x1, paint);
    }
  }
}

// A line in buffer coordinates with the selected pen, end point left out.
void draw_line(HDC dc, TPoint a, TPoint b) {
  const TLogPen& pen = dc->Pen();
  if ((pen.Style & PS_STYLE_MASK) == PS_NULL || a == b) return;
  TPaint paint = dc->SolidPaint(pen.Color, dc->PenRop());
  // Pens wider than one pixel are painted as areas and return before the dash code, so they come
  // out unbroken whatever their style.
  if (pen.Width > 1) {
    // lo is the part above or left of the line: width 4 gives lo = 1, so a level line covers y - 1
    // to y + 2.
    int w = pen.Width, lo = (w - 1) / 2;
    if (a.y == b.y) {
      dc->PaintRect({std::min(a.x, b.x), a.y - lo, std::max(a.x, b.x), a.y - lo + w}, paint);
    } else if (a.x == b.x) {
      dc->PaintRect({a.x - lo, std::min(a.y, b.y), a.x - lo + w, std::max(a.y, b.y)}, paint);
    } else {
      double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      // (nx, ny) is perpendicular to the line and half the pen width long: dx = 3, dy = 4 and w =
      // 10 give len 5 and the offset (-4, 3).
      double nx = -dy / len * w / 2.0, ny = dx / len * w / 2.0;
      auto pt = [](double x, double y) {
        return TPoint{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
      };
      std::vector<TPoint> quad = {
          pt(a.x + nx + 0.5, a.y + ny + 0.5), pt(b.x + nx + 0.5, b.y + ny + 0.5),
          pt(b.x - nx + 0.5, b.y - ny + 0.5), pt(a.x - nx + 0.5, a.y - ny + 0.5)};
      fill_polygon(dc, quad, paint, true);
    }
    return;
  }
  const std::vector<int>& dashes = dash_pattern(pen.Style);
  size_t dash = 0;
  int left_in_dash = dashes.empty() ? 0 : dashes[0];
  if (a.x == b.x || a.y == b.y) {
    // Level or upright: only the pixels inside the clip are walked, so a
    // line of any length costs what its visible part does.
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const TRect& c : dc->ClipRects())
      box = {std::min(box.Left, c.Left), std::min(box.Top, c.Top), std::max(box.Right, c.Right),
             std::max(box.Bottom, c.Bottom)};
    if (box.Left >= box.Right || box.Top >= box.Bottom) return;
    const bool level = a.y == b.y;
    const int from = level ? a.x : a.y, to = level ? b.x : b.y;
    const int lo = level ? box.Left : box.Top, hi = level ? box.Right : box.Bottom;
    const int step = from < to ? 1 : -1;
    // Steps before the clip and the last step, end point left out.
    const int64_t skip = step > 0 ? std::max<int64_t>(0, int64_t{lo} - from) : std::max<int64_t>(0, int64_t{from} - hi + 1);
    // From 0 to 100 with the clip at 10 to 50, skip is 10 and steps 50, painting 10 to 49. From
    // 100 to 0, skip is 51 and steps 91, painting 49 down to 10. If the line misses the clip along
    // its own axis, steps does not exceed skip and the loop stays idle.
    const int64_t steps = std::min<int64_t>(std::abs(int64_t{to} - from),
                                            step > 0 ? int64_t{hi} - from : int64_t{from} - lo + 1);
    if (!dashes.empty()) {
      int64_t period = 0;
      for (int d : dashes) period += d;
      // Moves the dash state past the skipped pixels, so the pattern stays tied to the line's
      // start instead of sliding with the clip. PS_DASH has a period of 24, so a skip of 50
      // replays 2 steps and leaves 16 of the first 18.
      for (int64_t k = skip % period; k > 0; --k)
        if (--left_in_dash == 0) {
          dash = (dash + 1) % dashes.size();
          left_in_dash = dashes[dash];
        }
    }
    for (int64_t k = skip; k < steps; ++k) {
      const int at = static_cast<int>(from + step * k);
      if (dashes.empty() || dash % 2 == 0) dc->PaintPixel(level ? at : a.x, level ? a.y : at, paint);
      if (!dashes.empty() && --left_in_dash == 0) {
        dash = (dash + 1) % dashes.size();
        left_in_dash = dashes[dash];
      }
    }
    return;
  }
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  // Bresenham's method with dy held negative. From (0,0) to (3,1), err starts at 3 - 1 = 2 and the
  // painted pixels are (0,0), (1,0) and (2,1).
  int err = dx + dy;
  int x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    if (dashes.empty() || dash % 2 == 0) dc->PaintPixel(x, y, paint);
    if (!dashes.empty() && --left_in_dash == 0) {
      dash = (dash + 1) % dashes.size();
      left_in_dash = dashes[dash];
    }
    // Both tests must use this saved value, because the first may already have changed err. When
    // both pass, the step is diagonal.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

// A one-pixel (or pen-wide) frame inside r without overlapping corners, so
// inverting operations touch every pixel once.
void frame(HDC dc, const TRect& r, int width, const TPaint& paint) {
  if (r.IsEmpty()) return;
  int w = std::min({width, (r.Width() + 1) / 2, (r.Height() + 1) / 2});
  dc->PaintRect({r.Left, r.Top, r.Right, r.Top + w}, paint);
  if (r.Bottom - w > r.Top + w) dc->PaintRect({r.Left, r.Bottom - w, r.Right, r.Bottom}, paint);
  int top = r.Top + w, bottom = std::max(top, r.Bottom - w);
  dc->PaintRect({r.Left, top, r.Left + w, bottom}, paint);
  if (r.Right - w > r.Left + w) dc->PaintRect({r.Right - w, top, r.Right, bottom}, paint);
}

// In a ROP3 code the high four bits are the results for a set pattern bit, the low four those for
// a clear one. Equal halves mean the pattern has no effect: 0xCC (SRCCOPY) needs none, 0xF0
// (PATCOPY) does.
bool needs_pattern(uint8_t code) {
  return ((code >> 4) & 0xF) != (code & 0xF);
}

}  // namespace

HDC CreateCompatibleDC(HDC) {
  return new TDeviceContext(nullptr);
}  // owned by the caller until DeleteDC

BOOL DeleteDC(HDC dc) {
  delete dc;
  return dc != nullptr;
}

// A handle refers to one kind of object, so at most one lookup succeeds. An unknown handle falls
// through to null.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!dc || !object) return nullptr;
  if (const TLogPen* pen = GdiPen(object)) return dc->SelectPen(*pen, object);
  if (const TLogBrush* brush = GdiBrush(object)) return dc->SelectBrush(*brush, object);
  if (const LOGFONT* font = GdiFont(object)) return dc->SelectFont(*font, object);
  if (TRegion* region = GdiRegion(object)) {
    dc->SetClip(region);
    // Unlike the other kinds, a region yields the clip's complexity code cast to a handle, so the
    // result must not be selected again to restore the clip.
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(dc->ClipRegion().Complexity()));
  }
  if (auto pixels = GdiBitmap(object)) {
    HGDIOBJ old = dc->SelectedBitmap();
    dc->SetSurface(std::move(pixels));
    dc->SetSelectedBitmap(object);
    return old;
  }
  return nullptr;
}

int GetDeviceCaps(HDC dc, int index) {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case BITSPIXEL:
      return 32;
    case HORZRES:
      return dc ? dc->Extent().Width() : 0;
    case VERTRES:
      return dc ? dc->Extent().Height() : 0;
    default:
      return 0;
  }
}

int SaveDC(HDC dc) {
  return dc ? dc->Save() : 0;
}
BOOL RestoreDC(HDC dc, int saved) {
  return dc && dc->Restore(saved);
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (!dc) return RGN_ERROR;
  // Null is a valid request and reaches SetClip as null, whereas a handle that is not a region is
  // refused below with the clip unchanged.
  if (!region) {
    dc->SetClip(nullptr);
    return SIMPLEREGION;
  }
  TRegion* r = GdiRegion(region);
  if (!r) return RGN_ERROR;
  dc->SetClip(r);
  return dc->ClipRegion().Complexity();
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return RGN_ERROR;
  dc->IntersectClip({left, top, right, bottom});
  return dc->ClipRegion().Complexity();
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return RGN_ERROR;
  dc->ExcludeClip(normalized(left, top, right, bottom));
  return dc->ClipRegion().Complexity();
}

int GetClipBox(HDC dc, TRect* box) {
  return dc ? dc->ClipBox(box) : RGN_ERROR;
}

int SetBkMode(HDC dc, int mode) {
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  return std::exchange(dc->BkMode, mode);
}
int GetBkMode(HDC dc) {
  return dc ? dc->BkMode : 0;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  return dc ? std::exchange(dc->BkColor, color & 0xFFFFFF) : CLR_INVALID;
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
  return dc ? std::exchange(dc->TextColor, color & 0xFFFFFF) : CLR_INVALID;
}
int SetROP2(HDC dc, int rop2) {
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return std::exchange(dc->Rop2, rop2);
}
int SetPolyFillMode(HDC dc, int mode) {
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  return std::exchange(dc->PolyFillMode, mode);
}

BOOL MoveToEx(HDC dc, int x, int y, TPoint* previous) {
  if (!dc) return false;
  if (previous) *previous = dc->PenPos;
  dc->PenPos = {x, y};
  return true;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (!dc) return false;
  TPoint from = dc->PenPos;
  draw_line(dc, {from.x + dc->Origin().x, from.y + dc->Origin().y},
            {x + dc->Origin().x, y + dc->Origin().y});
  // The rectangle serves as two points here, start in Left and Top, end in Right and Bottom, so it
  // is not put in order.
  record(dc, TDrawOpKind::Line, {from.x, from.y, x, y});
  // The position moves onto the end point although that pixel was left out. With a thin pen the
  // next segment starts by painting it, so a joint is touched once even under an inverting
  // operation.
  dc->PenPos = {x, y};
  return true;
}

BOOL Polyline(HDC dc, const TPoint* points, int count) {
  if (!dc || !points || count < 2) return false;
  // LineTo moves the pen position as it goes, so the old one is put back afterwards. Recording
  // happens there too, as one Line per segment.
  TPoint keep = dc->PenPos;
  MoveToEx(dc, points[0].x, points[0].y, nullptr);
  for (int i = 1; i < count; ++i) LineTo(dc, points[i].x, points[i].y);
  dc->PenPos = keep;
  return true;
}

BOOL PolyPolyline(HDC dc, const TPoint* points, const DWORD* counts, DWORD polylines) {
  if (!dc || !points || !counts) return false;
  for (DWORD i = 0; i < polylines; ++i) {
    Polyline(dc, points, static_cast<int>(counts[i]));
    // Advances even when Polyline refused a run of fewer than two points, so later runs still
    // begin at their own points.
    points += counts[i];
  }
  return true;
}

BOOL Polygon(HDC dc, const TPoint* points, int count) {
  if (!dc || !points || count < 2) return false;
  // The copy is shifted into buffer coordinates while bounds gathers the caller's unshifted ones,
  // since the operation is recorded in those.
  std::vector<TPoint> dev(points, points + count);
  TRect bounds{points[0].x, points[0].y, points[0].x, points[0].y};
  for (TPoint& p : dev) {
    bounds = {std::min(bounds.Left, p.x), std::min(bounds.Top, p.y), std::max(bounds.Right, p.x),
              std::max(bounds.Bottom, p.y)};
    p = {p.x + dc->Origin().x, p.y + dc->Origin().y};
  }
  if (auto brush = dc->BrushPaint(dc->PenRop()))
    fill_polygon(dc, dev, *brush, dc->PolyFillMode == WINDING);
  // Drawn after the fill so the outline stays on top; the modulo joins the last point to the
  // first. With two points nothing is filled and the segment is drawn there and back.
  if (pen_visible(dc))
    for (size_t i = 0; i < dev.size(); ++i) draw_line(dc, dev[i], dev[(i + 1) % dev.size()]);
  record(dc, TDrawOpKind::Polygon, bounds);
  return true;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return false;
  TRect r = normalized(left, top, right, bottom);
  TRect d = to_device(dc, r);
  bool pen = pen_visible(dc);
  // With a visible pen the fill is pulled in by one pixel, so it does not overlap a one-pixel
  // outline, which matters when PenRop inverts.
  if (auto brush = dc->BrushPaint(dc->PenRop()))
    dc->PaintRect(pen ? InflateRect(d, -1, -1) : d, *brush);
  if (pen) frame(dc, d, dc->Pen().Width, dc->SolidPaint(dc->Pen().Color, dc->PenRop()));
  record(dc, TDrawOpKind::Rectangle, r);
  return true;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return false;
  TRect r = normalized(left, top, right, bottom);
  TRect d = to_device(dc, r);
  if (d.IsEmpty()) return true;
  // Horizontal extent of each row, from the ellipse through the pixel centres.
  int rows = d.Height();
  double cx = (d.Left + d.Right) / 2.0, cy = (d.Top + d.Bottom) / 2.0;
  double rx = d.Width() / 2.0, ry = rows / 2.0;
  std::vector<int> lo(static_cast<size_t>(rows)), hi(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    // t is the row centre's distance from the middle, scaled to -1..1. In an 8 by 4 box, row 0 has
    // t = (0.5 - 2) / 2 = -0.75 and half about 2.65, so the row runs from 1 to 7, end excluded.
    double t = (d.Top + i + 0.5 - cy) / ry;
    double half = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
    lo[static_cast<size_t>(i)] = static_cast<int>(std::lround(cx - half));
    hi[static_cast<size_t>(i)] =
        std::max(lo[static_cast<size_t>(i)] + 1, static_cast<int>(std::lround(cx + half)));
  }
  bool pen = pen_visible(dc);
  auto brush = dc->BrushPaint(dc->PenRop());
  TPaint pen_paint = dc->SolidPaint(dc->Pen().Color, dc->PenRop());
  for (int i = 0; i < rows; ++i) {
    auto k = static_cast<size_t>(i);
    int y = d.Top + i;
    if (!pen) {
      if (brush) dc->PaintSpan(y, lo[k], hi[k], *brush);
      continue;
    }
    // The outline reaches inward to meet the neighbouring rows' edges.
    bool edge_row = i == 0 || i == rows - 1;
    int inner_lo = edge_row ? hi[k] : std::max(lo[k] + 1, std::min(lo[k - 1], lo[k + 1]));
    int inner_hi = edge_row ? hi[k] : std::min(hi[k] - 1, std::max(hi[k - 1], hi[k + 1]));
    // The first and last rows land here, since both their inner bounds equal hi[k], and so are
    // drawn wholly with the pen, as are rows too narrow for an interior.
    if (inner_hi <= inner_lo) {
      dc->PaintSpan(y, lo[k], hi[k], pen_paint);
      continue;
    }
    dc->PaintSpan(y, lo[k], inner_lo, pen_paint);
    if (brush) dc->PaintSpan(y, inner_lo, inner_hi, *brush);
    dc->PaintSpan(y, inner_hi, hi[k], pen_paint);
  }
  record(dc, TDrawOpKind::Ellipse, r);
  return true;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!dc || !dc->Surface()) return CLR_INVALID;
  TPoint p{x + dc->Origin().x, y + dc->Origin().y};
  const auto& rects = dc->ClipRects();
  if (!std::any_of(rects.begin(), rects.end(), [&](const TRect& r) { return r.Contains(p); }))
    return CLR_INVALID;
  return ColorOfPixel(dc->Surface()->At(p.x, p.y));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  if (!dc || !dc->Surface()) return CLR_INVALID;
  dc->PaintPixel(x + dc->Origin().x, y + dc->Origin().y, dc->SolidPaint(color, 0xF0));
  record(dc, TDrawOpKind::Pixel, {x, y, x + 1, y + 1}, color);
  return color & 0xFFFFFF;
}

int FillRect(HDC dc, const TRect* r, HBRUSH brush) {
  const TLogBrush* b = GdiBrush(brush);
  if (!dc || !r || !b) return 0;
  // BrushPaint works from the selected brush, so the given one is selected for the moment. The old
  // description is copied, because SelectBrush replaces what the context holds.
  TLogBrush keep = dc->Brush();
  HGDIOBJ keep_handle = dc->SelectBrush(*b, brush);
  if (auto paint = dc->BrushPaint(0xF0)) dc->PaintRect(to_device(dc, *r), *paint);
  record(dc, TDrawOpKind::FillRect, *r);
  dc->SelectBrush(keep, keep_handle);
  return 1;
}

int FrameRect(HDC dc, const TRect* r, HBRUSH brush) {
  const TLogBrush* b = GdiBrush(brush);
  if (!dc || !r || !b) return 0;
  TLogBrush keep = dc->Brush();
  HGDIOBJ keep_handle = dc->SelectBrush(*b, brush);
  if (auto paint = dc->BrushPaint(0xF0)) frame(dc, to_device(dc, *r), 1, *paint);
  record(dc, TDrawOpKind::FrameRect, *r);
  dc->SelectBrush(keep, keep_handle);
  return 1;
}

BOOL InvertRect(HDC dc, const TRect* r) {
  if (!dc || !r) return false;
  // 0x55 inverts the destination without regard to the pattern, so the colour 0 passed here has no
  // influence on the result.
  dc->PaintRect(to_device(dc, *r), dc->SolidPaint(0, 0x55));
  record(dc, TDrawOpKind::PatBlt, *r, DSTINVERT);
  return true;
}

BOOL DrawFocusRect(HDC dc, const TRect* r) {
  if (!dc || !r || r->IsEmpty()) return false;
  TRect d = to_device(dc, *r);
  // 0x5A XORs the paint with the destination, and white flips all 24 colour bits, so drawing the
  // same rectangle twice removes it.
  TPaint invert = dc->SolidPaint(0xFFFFFF, 0x5A);
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) dc->PaintPixel(x, y, invert);
  };
  for (int x = d.Left; x < d.Right; ++x) {
    dot(x, d.Top);
    // In a rectangle one pixel high both rows coincide, and a second XOR would undo the dot. The
    // columns below leave out the corner rows for the same reason.
    if (d.Bottom - 1 > d.Top) dot(x, d.Bottom - 1);
  }
  for (int y = d.Top + 1; y < d.Bottom - 1; ++y) {
    dot(d.Left, y);
    if (d.Right - 1 > d.Left) dot(d.Right - 1, y);
  }
  record(dc, TDrawOpKind::FocusRect, *r);
  return true;
}

BOOL DrawEdge(HDC dc, TRect* r, UINT edge, UINT flags) {
  if (!dc || !r) return false;
  TRect area = *r;
  auto sys = [](int index) { return GetSysColor(index); };
  // (top-left, bottom-right) colours of the outer and inner edges.
  COLORREF outer_tl = 0, outer_br = 0, inner_tl = 0, inner_br = 0;
  // Later tests win: a sunken flag replaces the raised one of the same edge, BF_FLAT replaces
  // both, and BF_MONO replaces BF_FLAT.
  if (edge & BDR_RAISEDOUTER) outer_tl = sys(COLOR_3DLIGHT), outer_br = sys(COLOR_3DDKSHADOW);
  if (edge & BDR_SUNKENOUTER) outer_tl = sys(COLOR_BTNSHADOW), outer_br = sys(COLOR_BTNHIGHLIGHT);
  if (edge & BDR_RAISEDINNER) inner_tl = sys(COLOR_BTNHIGHLIGHT), inner_br = sys(COLOR_BTNSHADOW);
  if (edge & BDR_SUNKENINNER) inner_tl = sys(COLOR_3DDKSHADOW), inner_br = sys(COLOR_3DLIGHT);
  if (flags & BF_FLAT)
    outer_tl = outer_br = sys(COLOR_BTNSHADOW), inner_tl = inner_br = sys(COLOR_BTNFACE);
  if (flags & BF_MONO)
    outer_tl = outer_br = sys(COLOR_WINDOWFRAME), inner_tl = inner_br = sys(COLOR_WINDOW);
  auto layer = [&](COLORREF tl, COLORREF br) {
    TRect d = to_device(dc, area);
    if (d.IsEmpty()) return;
    TPaint a = dc->SolidPaint(tl, 0xF0), b = dc->SolidPaint(br, 0xF0);
    // The left and top strips stop one pixel short, leaving the bottom-left and top-right corners
    // to the br colour of the strips painted after them.
    if (flags & BF_LEFT) dc->PaintRect({d.Left, d.Top, d.Left + 1, d.Bottom - 1}, a);
    if (flags & BF_TOP) dc->PaintRect({d.Left, d.Top, d.Right - 1, d.Top + 1}, a);
    if (flags & BF_RIGHT) dc->PaintRect({d.Right - 1, d.Top, d.Right, d.Bottom}, b);
    if (flags & BF_BOTTOM) dc->PaintRect({d.Left, d.Bottom - 1, d.Right, d.Bottom}, b);
    // Shrinks just the sides that were drawn, so the second layer and the middle fill land inside
    // the first. With BF_LEFT alone, (0,0,10,10) becomes (1,0,10,10).
    area = {area.Left + ((flags & BF_LEFT) ? 1 : 0), area.Top + ((flags & BF_TOP) ? 1 : 0),
            area.Right - ((flags & BF_RIGHT) ? 1 : 0), area.Bottom - ((flags & BF_BOTTOM) ? 1 : 0)};
  };
  if (edge & BDR_OUTER) layer(outer_tl, outer_br);
  if (edge & BDR_INNER) layer(inner_tl, inner_br);
  if ((flags & BF_MIDDLE) && !area.IsEmpty())
    dc->PaintRect(to_device(dc, area),
                  dc->SolidPaint(sys((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE), 0xF0));
  record(dc, TDrawOpKind::DrawEdge, *r, (edge << 16) | (flags & 0xFFFF));
  // Must follow record, which needs the caller's original rectangle.
  if (flags & BF_ADJUST) *r = area;
  return true;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  if (!dc) return false;
  TRect r = normalized(x, y, x + width, y + height);
  // The third byte of a raster operation is its ROP3 code: PATCOPY, 0x00F00021, gives 0xF0.
  auto code = static_cast<uint8_t>(rop >> 16);
  if (needs_pattern(code)) {
    // A null brush leaves the area alone.
    if (auto paint = dc->BrushPaint(code)) dc->PaintRect(to_device(dc, r), *paint);
  } else {
    dc->PaintRect(to_device(dc, r), dc->SolidPaint(0, code));
  }
  record(dc, TDrawOpKind::PatBlt, r, rop);
  return true;
}

namespace {
// The pixels of area r of a context's buffer, 0xFF000000 where r leaves the
// buffer (a snapshot, so overlapping copies within one buffer read the old
// pixels).
std::vector<uint32_t> snapshot(HDC dc, const TRect& r) {
  const TPixelBuffer& buf = *dc->Surface();
  // The filler has its top byte set, so it cannot be mistaken for a 24-bit colour such as
  // CreateBitmap stores.
  std::vector<uint32_t> pixels(static_cast<size_t>(r.Width()) * r.Height(), 0xFF000000);
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) {
      int px = r.Left + x, py = r.Top + y;
      if (px >= 0 && py >= 0 && px < buf.Width() && py < buf.Height())
        pixels[static_cast<size_t>(y) * r.Width() + x] = buf.At(px, py);
    }
  return pixels;
}

// Copies (and stretches) a source area onto the destination through rop.
// Source pixels are skipped when they equal key, or when the pixel of mask
// (a monochrome context, its area starting at mask_at) is white.
bool transfer(HDC dc, const TRect& dest, HDC src, const TRect& from, uint8_t rop,
              const uint32_t* key, HDC mask = nullptr, TPoint mask_at = {}) {
  if (!dc || !src || !src->Surface() || !dc->Surface()) return false;
  if (dest.IsEmpty() || from.IsEmpty()) return true;
  TRect d = to_device(dc, dest);
  TRect s = to_device(src, from);
  std::vector<uint32_t> pixels = snapshot(src, s);
  // Laid out like pixels, because the mask area is sized by from, so one index serves both. Mask
  // positions outside its buffer read as 0xFF000000, which is not 0 and therefore hides the source
  // pixel.
  std::vector<uint32_t> holes;
  if (mask && mask->Surface())
    holes = snapshot(mask, to_device(mask, {mask_at.x, mask_at.y, mask_at.x + from.Width(),
                                            mask_at.y + from.Height()}));
  std::optional<TPaint> pattern = needs_pattern(rop) ? dc->BrushPaint(rop) : std::nullopt;
  for (const TRect& c : dc->ClipRects()) {
    TRect i = IntersectRect(d, c);
    for (int y = i.Top; y < i.Bottom; ++y) {
      // Nearest-sample scaling: 3 source pixels over 6 destination ones send offset 5 to 5 * 3 / 6
      // = 2. Offsets count from d, not from the clipped part, so clipping does not shift the
      // picture.
      int sy = static_cast<int>(static_cast<int64_t>(y - d.Top) * s.Height() / d.Height());
      uint32_t* row = dc->Surface()->Row(y);
      for (int x = i.Left; x < i.Right; ++x) {
        int sx = static_cast<int>(static_cast<int64_t>(x - d.Left) * s.Width() / d.Width());
        size_t at = static_cast<size_t>(sy) * s.Width() + sx;
        uint32_t sp = pixels[at];
        if (sp == 0xFF000000 || (key && sp == *key) || (!holes.empty() && holes[at] != 0)) continue;
        uint32_t p = 0;
        if (pattern) {
          p = pattern->Color;
          if (pattern->Tile) {
            // The added width and second modulo turn a negative remainder positive: -3 with width
            // 8 gives 5. Counting from the buffer's origin makes the tiles of neighbouring
            // transfers line up.
            int tx = ((x % pattern->TileWidth) + pattern->TileWidth) % pattern->TileWidth;
            int ty = ((y % pattern->TileHeight) + pattern->TileHeight) % pattern->TileHeight;
            p = (*pattern->Tile)[static_cast<size_t>(ty) * pattern->TileWidth + tx] & 0xFFFFFF;
          }
        }
        row[x] = ApplyRop3(rop, p, sp, row[x]);
      }
    }
  }
  return true;
}
}  // namespace

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  auto code = static_cast<uint8_t>(rop >> 16);
  // Compares the results for a set source bit with those for a clear one: 0xCC gives 0x33 against
  // 0, so the source counts; 0xF0 gives 0x30 twice, so it does not.
  bool uses_source = ((code >> 2) & 0x33) != (code & 0x33);
  if (!uses_source) return PatBlt(dc, x, y, width, height, rop);
  if (width < 0 || height < 0) return false;
  bool ok = transfer(dc, {x, y, x + width, y + height}, source, {sx, sy, sx + width, sy + height},
                     code, nullptr);
  if (ok) record(dc, TDrawOpKind::BitBlt, {x, y, x + width, y + height}, rop);
  return ok;
}

// Goes through transfer for any rop, so a source with a surface is needed even where BitBlt would
// turn to PatBlt. Negative sizes are refused, not mirrored.
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth,
                int sheight, DWORD rop) {
  if (width < 0 || height < 0 || swidth < 0 || sheight < 0) return false;
  bool ok = transfer(dc, {x, y, x + width, y + height}, source, {sx, sy, sx + swidth, sy + sheight},
                     static_cast<uint8_t>(rop >> 16), nullptr);
  if (ok) record(dc, TDrawOpKind::BitBlt, {x, y, x + width, y + height}, rop);
  return ok;
}

BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                    int swidth, int sheight, UINT transparent) {
  if (width < 0 || height < 0 || swidth < 0 || sheight < 0) return false;
  // Converted once into the buffer's own pixel form, so transfer can compare it directly with
  // source pixels.
  uint32_t key = PixelOf(transparent & 0xFFFFFF);
  bool ok = transfer(dc, {x, y, x + width, y + height}, source, {sx, sy, sx + swidth, sy + sheight},
                     0xCC, &key);
  if (ok) record(dc, TDrawOpKind::BitBlt, {x, y, x + width, y + height}, SRCCOPY);
  return ok;
}

// A null mask, or one without a surface, hides nothing and leaves a plain stretched copy. The mask
// is scaled together with the source.
BOOL TransparentStretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                           int swidth, int sheight, HDC mask, int mx, int my) {
  if (width < 0 || height < 0 || swidth < 0 || sheight < 0) return false;
  bool ok = transfer(dc, {x, y, x + width, y + height}, source, {sx, sy, sx + swidth, sy + sheight},
                     0xCC, nullptr, mask, {mx, my});
  if (ok) record(dc, TDrawOpKind::BitBlt, {x, y, x + width, y + height}, SRCCOPY);
  return ok;
}
