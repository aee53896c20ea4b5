// The meta objects of the chart link, through which the storage saves and
// loads a chart view, its chart and the chart's template series with the
// other components, and the package's start and end.
//
// In the stored tree a chart view stands under its slice as the view client
// "TZervaViewChartClient"; its first child is its chart ("TZervaChart"),
// whose only child, when there is one, is the view's template series
// (stored under its class name). Reading makes the chart through the view
// client and reads the stored chart into it; a series is made only from a
// registered class derived from the chart series base (any other name gets
// no meta object, so the reader reports the unknown type).
//
// Meta objects live for one operation and belong to whoever asked for them.
// Main thread only.
#pragma once

#include "chart/zerva_chart.h"
#include "storage/meta/meta_views.h"

class TChartSeries;

namespace Zervautils {

class TMetaViewChartClient : public MetaViewClientT<TMetaViewChartClient, TZervaChart> {
 public:
  AnsiString get_client_type() const override { return "Chart"; }
  // A new chart under owner; its view is the object read.
  TObject* create_viewclient_object(TComponent* owner) override;
  // "SourceFactName" always; other paths as the view decides.
  bool StoreProperty(const AnsiString& path) override;
};

class TMetaZervaChart : public TMetaComponent<TZervaChart> {
 public:
  // The chart's own state set united with its component state.
  TComponentState get_object_state() const override;
  // Replaces the chart's own state set.
  void set_object_state(TComponentState state) override;
  // The chart's stored properties, then the view's from the source chart's view.
  void assign(TObject* source) override;
  // The 36 stored chart properties (neither View nor Active).
  TStoredPropNames get_stored_prop_names() override;
  // Only under a chart view client; changes nothing.
  bool set_parent_object(TZervaMetaObject* parent) override;
  AnsiString get_object_type() const override { return "TZervaChart"; }
  // 1 when the view has a template series.
  int get_child_count() const override;
  TObject* get_child(int index) const override;
};

class TMetaChartSeries : public TMetaPersistent {
 public:
  // REQUIRES: series_class is a series class (FindSeriesClass).
  explicit TMetaChartSeries(TMetaClass* series_class);
  explicit TMetaChartSeries(TChartSeries* series);

  TComponentState get_object_state() const override;
  void set_object_state(TComponentState) override {}
  // Every published property of the class but its events.
  TStoredPropNames get_stored_prop_names() override { return names_.data(); }
  TObject* create_object(TComponent* owner) override;
  bool check_object(TObject* candidate) override;
  void set_object_name(const AnsiString& name) override;
  // A parent chart attaches the series, no parent object detaches it; any
  // other parent is refused.
  bool set_parent_object(TZervaMetaObject* parent) override;
  AnsiString get_object_type() const override;
  AnsiString get_object_name() const override;
  int get_child_count() const override { return 0; }

 private:
  void init();
  TChartSeries* series() const;

  TMetaClass* class_;
  std::vector<AnsiString> names_;
};

// The chart link's MetaObjectCreator (see the .cpp for the names it answers).
TZervaMetaObject* CreateChartMetaObject(int version, const AnsiString& class_name, TObject* object);
// true: enters CreateChartMetaObject under the chart link's 13 names;
// false: removes them. EOLAPMetadata 181 when another creator holds a name.
void RegisterChartMetaObjects(bool enter);

}  // namespace Zervautils

namespace Zchartbuilder {

// The package's start: the chart classes join the class registry and the
// meta-object creator the registry of meta objects. A program that stores
// charts calls it once before loading or saving.
void StartChartPackage();
// The package's end: removes the registrations and frees the name lists.
void EndChartPackage();
// Puts TZervaChart on the palette page "Zerva Cube".
void Register();

}  // namespace Zchartbuilder
