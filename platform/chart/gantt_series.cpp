/*
 * Stores each task as one point, with its start in X, its end in X1 and its row in Y, and draws
 * the tasks as bars with optional connecting lines.
 */
#include "platform/chart/gantt_series.h"

#include <algorithm>

#include "platform/chart/chart_draw_context.h"

ZERVA_PUBLISHED(TGanttSeries, Property("ConnectingPen", &TGanttSeries::ConnectingPen, &TGanttSeries::SetConnectingPen))

TGanttSeries::TGanttSeries(TComponent* owner) : TPointSeries(owner), connecting_pen_(new TChartPen(this, 0, false)) {}

TGanttSeries::~TGanttSeries() { connecting_pen_->Free(); }

int TGanttSeries::AddGantt(double start, double end, double y, const AnsiString& label, int32_t color) {
  return add_point({.X = start, .Y = y, .X1 = end, .Label = label, .Color = color});
}

// Each bar claims half a unit above and below its row, so a single task on row 2 spans 1.5 to 2.5.
// min and max allow a task whose end lies before its start.
void TGanttSeries::CalcExtent(TSeriesExtent& extent) const {
  for (int i = 0; i < Count(); ++i) {
    const TChartValuePoint& p = Point(i);
    if (p.Null) continue;
    extent.Include(std::min(p.X, p.X1), p.Y - 0.5);
    extent.Include(std::max(p.X, p.X1), p.Y + 0.5);
  }
}

void TGanttSeries::DrawValues(TChartDrawContext& context) {
  // Half the bar height is 30 percent of a row, kept within 2 to 10 pixels: 25 pixels per unit
  // give 7, 4 give 2.
  const int half = std::clamp(static_cast<int>(context.Vertical.PixelsPerUnit() * 0.3), 2, 10);
  const TChartPen* pen = Pointer()->Pen();
  int previous = -1;
  for (int i = 0; i < Count(); ++i) {
    const TChartValuePoint& p = Point(i);
    if (p.Null) continue;
    const int x0 = context.XPos(std::min(p.X, p.X1));
    const int x1 = context.XPos(std::max(p.X, p.X1));
    const int y = context.YPos(p.Y);
    // previous is the last non-null point in list order; rows are not compared.
    if (connecting_pen_->Visible() && previous >= 0) {
      const TChartValuePoint& q = Point(previous);
      context.SetLine(connecting_pen_->Color(), connecting_pen_->Width());
      context.Canvas()->MoveTo(context.XPos(q.X1), context.YPos(q.Y));
      context.Canvas()->LineTo(x0, y);
    }
    context.SetFill(ValueColor(i));
    if (pen->Visible())
      context.SetLine(pen->Color(), pen->Width());
    else
      context.SetLine(clChartNone, 1);
    // Keeps a task of no length visible: with x0 and x1 both 50, the right edge passed is 52.
    context.Canvas()->Rectangle(x0, y - half, std::max(x1, x0 + 1) + 1, y + half + 1);
    if (Marks()->Visible()) context.DrawMark(this, i, (x0 + x1) / 2, y - half);
    previous = i;
  }
}
