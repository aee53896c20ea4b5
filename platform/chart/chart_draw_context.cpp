/*
 * Turns axis values into pixels and does the drawing that the series share: bar placement, marks,
 * pointers, and pen and brush setup. SetBarSeries must run first, since BarRange, BarSpan and
 * IncludeBarExtent work out stacking and side-by-side slots from the two groups it stores. Colours
 * pass through Shade on their way to the canvas, so the monochrome setting applies in one place.
 * Pen and brush state stays on the canvas between calls, so each shape sets what it needs before
 * drawing.
 */
#include "platform/chart/chart_draw_context.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/bar_series.h"

int TChartAxisScale::Pos(double value) const {
  double from = Min;
  double to = Max;
  if (Logarithmic) {
    // The floor keeps log10 away from zero and negative bounds, and a value that has no logarithm
    // lands on the Min end. With 1..1000 over pixels 0..300, the value 10 gives t = 1/3 and pixel
    // 100.
    from = std::log10(std::max(from, 1e-300));
    to = std::log10(std::max(to, 1e-300));
    value = value > 0 ? std::log10(value) : from;
  }
  const double span = to - from;
  // An empty range, or a value that is still infinite or NaN here, goes to the middle instead of
  // dividing by zero or reaching lround.
  const double t = span == 0 || !std::isfinite(value) ? 0.5 : (value - from) / span;
  const double pixel = Low + t * (High - Low);
  // Far-off points stay outside the plot but within what an int can hold. An axis of 300 pixels
  // allows 1216 more on each side.
  const double room = 4.0 * std::abs(High - Low) + 16;
  const double lo = std::min(Low, High) - room;
  const double hi = std::max(Low, High) + room;
  return static_cast<int>(std::lround(std::clamp(pixel, lo, hi)));
}

double TChartAxisScale::PixelsPerUnit() const {
  const double span = Max - Min;
  return span == 0 ? 0 : std::abs(High - Low) / std::abs(span);
}

void TChartDrawContext::SetBarSeries(std::vector<TCustomBarSeries*> vertical,
                                     std::vector<TCustomBarSeries*> horizontal) {
  // The order of each vector matters: it decides who is stacked on whom and who stands to the
  // left.
  vertical_bars_ = std::move(vertical);
  horizontal_bars_ = std::move(horizontal);
}

const std::vector<TCustomBarSeries*>& TChartDrawContext::group_of(const TCustomBarSeries* series) const {
  return series->YMandatory() ? vertical_bars_ : horizontal_bars_;
}

void TChartDrawContext::BarRange(const TCustomBarSeries* series, int index, double& base, double& top) const {
  base = top = 0;
  if (series->IsNull(index)) return;
  const double value = series->MandatoryValue(index);
  const TMultiBar mode = series->MultiBar();
  if (mode != mbStacked && mode != mbStacked100) {
    top = value;
    return;
  }
  double below = 0;
  double total = 0;
  bool before = true;
  // Negative and positive values stack apart, each away from zero: for 5, -3 and 4, the third bar
  // runs from 5 to 9 and the second from 0 to -3. The loop goes on past the series itself because
  // total needs the whole group.
  for (const TCustomBarSeries* other : group_of(series)) {
    if (other == series) before = false;
    if (other->MultiBar() != mode || index >= other->Count() || other->IsNull(index)) continue;
    const double v = other->MandatoryValue(index);
    total += std::abs(v);
    if (before && (v < 0) == (value < 0)) below += v;
  }
  base = below;
  top = below + value;
  if (mode == mbStacked100) {
    // Absolute values make up the total. For 10 and 20 it is 30, so the second bar runs from 33.3
    // to 100; a total of 0 collapses the bar instead of dividing by zero.
    const double scale = total == 0 ? 0 : 100 / total;
    base *= scale;
    top *= scale;
  }
}

void TChartDrawContext::BarSpan(const TCustomBarSeries* series, double position, int& from, int& to) const {
  const bool vertical = series->YMandatory();
  const TChartAxisScale& axis = vertical ? Horizontal : Vertical;
  const double room = axis.PixelsPerUnit() * series->BarWidthPercent() / 100;
  double width = room;
  double start = axis.Pos(position) - room / 2;
  // Only mbSide divides the room; in the other modes bars share the full width. With 100 pixels
  // per unit, 70 percent and two bars around pixel 200, the room is 165..235 and the second bar
  // takes 200..235.
  if (series->MultiBar() == mbSide) {
    int count = 0;
    int slot = 0;
    for (const TCustomBarSeries* other : group_of(series)) {
      if (other->MultiBar() != mbSide) continue;
      if (other == series) slot = count;
      ++count;
    }
    width = room / std::max(count, 1);
    start += slot * width;
  }
  start += width * series->OffsetPercent() / 100;
  from = static_cast<int>(std::lround(start));
  // Narrow bars may round to nothing, so at least one pixel is kept.
  to = std::max(from + 1, static_cast<int>(std::lround(start + width)));
}

