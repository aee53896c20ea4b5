// TDimAggr and TDimAggrs: the per-dimension aggregators of an aggregated
// cube fact. An item names a dimension of the cube (only the empty-name rule
// applies; a name the cube lacks is kept and ignored when the fact becomes
// active) and the aggregator applied along it, never fa_NONE (read as
// fa_SUM). The collection is owned by the fact, but its site is the cube and
// its callback the cube's handler of facts, so a change reports as a change
// of facts (code 1). A fact's own collection finds both through the fact
// each time they are needed: the fact is built before it joins its
// collection, and it may move to another one.
#pragma once

#include "components/cube/cube_field.h"
#include "components/cube/cube_site.h"
#include "components/foundation/zerva_enums.h"

class TDimAggr : public TOLAPFieldItem {
  ZERVA_CLASS(TDimAggr, TOLAPFieldItem)

  explicit TDimAggr(TCollection* collection);

  TFactAggrID get_aggregator() const { return aggregator_; }
  // fa_NONE is taken as fa_SUM; when it differs: announces 1, stores,
  // reports 1.
  void set_aggregator(TFactAggrID aggregator);
  bool store_aggregator() const { return aggregator_ != fa_SUM; }

  // Name, and from a dimension aggregator its aggregator.
  void assign(TPersistent* source) override;
  // "AggrID" of older versions is read as Aggregator.
  void DefineProperties(TFiler* filer) override;

 private:
  TFactAggrID aggregator_ = fa_SUM;
};

using TDimAggrsBase = TOLAPFieldsBase<TDimAggr, TCubeSite, TOLAPFields>;

class TDimAggrs : public TDimAggrsBase {
  ZERVA_CLASS(TDimAggrs, TDimAggrsBase)

  TDimAggrs(TCubeSite* cube, const TFieldsChangeEvent& callback) : TDimAggrsBase(cube, "AGGR%.03d", callback) {}
  // The collection of a fact: its site and callback are those of the
  // collection the fact is in (none while it is in none).
  explicit TDimAggrs(TCollectionItem* fact);
  TPersistent* GetOwner() override;
  // Inside one bracket: a new item of that name, then its aggregator.
  TDimAggr* Add(const AnsiString& name, TFactAggrID aggregator);

 private:
  void forward_change(TObject* sender, unsigned code, bool before);

  TCollectionItem* fact_ = nullptr;
};
