/*
 * Draws a single figure with centred text between two corners given in axis units. CalcExtent
 * reports the corners so that the axes can cover them, and DrawValues turns them into pixels, sets
 * fill and line, draws the figure and puts the text on top.
 */
#include "platform/chart/chart_shape.h"

#include <algorithm>

#include "platform/chart/chart_draw_context.h"
#include "platform/chart/chart_error.h"
#include "platform/classes/string_list.h"

ZERVA_PUBLISHED(TChartShape,
  Property("Pen", &TChartShape::Pen, &TChartShape::SetPen),
  Property("Style", &TChartShape::Style, &TChartShape::SetStyle).Default(chasCircle),
  Property("Text", &TChartShape::Text, &TChartShape::SetText),
  Property("Transparent", &TChartShape::Transparent, &TChartShape::SetTransparent).Default(false),
  Property("X0", &TChartShape::X0, &TChartShape::SetX0).Default(0.0),
  Property("X1", &TChartShape::X1, &TChartShape::SetX1).Default(100.0),
  Property("Y0", &TChartShape::Y0, &TChartShape::SetY0).Default(0.0),
  Property("Y1", &TChartShape::Y1, &TChartShape::SetY1).Default(100.0))

TChartShape::TChartShape(TComponent* owner)
    : TChartSeries(owner), pen_(new TChartPen(this)), text_(new TStringList) {}

TChartShape::~TChartShape() {
  pen_->Free();
  text_->Free();
}

void TChartShape::SetText(TStringList* text) { text_->Assign(text); }

void TChartShape::set_corner(int index, double value) {
  // Checked before storing, so a refused value leaves the old corner in place.
  chart_detail::CheckFinite("Shape corner", value);
  corner_[index] = value;
}

void TChartShape::CalcExtent(TSeriesExtent& extent) const {
  // The corners may come in any order, since Include sorts out minimum and maximum.
  extent.Include(X0(), Y0());
  extent.Include(X1(), Y1());
}

void TChartShape::DrawValues(TChartDrawContext& context) {
  TCanvas* canvas = context.Canvas();
  const int ax = context.XPos(X0());
  const int ay = context.YPos(Y0());
  const int bx = context.XPos(X1());
  const int by = context.YPos(Y1());
  // Puts the corners in order and adds 1 because the right and bottom edges lie outside the
  // rectangle: corners at 50 and 10 give Left 10 and Right 51. The polygons below subtract the 1
  // again to end on pixel 50.
  const TRect r{std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1};
  const int cx = (r.Left + r.Right) / 2;
  const int cy = (r.Top + r.Bottom) / 2;
  context.SetFill(transparent_ ? clChartNone : Color());
  if (pen_->Visible())
    context.SetLine(pen_->Color(), pen_->Width());
  else
    context.SetLine(clChartNone, 1);
  switch (style_) {
    case chasRectangle: canvas->Rectangle(r); break;
    case chasCircle: canvas->Ellipse(r); break;
    case chasVertLine: canvas->MoveTo(cx, r.Top); canvas->LineTo(cx, r.Bottom); break;
    case chasHorizLine: canvas->MoveTo(r.Left, cy); canvas->LineTo(r.Right, cy); break;
    case chasTriangle: canvas->Polygon({{cx, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}}); break;
    case chasInvertTriangle: canvas->Polygon({{cx, r.Bottom - 1}, {r.Right - 1, r.Top}, {r.Left, r.Top}}); break;
    // Uses the corners as given, not r, because the ordered rectangle has lost which way the line
    // slopes.
    case chasLine: canvas->MoveTo(ax, ay); canvas->LineTo(bx, by); break;
    case chasDiamond: canvas->Polygon({{cx, r.Top}, {r.Right - 1, cy}, {cx, r.Bottom - 1}, {r.Left, cy}}); break;
  }
  const int line = canvas->TextHeight("Ag");
  const int count = text_->Count();
  for (int i = 0; i < count; ++i) {
    const AnsiString& s = text_->Strings(i);
    // Centres the block of lines on cy: three lines of height 10 around 100 start at 85, 95 and
    // 105.
    context.DrawText(cx - canvas->TextWidth(s) / 2, cy - count * line / 2 + i * line, s, 0);
  }
}
