// TZervaDatapoint: a handle of one aggregated point of an active slice (the
// grand total or one group at some level), cheap to copy: copies share one
// counted record.
//
// A handle knows whether its slice changed since it was made; every
// operation but IsActual and equality then raises EOutOfDateObject. It walks
// the group tree (siblings, parent, root) and gives the point's category and
// the value of a view fact at it. Main thread only.
#pragma once

#include <memory>

#include "components/cube/calc_formula.h"
#include "components/foundation/zerva_enums.h"
#include "components/views/zerva_slice.h"
#include "engine/dpoint.h"

class TViewFact;

class TZervaDatapoint {
 public:
  struct Datapoint {
    explicit Datapoint(const KVOLAP::DPoint& p) : point(p) {}
    TZervaSlice* slice = nullptr;
    WRefPassive::TWeakRefBase<TZervaSlice::SlicePtr> link;
    int stamp = 0;
    KVOLAP::DPoint point;
  };

  TZervaDatapoint() = default;
  // The point of group on the active slice (no validation).
  TZervaDatapoint(TZervaSlice* slice, const KVOLAP::DPoint& point);

  bool IsActual() const;
  // EOutOfDateObject "the datapoint object is not actual" unless actual.
  const Datapoint* data() const;
  bool IsNone() const { return data()->point.group < 0; }
  int get_cardinality() const { return data()->point.level + 1; }
  TDatapointCategory get_category() const;
  // EOLAPDataError 41 from a None point; EOLAPOutOfRange 42 outside the level.
  TZervaDatapoint get_sibling(int n) const;
  // 41 from a None point; 44 for up outside 0 .. level.
  TZervaDatapoint get_parent_point(int up) const;
  TZervaDatapoint get_root_point() const;
  // 21 for null, 254 for a hidden fact; a finite value is scaled.
  TCalcResult get_value(TViewFact* fact) const;

  friend bool operator==(const TZervaDatapoint& a, const TZervaDatapoint& b);

 private:
  const Datapoint* ensure_valid_group() const;
  TZervaDatapoint make(int level, int group) const;

  std::shared_ptr<const Datapoint> data_;
};
