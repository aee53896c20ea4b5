// TChartDrawContext: what a series needs to draw itself: the canvas, the
// plot rectangle, the mapping of axis values to pixels, the place of bar
// series beside or on top of each other, and the pointer symbols.
//
// The renderer (chart_renderer.h) makes one per picture; it borrows the
// canvas and the chart and lives only while the chart is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/chart/chart_series.h"
#include "platform/chart/series_pointer.h"
#include "platform/graphics/canvas.h"

class TChartSeries;
class TCustomBarSeries;

// One axis' mapping: Min..Max onto the pixels Low..High (High may be below
// Low, as for the vertical axis, whose values grow upwards).
struct TChartAxisScale {
  double Min = 0;
  double Max = 1;
  int Low = 0;
  int High = 1;
  bool Logarithmic = false;
  // The pixel of value, clamped to a few plot sizes around the plot so that
  // wild values cannot overflow coordinates.
  int Pos(double value) const;
  // Pixels per axis unit (always positive).
  double PixelsPerUnit() const;
};

class TChartDrawContext {
 public:
  TChartDrawContext(TCanvas* canvas, const TRect& plot) : canvas_(canvas), plot_(plot) {}

  TCanvas* Canvas() const { return canvas_; }
  const TRect& Plot() const { return plot_; }
  TChartAxisScale Horizontal;
  TChartAxisScale Vertical;
  int XPos(double x) const { return Horizontal.Pos(x); }
  int YPos(double y) const { return Vertical.Pos(y); }

  // ---- bars ----
  // The bar series of one orientation drawn together, in chart order.
  void SetBarSeries(std::vector<TCustomBarSeries*> vertical, std::vector<TCustomBarSeries*> horizontal);
  // Value range of point index of a bar series: from base to top, after
  // stacking (mbStacked, mbStacked100 in percent).
  void BarRange(const TCustomBarSeries* series, int index, double& base, double& top) const;
  // The pixel span across the category of a bar at position, for its slot
  // among the bars set side by side.
  void BarSpan(const TCustomBarSeries* series, double position, int& from, int& to) const;
  // The extent the bar series cover after stacking.
  void IncludeBarExtent(TSeriesExtent& extent) const;

  // ---- symbols and text ----
  void DrawPointer(const TSeriesPointer* pointer, int x, int y, int32_t color);
  // Text with a transparent background.
  void DrawText(int x, int y, const AnsiString& text, int32_t color);
  // A mark: text in a framed box whose bottom centre is at (x, y).
  void DrawMark(const TChartSeries* series, int index, int x, int y);
  // Fill and frame colours in the chart's colour mode.
  void SetFill(int32_t color);
  void SetLine(int32_t color, int width);
  void SetMonochrome(bool value) { monochrome_ = value; }
  int32_t Shade(int32_t color) const;

 private:
  const std::vector<TCustomBarSeries*>& group_of(const TCustomBarSeries* series) const;

  TCanvas* canvas_;
  TRect plot_;
  std::vector<TCustomBarSeries*> vertical_bars_;
  std::vector<TCustomBarSeries*> horizontal_bars_;
  bool monochrome_ = false;
};
