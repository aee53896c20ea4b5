// A chart on a form paints itself as DrawChart draws it; a handler that
// frees a series while the chart paints ends that paint quietly, and the
// next paint shows the chart without the series.
#include <gtest/gtest.h>

#include <string>

#include "chart_fixture.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart_renderer.h"
#include "platform/chart/line_series.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/bitmap.h"

using namespace chart_fixture;

namespace chart_paint {

constexpr int32_t kLineColour = 0x0000FF;
constexpr int32_t kBarColour = 0x00A000;

class ChartPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register();
    form.reset(new TForm(nullptr));
    form->SetBounds(100, 100, 260, 200);
    chart = new TChart(form.get());
    chart->SetParent(form.get());
    chart->SetBounds(0, 0, 240, 160);
    line = new TLineSeries(form.get());
    line->SetSeriesColor(kLineColour);
    bars = new TBarSeries(form.get());
    bars->SetSeriesColor(kBarColour);
    bars->Marks()->SetVisible(true);
    for (int i = 0; i < 3; ++i) {
      line->AddY(2 + i, "p" + IntToStr(i));
      bars->AddY(5 - i, "p" + IntToStr(i));
    }
    line->SetParentChart(chart);
    bars->SetParentChart(chart);
    form->Show();
  }
  void TearDown() override {
    form.reset();
    headless::reset();
  }

  // Whether the chart's pixels in its window are those DrawChart draws now.
  bool shows_as_drawn() {
    TBitmap picture;
    picture.SetSize(chart->ClientWidth(), chart->ClientHeight());
    DrawChart(chart, picture.Canvas(), chart->ClientRect());
    const std::shared_ptr<TPixelBuffer> window = window_dc::surface_of(chart);
    const TPoint at = chart->ClientOrigin();
    const TPoint top = form->ClientOrigin();
    for (int y = 0; y < chart->ClientHeight(); ++y)
      for (int x = 0; x < chart->ClientWidth(); ++x)
        if (window->PixelColor(at.x - top.x + x, at.y - top.y + y) != picture.Canvas()->Pixel(x, y)) return false;
    return true;
  }
  int pixels_of(int32_t colour) {
    const std::shared_ptr<TPixelBuffer> window = window_dc::surface_of(chart);
    int n = 0;
    for (int y = 0; y < window->Height(); ++y)
      for (int x = 0; x < window->Width(); ++x) n += window->PixelColor(x, y) == colour;
    return n;
  }

  TOwnedPtr<TForm> form;
  TChart* chart = nullptr;
  TLineSeries* line = nullptr;
  TBarSeries* bars = nullptr;
};

TEST_F(ChartPaintTest, PaintsAsDrawChartDraws) {
  PaintInvalidWindows();
  EXPECT_TRUE(shows_as_drawn());
  EXPECT_GT(pixels_of(kLineColour), 0);
  EXPECT_GT(pixels_of(kBarColour), 0);
}

// The bar series or the chart freed by the bar series' handler, before its
// bars or from its first mark: the paint ends quietly. A chart left forgets
// the series, and its next paint shows the line alone.
TEST_F(ChartPaintTest, WhatAHandlerFreesIsGoneFromTheNextPaint) {
  for (const char* event : {"OnBeforeDrawValues", "OnGetMarkText"}) {
    for (bool free_chart : {false, true}) {
      SCOPED_TRACE(std::string(event) + (free_chart ? " frees the chart" : " frees the series"));
      TearDown();
      SetUp();
      TComponent* doomed = free_chart ? static_cast<TComponent*>(chart) : bars;
      int calls = 0;
      if (std::string(event) == "OnBeforeDrawValues")
        bars->OnBeforeDrawValues = [&](TObject*) { ++calls, doomed->Free(); };
      else
        bars->OnGetMarkText = [&](TChartSeries*, int, AnsiString&) { ++calls, doomed->Free(); };
      EXPECT_NO_THROW(PaintInvalidWindows());
      EXPECT_EQ(calls, 1);
      if (free_chart) {
        EXPECT_EQ(form->ControlCount(), 0);
        form->Invalidate();
        EXPECT_NO_THROW(PaintInvalidWindows());
        continue;
      }
      ASSERT_EQ(chart->SeriesCount(), 1);
      EXPECT_EQ(chart->GetSeries(0), line);
      chart->Invalidate();
      PaintInvalidWindows();
      EXPECT_TRUE(shows_as_drawn());
      EXPECT_GT(pixels_of(kLineColour), 0);
      EXPECT_EQ(pixels_of(kBarColour), 0);
    }
  }
}

// Drawn by the application's call, the same handlers end the drawing with
// the library's error.
TEST_F(ChartPaintTest, ASeriesOrChartFreedWhileTheApplicationDrawsEndsTheDrawing) {
  for (bool free_chart : {false, true}) {
    SCOPED_TRACE(free_chart ? "chart" : "series");
    TearDown();
    SetUp();
    TComponent* doomed = free_chart ? static_cast<TComponent*>(chart) : bars;
    bars->OnGetMarkText = [doomed](TChartSeries*, int, AnsiString&) { doomed->Free(); };
    TBitmap picture;
    picture.SetSize(240, 160);
    EXPECT_THROW(DrawChart(chart, picture.Canvas(), Rect(0, 0, 240, 160)), Exception);
  }
}

}  // namespace chart_paint
