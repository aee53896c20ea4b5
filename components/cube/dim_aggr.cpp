/*
 * Stores the aggregator chosen for each dimension and reports changes through the collection. An
 * item announces a change before storing it and reports it afterwards; a fact's own collection
 * passes both on to the handler of the collection that holds the fact.
 */
#include "components/cube/dim_aggr.h"

#include "components/foundation/storage_helper.h"

ZERVA_PUBLISHED(TDimAggr, Property("Aggregator", &TDimAggr::get_aggregator, &TDimAggr::set_aggregator)
                              .Stored(&TDimAggr::store_aggregator))
ZERVA_PUBLISHED(TDimAggrs)

TDimAggr::TDimAggr(TCollection* collection) : TOLAPFieldItem(nullptr) { join(collection); }

void TDimAggr::set_aggregator(TFactAggrID aggregator) {
  // Replaced before the comparison, so fa_NONE on an item that already sums changes and reports
  // nothing.
  if (aggregator == fa_NONE) aggregator = fa_SUM;
  if (aggregator == aggregator_) return;
  TOLAPFields* owner = fields();
  if (owner) owner->changing(fcc_Facts);
  aggregator_ = aggregator;
  if (owner) owner->on_changed(fcc_Facts);
}

void TDimAggr::assign(TPersistent* source) {
  TOLAPFieldItem::assign(source);
  if (auto* item = dynamic_cast<TDimAggr*>(source)) set_aggregator(item->aggregator_);
}

void TDimAggr::DefineProperties(TFiler* filer) {
  TOLAPFieldItem::DefineProperties(filer);
  TStorageHelper helper;
  helper.ReadRenamedProperty(filer, this, "AggrID", "Aggregator");
}

TDimAggr* TDimAggrs::Add(const AnsiString& name, TFactAggrID aggregator) {
  return FieldsUpdate(this, [&] {
    TDimAggr* item = add(&name);
    item->set_aggregator(aggregator);
    return item;
  });
}

TDimAggrs::TDimAggrs(TCollectionItem* fact)
    : TDimAggrsBase(nullptr, "AGGR%.03d", TFieldsChangeEvent(this, &TDimAggrs::forward_change)),
      fact_(fact) {}

TPersistent* TDimAggrs::GetOwner() {
  if (!fact_) return TDimAggrsBase::GetOwner();
  TCollection* facts = fact_->Collection();
  // A fact outside a collection leaves its aggregators without an owner.
  return facts ? facts->GetOwner() : nullptr;
}

void TDimAggrs::forward_change(TObject* sender, unsigned code, bool before) {
  auto* facts = dynamic_cast<TOLAPFields*>(fact_->Collection());
  // Without a collection or a handler the change goes unreported, as happens while the fact is
  // being built.
  if (facts && facts->callback()) facts->callback()(sender, code, before);
}
