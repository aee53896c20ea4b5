// TChartFact and TChartFacts: the facts of a chart view. A fact may name the
// chart series that shows it when the facts form the series; the series is
// referenced, never owned, and the view takes it away from its fact when
// the series is freed. One series shows at most one fact of a collection.
// The collection owns its items; the view owns the collection.
#pragma once

#include "components/views/view_facts.h"

class TChartSeries;
class TChartView;

class TChartFact : public TViewFact {
  ZERVA_CLASS(TChartFact, TViewFact)

  explicit TChartFact(TCollection* collection);

  TChartSeries* get_series() const { return series_; }
  // EOLAPFieldError 1345 for a series another fact of the collection shows;
  // the change is announced and reported as 19.
  void set_series(TChartSeries* series);
  // The view fact's copy, then the source's series for a chart fact.
  void assign(TPersistent* source) override;

 private:
  friend class TChartFacts;
  TChartSeries* series_ = nullptr;
};

class TChartFacts : public TViewFacts {
  ZERVA_CLASS(TChartFacts, TViewFacts)
  using site_type = TChartView;

  // view may be null (a collection of facts read from an older stream).
  // EInvalidOperation "The collection cannot contain items of this type"
  // for an item class that is not a chart fact.
  explicit TChartFacts(TChartView* view, TMetaClass* item_class = TChartFact::StaticClass());

  using TViewFacts::Add;

  TChartFact* Items(int index) const { return static_cast<TChartFact*>(TCollection::Items(index)); }
  TChartFact* Find(const AnsiString& name, bool raise = false) const {
    return static_cast<TChartFact*>(TOLAPFields::Find(name, raise));
  }
  // The last fact showing series, or null.
  TChartFact* Find(const TChartSeries* series) const;
  // A new fact of that name showing series, in one update bracket.
  TChartFact* Add(const AnsiString& name, TChartSeries* series);
  bool HasActiveSeries() const;
  // Every fact's series loses its points.
  void ClearValues();
  // A series that goes away leaves the fact that shows it; quiet: without
  // telling anyone (the view is being destroyed).
  void remove_notification(TComponent* component, bool quiet = false);
};
