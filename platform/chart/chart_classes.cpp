/*
 * Hands the chart and its series classes to the class registry in one batch, behind a once flag
 * that makes later calls return without registering again.
 */
#include "platform/chart/chart_classes.h"

#include <mutex>

#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/bubble_series.h"
#include "platform/chart/chart_shape.h"
#include "platform/chart/custom_chart.h"
#include "platform/chart/fast_line_series.h"
#include "platform/chart/gantt_series.h"
#include "platform/chart/line_series.h"
#include "platform/chart/pie_series.h"
#include "platform/classes/class_registry.h"

void RegisterChartClasses() {
  static std::once_flag once;
  // A concurrent caller waits here until the running registration ends. If RegisterClasses throws,
  // the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    RegisterClasses({TChart::StaticClass(), TLineSeries::StaticClass(), TAreaSeries::StaticClass(),
                     TPointSeries::StaticClass(), TBarSeries::StaticClass(), THorizBarSeries::StaticClass(),
                     TPieSeries::StaticClass(), TBubbleSeries::StaticClass(), TGanttSeries::StaticClass(),
                     TArrowSeries::StaticClass(), TFastLineSeries::StaticClass(), TChartShape::StaticClass()});
  });
}
