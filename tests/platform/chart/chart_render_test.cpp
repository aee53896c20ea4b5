/*
 * Draws charts into bitmaps in memory and judges them by exact pixel colours, with no stored
 * reference pictures. Each test gives its series known colours, attaches them to a chart and calls
 * DrawChart; runs then reads the order of colours along a row or column, and count_pixels measures
 * how much of a colour was painted. The PNG files saved on the way are for looking at, and no
 * check reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "chart_fixture.h"
#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/bubble_series.h"
#include "platform/chart/chart_renderer.h"
#include "platform/chart/chart_shape.h"
#include "platform/chart/fast_line_series.h"
#include "platform/chart/gantt_series.h"
#include "platform/chart/pie_series.h"
#include "platform/graphics/bitmap.h"

using namespace chart_fixture;

namespace {

// Colours keep red in the low byte and blue in the high one, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00A000;
constexpr int32_t kBlue = 0xFF0000;

// The runs of the given colours met along a line of pixels, other pixels skipped.
std::vector<int32_t> runs(TCanvas* canvas, int x0, int y0, int dx, int dy, int steps,
                          const std::vector<int32_t>& colours) {
  std::vector<int32_t> out;
  // No listed colour is -1, so the first known pixel always starts a run.
  int32_t last = -1;
  for (int i = 0; i < steps; ++i) {
    const int32_t c = canvas->Pixel(x0 + i * dx, y0 + i * dy);
    const bool known = std::find(colours.begin(), colours.end(), c) != colours.end();
    if (known && c != last) out.push_back(c);
    // A skipped pixel ends the run, so two red bars with background between them count twice: red,
    // red, white, red gives {red, red}. Bars that touch are told apart by their colours alone.
    last = known ? c : -1;
  }
  return out;
}

// Only exact matches count; a pixel blended with its neighbour is left out.
int count_pixels(TCanvas* canvas, int width, int height, int32_t colour) {
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) n += canvas->Pixel(x, y) == colour;
  return n;
}

// Checks the layout from the pixels alone: the order of bars within and across categories, then
// the order of the legend's entries.
TEST(ChartRenderTest, ThreeBarSeriesOverFourCategoriesWithALegend) {
  Register();
  TOwnedPtr<TChart> chart(new TChart(nullptr));
  chart->Title()->Text()->SetText("Sales by quarter");
  chart->LeftAxis()->Title()->SetCaption("Amount");
  chart->BottomAxis()->Title()->SetCaption("Quarter");
  const char* regions[] = {"North", "South", "West"};
  const int32_t colours[] = {kRed, kGreen, kBlue};
  const double values[3][4] = {{120, 90, 150, 80}, {60, 110, 95, 130}, {40, 70, 160, 100}};
  for (int s = 0; s < 3; ++s) {
    // The chart as owner frees the series; SetParentChart below is the separate step that puts it
    // among the series drawn.
    auto* bars = new TBarSeries(chart.get());
    bars->SetTitle(regions[s]);
    bars->SetSeriesColor(colours[s]);
    for (int q = 0; q < 4; ++q) bars->AddY(values[s][q], "Q" + IntToStr(q + 1));
    bars->SetParentChart(chart.get());
  }
  const int width = 640;
  const int height = 400;
  TBitmap picture;
  picture.SetSize(width, height);
  DrawChart(chart.get(), picture.Canvas(), Rect(0, 0, width, height));
  picture.SaveToPng(::testing::TempDir() + "chart_three_bar_series.png");

  // Just above the bars' common base, the bars read red, green, blue once
  // per category, left to right.
  const std::vector<int32_t> series{kRed, kGreen, kBlue};
  // Searches upwards from the bottom edge and stops at the first row with three or more runs.
  // Legend entries stand one above the other, so a row through the legend alone does not reach
  // three.
  int base = -1;
  for (int y = height - 1; y > 0 && base < 0; --y)
    if (runs(picture.Canvas(), 0, y, 1, 0, width, series).size() >= 3) base = y;
  ASSERT_GT(base, 0);
  std::vector<int32_t> expected;
  // Four categories of three bars make twelve runs. Even the shortest bar, 40 against a highest
  // value of 160, has to reach the row tested.
  for (int q = 0; q < 4; ++q) expected.insert(expected.end(), series.begin(), series.end());
  EXPECT_EQ(runs(picture.Canvas(), 0, base - 2, 1, 0, width, series), expected);

  // The legend on the right lists the three series from top to bottom.
  int best_x = -1;
  // Looks through the right quarter, x from 480 to 639, for the column that meets the most runs.
  // The comparison is strict, so the leftmost of equal columns is kept, and best_x stays -1 when
  // none of the colours appears there.
  size_t best = 0;
  for (int x = width * 3 / 4; x < width; ++x) {
    const size_t n = runs(picture.Canvas(), x, 0, 0, 1, height, series).size();
    if (n > best) best = n, best_x = x;
  }
  ASSERT_GE(best_x, 0);
  EXPECT_EQ(runs(picture.Canvas(), best_x, 0, 0, 1, height, series), series);
}

// The filler gets the base class and casts it down without a check where it needs a method of the
// class itself, so name must be the class that fill casts to.
struct SeriesCase {
  const char* name;
  std::function<void(TChartSeries*)> fill;
};

TEST(ChartRenderTest, EverySeriesClassDrawsItsPointsInItsColour) {
  Register();
  // Null points stand in the middle or at the end of several cases: the points around them must
  // still be drawn.
  const SeriesCase cases[] = {
      {"TLineSeries", [](TChartSeries* s) { s->AddY(3), s->AddY(7), s->AddNull(), s->AddY(4), s->AddY(9); }},
      {"TAreaSeries", [](TChartSeries* s) { s->AddY(3), s->AddY(7), s->AddY(4); }},
      {"TPointSeries", [](TChartSeries* s) { s->AddXY(1, 3), s->AddXY(2, 8), s->AddNull(); }},
      {"TBarSeries", [](TChartSeries* s) { s->AddY(3, "a"), s->AddNull("b"), s->AddY(-2, "c"); }},
      {"THorizBarSeries", [](TChartSeries* s) { s->AddX(3, "a"), s->AddX(5, "b"); }},
      {"TPieSeries", [](TChartSeries* s) { s->AddY(3, "a"), s->AddY(1, "b"), s->AddNull("c"); }},
      {"TBubbleSeries", [](TChartSeries* s) { static_cast<TBubbleSeries*>(s)->AddBubble(1, 5, 2); }},
      {"TGanttSeries", [](TChartSeries* s) { static_cast<TGanttSeries*>(s)->AddGantt(2, 6, 1, "task"); }},
      {"TArrowSeries", [](TChartSeries* s) { static_cast<TArrowSeries*>(s)->AddArrow(0, 0, 5, 5); }},
      {"TFastLineSeries", [](TChartSeries* s) { s->AddY(1), s->AddY(5), s->AddY(2); }},
      {"TChartShape", [](TChartSeries* s) { static_cast<TChartShape*>(s)->SetStyle(chasRectangle); }},
  };
  for (const SeriesCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOwnedPtr<TChart> chart(new TChart(nullptr));
    TChartSeries* series = CreateChartSeries(c.name, chart.get());
    series->SetSeriesColor(kGreen);
    // Points with colours of their own would not be counted as green.
    series->SetColorEachPoint(false);
    series->SetTitle(c.name);
    c.fill(series);
    series->SetParentChart(chart.get());
    int before = 0;
    int after = 0;
    series->OnBeforeDrawValues = [&before](TObject*) { ++before; };
    series->OnAfterDrawValues = [&after](TObject*) { ++after; };
    TBitmap picture;
    picture.SetSize(320, 240);
    DrawChart(chart.get(), picture.Canvas(), Rect(0, 0, 320, 240));
    picture.SaveToPng(::testing::TempDir() + "chart_" + c.name + ".png");
    // Well beyond the legend's symbol (12 x 12 pixels).
    EXPECT_GT(count_pixels(picture.Canvas(), 320, 240, kGreen), 200);
    // One drawing raises each event once for the whole series, not once per point.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
  }
}

// Bars rise from 10 to 38 while the line falls from 30 to 14, so the two series cross inside the
// plot.
TEST(ChartRenderTest, MarksAndABottomLegendOverMixedSeries) {
  Register();
  TOwnedPtr<TChart> chart(new TChart(nullptr));
  chart->Legend()->SetAlignment(laBottom);
  chart->LeftAxis()->Title()->SetCaption("Units");
  auto* bars = new TBarSeries(chart.get());
  bars->SetTitle("Bars");
  bars->SetSeriesColor(kBlue);
  // Five bars give five marks; the pixel check below asks for more than 40 pixels of back colour
  // per mark, 200 in all.
  bars->Marks()->SetVisible(true);
  bars->Marks()->SetStyle(smsValue);
  auto* line = new TLineSeries(chart.get());
  line->SetTitle("Line");
  line->SetSeriesColor(kRed);
  line->Pointer()->SetVisible(true);
  line->LinePen()->SetWidth(2);
  for (int i = 0; i < 5; ++i) {
    bars->AddY(10 + 7 * i, "P" + IntToStr(i));
    line->AddY(30 - 4 * i);
  }
  bars->SetParentChart(chart.get());
  line->SetParentChart(chart.get());
  TBitmap picture;
  picture.SetSize(480, 320);
  DrawChart(chart.get(), picture.Canvas(), Rect(0, 0, 480, 320));
  picture.SaveToPng(::testing::TempDir() + "chart_marks_bottom_legend.png");
  // Marks sit in boxes of their back colour; the legend runs along the
  // bottom, the bars' entry left of the line's.
  EXPECT_GT(count_pixels(picture.Canvas(), 480, 320, bars->Marks()->BackColor()), 5 * 40);
  std::vector<int32_t> legend;
  // Goes up from the bottom row and stops at the first one that shows two runs, at y = 251 at the
  // latest. Each row replaces the result of the one before.
  for (int y = 319; y > 250 && legend.size() < 2; --y) legend = runs(picture.Canvas(), 0, y, 1, 0, 480, {kBlue, kRed});
  EXPECT_EQ(legend, (std::vector<int32_t>{kBlue, kRed}));
}

// Apart from the last line, the test passes when every drawing returns; it makes no claim about
// the pixels.
TEST(ChartRenderTest, ExtremeValuesAndTinyPicturesDrawWithoutFault) {
  Register();
  TOwnedPtr<TChart> chart(new TChart(nullptr));
  auto* line = new TLineSeries(chart.get());
  line->AddY(1e300);
  line->AddY(-1e300);
  line->AddY(std::numeric_limits<double>::infinity());
  line->AddY(std::nan(""));
  line->SetParentChart(chart.get());
  auto* bars = new TBarSeries(chart.get());
  // The only value is 0, so the stack's total is 0 and a share in percent would be 0 / 0.
  bars->SetMultiBar(mbStacked100);
  bars->AddY(0);
  bars->SetParentChart(chart.get());
  // A logarithmic axis has no place for the zero and negative values added above.
  chart->LeftAxis()->SetLogarithmic(true);
  // Stepping by 1e-300 up to 1e300 would take about 1e600 steps, more than a double can hold, so
  // labels cannot simply be counted out.
  chart->LeftAxis()->SetIncrement(1e-300);
  // Sides this small leave little or no room for the plot once axes and legend have taken theirs.
  for (int side : {1, 3, 40}) {
    TBitmap picture;
    picture.SetSize(side, side);
    DrawChart(chart.get(), picture.Canvas(), Rect(0, 0, side, side));
  }
  // A picture with a side of 0 is refused with the chart's own exception.
  EXPECT_THROW(SaveChartToPng(chart.get(), ::testing::TempDir() + "never.png", 0, 10), EChartException);
}

}  // namespace
