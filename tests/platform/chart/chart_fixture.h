// Helpers shared by the chart tests: a chart class whose root publishes
// event handlers, a dump of published settings, and form-stream round trips.
#pragma once

#include "platform/chart/chart_error.h"
#include "platform/chart/chart_series.h"
#include "platform/chart/custom_chart.h"
#include "platform/classes/memory_stream.h"

namespace chart_fixture {

// A chart that publishes handlers, so that stored forms can name them.
class TTestChart : public TChart {
  ZERVA_CLASS(TTestChart, TChart)

  explicit TTestChart(TComponent* owner) : TChart(owner) {}
  void SeriesClick(TObject*) { ++clicks; }
  void GetMark(TChartSeries*, int, AnsiString& text) { text = "<" + text + ">"; }
  int clicks = 0;
};

// Registers the chart classes, TTestChart and its handlers.
void Register();

// "Path=value" lines of every published, non-event property but Name, sub-objects
// recursed into with dotted paths; string lists as their lines joined by '|'.
AnsiString DumpSettings(TPersistent* object);
// Sets or reads a property by a dotted path through owned sub-objects; the
// value is given as text (enumerations by identifier, booleans True/False).
void SetPath(TPersistent* object, const AnsiString& path, const AnsiString& value);
AnsiString GetPath(TPersistent* object, const AnsiString& path);

// The binary form of component, and a component read back from one.
AnsiString WriteForm(TComponent* component);
TComponent* ReadForm(const AnsiString& bytes);
AnsiString BinaryToText(const AnsiString& bytes);
AnsiString TextToBinary(const AnsiString& text);

}  // namespace chart_fixture
