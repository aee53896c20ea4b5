/*
 * Ties the facts of a chart view to the chart series that show them and keeps a series on at most
 * one fact of a collection. Add, assign and the loud form of remove_notification all go through
 * set_series, which does the checking and announcing; the quiet form writes the pointer directly.
 * Series are bare pointers, so the view's Notification must pass a dying series to
 * remove_notification before the pointer dangles.
 */
#include "chart/chart_fact.h"

#include "chart/chart_view.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/chart/chart_series.h"

ZERVA_PUBLISHED(TChartFact, Property("Series", &TChartFact::get_series, &TChartFact::set_series))
ZERVA_PUBLISHED(TChartFacts)

// ---- TChartFact ----

TChartFact::TChartFact(TCollection* collection) : TViewFact(nullptr) { join(collection); }

void TChartFact::set_series(TChartSeries* series) {
  if (series == series_) return;
  auto* facts = dynamic_cast<TChartFacts*>(Collection());
  if (series && facts) {
    // The search comes before changing(19), so a refused series leaves the old one in place with
    // nothing announced.
    TChartFact* other = facts->Find(series);
    if (other && other != this) {
      const TVarRec args[] = {FieldName()};
      throw EOLAPFieldError(ERR_CHART_DUPL_SERIES, args, 0);
    }
  }
  if (facts) facts->changing(19);
  series_ = series;
  // The view hears the series' destruction and takes it from this fact.
  if (series && facts)
    if (TChartView* view = GetUnsafeSite<TChartFacts>()) series->FreeNotification(view);
  if (facts) facts->on_changed(19);
}

void TChartFact::assign(TPersistent* source) {
  TViewFact::assign(source);
  // Within one collection a source that has a series raises the duplicate error, since both facts
  // would show it.
  if (auto* other = dynamic_cast<TChartFact*>(source)) set_series(other->series_);
}

// ---- TChartFacts ----

TChartFacts::TChartFacts(TChartView* view, TMetaClass* item_class) : TViewFacts(view, item_class) {
  if (!item_class || !item_class->InheritsFrom(TChartFact::StaticClass()))
    throw EInvalidOperation("The collection cannot contain items of this type");
}

TChartFact* TChartFacts::Find(const TChartSeries* series) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->get_series() == series) return Items(i);
  return nullptr;
}

TChartFact* TChartFacts::Add(const AnsiString& name, TChartSeries* series) {
  Updating bracket(this);
  TChartFact* fact = static_cast<TChartFact*>(add(&name));
  fact->set_series(series);
  return fact;
}

bool TChartFacts::HasActiveSeries() const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->get_series()) return true;
  return false;
}

void TChartFacts::ClearValues() {
  for (int i = 0; i < Count(); ++i)
    if (TChartSeries* series = Items(i)->get_series()) series->Clear();
}

void TChartFacts::remove_notification(TComponent* component, bool quiet) {
  for (int i = 0; i < Count(); ++i) {
    TChartFact* fact = Items(i);
    if (fact->get_series() != component) continue;
    // The direct write skips the 19 notices, which would reach a view that is being torn down.
    if (quiet)
      fact->series_ = nullptr;
    else
      fact->set_series(nullptr);
  }
}
