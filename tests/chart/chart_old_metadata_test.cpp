// Metadata of old micro cubes holding a chart: the converter's view client,
// chart and series load into a container through the chart link's classes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chart/chart_meta_objects.h"
#include "chart/chart_view.h"
#include "platform/chart/line_series.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/writer.h"
#include "storage/meta/old_meta_converter.h"
#include "storage/meta/zerva_micro_cube.h"
#include "tests/platform/classes/writer_bytes.h"

namespace {

using writer_bytes::bytes_of;

// One old record: class, name, blob, children (version 1001 layout).
void put(TWriter& w, const std::string& cls, const std::string& name, const std::string& blob,
         const std::function<void(TWriter&)>& children, int count) {
  w.WriteString(cls);
  w.WriteString(name);
  // The length goes in front so that a reader knows where the blob ends and the child count
  // begins.
  w.WriteInteger(static_cast<int64_t>(blob.size()));
  w.Write(blob.data(), static_cast<int64_t>(blob.size()));
  // Count is passed apart from children and must equal the number of records that children writes.
  w.WriteInteger(count);
  if (children) children(w);
}

TEST(ChartOldMetadata, AVersion2000ChartBlobLoadsAsChartViewChartAndSeries) {
  // Needed before the load, which finds the chart classes by the names this registers.
  Zchartbuilder::StartChartPackage();
  const std::string series = bytes_of([](TWriter& w) {
    w.WriteString("TLineSeries");
    w.WriteString("Series1");
    w.WriteStr("Title");
    w.WriteString("Old line");
    w.WriteListEnd();
  });
  // The view's list, the generated series, the view's second list, the chart's list.
  const std::string chart = bytes_of([&](TWriter& w) {
    // The chart blob has its own version, 2000, apart from the 1001 of the records around it.
    w.WriteInteger(2000);
    w.WriteStr("HorizontalAxis");
    w.WriteIdent("ca_vertical");
    w.WriteListEnd();
    w.WriteString("Zerva_Chart_Generated_Series");
    w.WriteInteger(static_cast<int64_t>(series.size()));
    w.Write(series.data(), static_cast<int64_t>(series.size()));
    // Ends the view's second list, which is empty here. DepthAxis below therefore stands in the
    // chart's own list, beside MarginTop, and still has to reach axis 2 of the view.
    w.WriteListEnd();
    w.WriteStr("DepthAxis");
    w.WriteIdent("ca_none");
    w.WriteStr("MarginTop");
    w.WriteInteger(9);
    w.WriteListEnd();
  });
  const std::string cube = bytes_of([](TWriter& w) {
    w.WriteInteger(1001);
    w.WriteStr("PreGrouping");
    w.WriteBoolean(false);
    w.WriteListEnd();
    w.WriteString("none");
  });
  const std::string slice = bytes_of([](TWriter& w) {
    w.WriteInteger(1001);
    w.WriteListEnd();
    w.WriteInteger(0);
  });
  // The records nest as cube, slice, chart, with child counts 1, 1 and 0.
  const std::string old = bytes_of([&](TWriter& w) {
    put(w, "TZervaCube", "Sales", cube,
        [&](TWriter& w2) {
          put(w2, "TZervaSlice", "Regions", slice,
              [&](TWriter& w3) { put(w3, "TZervaChartBuilder", "Chart", chart, nullptr, 0); }, 1);
        },
        1);
  });
  TMemoryStream source;
  source.WriteBuffer(old.data(), static_cast<int64_t>(old.size()));
  // Writing left the position at the end, so it goes back to the start for the converter.
  source.SetPosition(0);
  Zervacube::TMetaDataConverter converter;
  converter.convert(&source, 1001);
  TZervaMicroCube container(nullptr);
  container.LoadMetaData(converter.output());

  auto* loaded = dynamic_cast<TZervaChart*>(container.FindComponent("Chart"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->MarginTop(), 9);
  TChartView* view = loaded->get_view();
  // The chart blob names no slice; the link comes from the chart record being a child of Regions.
  EXPECT_EQ(view->get_slice(), container.FindComponent("Regions"));
  EXPECT_EQ(view->get_axis(0), ca_vertical);
  // The blob says nothing of axis 1, which keeps the fact.
  EXPECT_EQ(view->get_axis(1), ca_fact);
  EXPECT_EQ(view->get_axis(2), ca_none);
  TChartSeries* template_series = view->get_src_series();
  ASSERT_NE(template_series, nullptr);
  EXPECT_EQ(template_series->ClassType(), TLineSeries::StaticClass());
  EXPECT_EQ(template_series->Title(), "Old line");
  EXPECT_EQ(template_series->ParentChart(), loaded);
  Zchartbuilder::EndChartPackage();
}

}  // namespace