void TChartDrawContext::IncludeBarExtent(TSeriesExtent& extent) const {
  for (const auto* group : {&vertical_bars_, &horizontal_bars_}) {
    for (const TCustomBarSeries* series : *group) {
      for (int i = 0; i < series->Count(); ++i) {
        double base = 0;
        double top = 0;
        // Uses the stacked ends, which can lie beyond any single value: 10 and 20 stacked reach
        // 30.
        BarRange(series, i, base, top);
        const TChartValuePoint& p = series->Point(i);
        if (series->YMandatory()) {
          extent.Include(p.X - 0.5, base);
          extent.Include(p.X + 0.5, top);
        } else {
          extent.Include(base, p.Y - 0.5);
          extent.Include(top, p.Y + 0.5);
        }
      }
    }
  }
}

int32_t TChartDrawContext::Shade(int32_t color) const {
  // clChartNone is a marker, not a colour, and must come through unchanged.
  if (!monochrome_ || color == clChartNone) return color;
  const int r = color & 0xFF;
  const int g = (color >> 8) & 0xFF;
  const int b = (color >> 16) & 0xFF;
  // The weights add up to 100, so white stays 255; pure red becomes 76 in all three channels.
  const int grey = (r * 30 + g * 59 + b * 11) / 100;
  return grey | (grey << 8) | (grey << 16);
}

void TChartDrawContext::SetFill(int32_t color) {
  if (color == clChartNone) {
    canvas_->Brush()->SetStyle(bsClear);
    return;
  }
  canvas_->Brush()->SetStyle(bsSolid);
  canvas_->Brush()->SetColor(Shade(color));
}

void TChartDrawContext::SetLine(int32_t color, int width) {
  canvas_->Pen()->SetStyle(color == clChartNone ? psClear : psSolid);
  canvas_->Pen()->SetColor(Shade(color));
  canvas_->Pen()->SetWidth(width);
}

void TChartDrawContext::DrawText(int x, int y, const AnsiString& text, int32_t color) {
  // A clear brush keeps the text's background unpainted. It stays clear afterwards, so a filled
  // shape needs SetFill again.
  canvas_->Brush()->SetStyle(bsClear);
  canvas_->Font()->SetColor(Shade(color));
  canvas_->TextOut(x, y, text);
}

void TChartDrawContext::DrawMark(const TChartSeries* series, int index, int x, int y) {
  const AnsiString text = series->MarkText(index);
  if (text.empty()) return;
  const TSeriesMarks* marks = series->Marks();
  const TSize size = canvas_->TextExtent(text);
  const int lift = marks->ArrowLength();
  if (lift > 0) {
    SetLine(marks->Frame()->Color(), 1);
    canvas_->MoveTo(x, y);
    canvas_->LineTo(x, y - lift);
  }
  // The box sits on top of the arrow line, centred on x. A 40 by 12 text at (100, 80) with arrow
  // length 10 gives a box from (77, 56) to (123, 70).
  const TRect box{x - size.cx / 2 - 3, y - lift - size.cy - 2, x + size.cx / 2 + 3, y - lift};
  SetFill(marks->BackColor());
  if (marks->Frame()->Visible())
    SetLine(marks->Frame()->Color(), marks->Frame()->Width());
  else
    SetLine(clChartNone, 1);
  canvas_->Rectangle(box);
  DrawText(box.Left + 3, box.Top + 1, text, 0);
}

void TChartDrawContext::DrawPointer(const TSeriesPointer* pointer, int x, int y, int32_t color) {
  if (!pointer->Visible()) return;
  const int h = pointer->HorizSize();
  const int v = pointer->VertSize();
  SetFill(color);
  if (pointer->Pen()->Visible())
    SetLine(pointer->Pen()->Color(), pointer->Pen()->Width());
  else
    SetLine(clChartNone, 1);
  TCanvas* c = canvas_;
  switch (pointer->Style()) {
    case spsRectangle: c->Rectangle(x - h, y - v, x + h + 1, y + v + 1); break;
    case spsCircle: c->Ellipse(x - h, y - v, x + h + 1, y + v + 1); break;
    case spsTriangle: c->Polygon({{x, y - v}, {x + h, y + v}, {x - h, y + v}}); break;
    case spsDownTriangle: c->Polygon({{x, y + v}, {x + h, y - v}, {x - h, y - v}}); break;
    case spsDiamond: c->Polygon({{x, y - v}, {x + h, y}, {x, y + v}, {x - h, y}}); break;
    case spsSmallDot: c->Ellipse(x - 1, y - 1, x + 2, y + 2); break;
    case spsCross:
    case spsDiagCross:
    case spsStar: {
      // These shapes have no interior, so they are stroked in the point's colour, replacing the
      // outline set above even if that was hidden. The ends go one pixel further because LineTo
      // leaves out its last pixel.
      SetLine(color, std::max(1, pointer->Pen()->Width()));
      const bool straight = pointer->Style() != spsDiagCross;
      const bool diagonal = pointer->Style() != spsCross;
      if (straight) {
        c->MoveTo(x - h, y);
        c->LineTo(x + h + 1, y);
        c->MoveTo(x, y - v);
        c->LineTo(x, y + v + 1);
      }
      if (diagonal) {
        c->MoveTo(x - h, y - v);
        c->LineTo(x + h + 1, y + v + 1);
        c->MoveTo(x + h, y - v);
        c->LineTo(x - h - 1, y + v + 1);
      }
      break;
    }
  }
}
