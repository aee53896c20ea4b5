// TZervaDatapoint: a handle of one aggregated point of an active slice (the
// grand total or one group at some level), cheap to copy: copies share one
// counted record.
//
// A handle knows whether its slice changed since it was made; every
// operation but IsActual and equality then raises EOutOfDateObject. It walks
// the group tree (siblings, children, parent, root, leaves) and gives the
// point's category, the values of the dimensions it fixes and the value of a
// view fact at it. Main thread only.
#pragma once

#include <memory>
#include <utility>

#include "components/cube/calc_formula.h"
#include "components/foundation/zerva_enums.h"
#include "components/views/zerva_slice.h"
#include "engine/views/dpoint.h"

class TViewFact;
class TSliceDim;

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
  // The slice dimension at position index of the point's dimension order;
  // EOLAPOutOfRange 43 for index outside 0 .. level.
  TSliceDim* get_dims(int index) const;
  // The value of dim at the point: 21 for a null dim, 83 when the point does
  // not fix it.
  void GetDimValue(TSliceDim* dim, Variant& value) const;
  void GetDimValue(int index, Variant& value) const { GetDimValue(get_dims(index), value); }
  Variant operator[](TSliceDim* dim) const;
  Variant operator[](int index) const;
  // Raises when the slice has no dimension of that name.
  Variant operator[](const AnsiString& name) const;
  // EOLAPDataError 41 from a None point; EOLAPOutOfRange 42 outside the level.
  TZervaDatapoint get_sibling(int n) const;
  // Groups exactly depth + 1 levels below; 41 from a None point, 44 for a
  // depth outside 0 .. (order depth) - level - 2.
  int get_child_count(int depth) const;
  // The n-th of those groups; 42 for n outside them.
  TZervaDatapoint get_child_point(int depth, int n) const;
  // 41 from a None point; 44 for up outside 0 .. level.
  TZervaDatapoint get_parent_point(int up) const;
  TZervaDatapoint get_root_point() const;
  // The n-th point of the deepest level: a sibling for a point already
  // there, else a descendant on that level.
  TZervaDatapoint get_leaf_point(int n) const;
  // 21 for null, 254 for a hidden fact; a finite value is scaled.
  TCalcResult get_value(TViewFact* fact) const;

  friend bool operator==(const TZervaDatapoint& a, const TZervaDatapoint& b);

 private:
  const Datapoint* ensure_valid_group() const;
  TZervaDatapoint make(int level, int group) const;
  // The first descendant of the point's group depth + 1 levels below and
  // the count of them. REQUIRES: a group point, depth checked.
  std::pair<int, int> descendants(const KVOLAP::DPoint& p, int depth) const;

  std::shared_ptr<const Datapoint> data_;
};
