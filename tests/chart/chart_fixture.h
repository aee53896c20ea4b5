// A chart component over the small text cube of the view tests: dimension A
// (a0, a1) down, B (b0, b1, b2) across, C outside, fact S = sum of V shown.
// The cell (a1, b2) has no records.
#pragma once

#include <memory>
#include <string>

#include "chart/chart_view.h"
#include "chart/zerva_chart.h"
#include "platform/chart/chart_series.h"
#include "tests/components/views/slice_fixture.h"
#include "tests/platform/classes/text_form.h"

namespace chart_test {

using namespace slice_test;

class ChartTest : public SliceTest {
 protected:
  void TearDown() override {
    chart.reset();
    SliceTest::TearDown();
  }

  // Values: a0 b0 1, a0 b1 2, a0 b2 3, a1 b0 4, a1 b1 5.
  void load_grid() {
    load({{0, 0, 0, 1}, {0, 1, 0, 2}, {0, 2, 0, 3}, {1, 0, 0, 4}, {1, 1, 1, 5}});
    make_slice();
  }

  // The chart with its view on the slice showing S.
  void make_chart() {
    chart.reset(new TZervaChart(nullptr));
    view()->set_slice(slice.get());
    view()->get_facts()->Add("S", "")->set_visible(true);
  }

  TChartView* view() const { return chart->get_view(); }

  // The active series in chart order: "title: label=value ..." with "-" for
  // a null point, one line each.
  std::string picture() const {
    std::string out;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
      TChartSeries* s = chart->GetSeries(i);
      if (!s->Active()) continue;
      out += std::string(s->Title()) + ":";
      for (int p = 0; p < s->Count(); ++p) {
        out += " " + std::string(s->Label(p)) + "=";
        out += s->IsNull(p) ? std::string("-") : number(s->MandatoryValue(p));
      }
      out += "\n";
    }
    return out;
  }

  static std::string number(double v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

  // Reads a text form into the chart.
  void read_form(const std::string& form) { text_form::read(form, chart.get()); }

  // The chart as a text form.
  std::string write_form() const { return text_form::write(chart.get()); }

  TOwnedPtr<TZervaChart> chart;
};

}  // namespace chart_test
