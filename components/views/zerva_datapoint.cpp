/*
 * Moves through a slice's group tree from one aggregated point and reads dimension and fact values
 * there. Each record pairs the engine point with a weak link to the slice's engine holder and the
 * change counter read when it was made; data() checks both, so a handle goes stale instead of
 * reading a rebuilt slice. The navigating methods work out a level and a group number and pass
 * them to make(), which validates them and stamps a fresh record. Level -1 is the root, so level +
 * 1 dimensions are fixed at a point, and a negative group marks a None point.
 */
#include "components/views/zerva_datapoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/cube/cube_dim.h"
#include "components/views/slice_dims.h"
#include "components/views/view_facts.h"
#include "engine/grouping/dimension.h"
#include "engine/facts/fact_set.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "platform/rtl/exception.h"

namespace {

// The engine's not-computed value: a quiet NaN with high word 0x7FF8F000.
double not_computed() {
  const std::uint64_t bits = 0x7FF8F00000000000ull;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

[[noreturn]] void out_of_range(int id, int value) {
  const TVarRec args[] = {value};
  throw EOLAPOutOfRange(id, args, 0);
}

}  // namespace

// The slice must not be null, and slice(true) raises if it is inactive. Link and stamp come from
// the same holder, so both a dropped holder and a later change to its engine slice can be noticed.
TZervaDatapoint::TZervaDatapoint(TZervaSlice* slice, const KVOLAP::DPoint& point) {
  auto record = std::make_shared<Datapoint>(point);
  record->slice = slice;
  TZervaSlice::SlicePtr* holder = slice->slice(true);
  record->link = holder;
  record->stamp = holder->slice->change_counter();
  data_ = std::move(record);
}

// The link has to be tested before anything follows the record's raw slice pointer, which cannot
// itself show that the slice is gone. A default-made handle has no record and so is not actual.
bool TZervaDatapoint::IsActual() const {
  if (!data_) return false;
  TZervaSlice::SlicePtr* holder = data_->link.peek();
  return holder && holder->slice->change_counter() == data_->stamp;
}

const TZervaDatapoint::Datapoint* TZervaDatapoint::data() const {
  if (!IsActual()) throw EOutOfDateObject("the datapoint object is not actual");
  return data_.get();
}

const TZervaDatapoint::Datapoint* TZervaDatapoint::ensure_valid_group() const {
  const Datapoint* d = data();
  if (d->point.group < 0) throw EOLAPDataError(ERR_DPOINT_NONE);
  return d;
}

// Reads data_ without a check, so callers go through data() first.
TZervaDatapoint TZervaDatapoint::make(int level, int group) const {
  const KVOLAP::DPoint point(KVOLAP::Group{data_->point.permutation, level, group});
  try {
    point.validate();
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& e) {
    RaiseEngineException(e);
  }
  return TZervaDatapoint(data_->slice, point);
}

TDatapointCategory TZervaDatapoint::get_category() const {
  const KVOLAP::DPoint& p = data()->point;
  if (p.is_leaf()) return dpcLeaf;
  if (p.level < 0) return dpcRoot;
  const KVOLAP::Slice& slice = *data_->slice->slice(true)->slice;
  const int n = static_cast<int>(slice.order().size());
  // r counts the dimensions on the root axis: with five dimensions, two of them horizontal, it is
  // 2 for a horizontal root and 3 for a vertical one. If one axis holds them all, no point counts
  // as dpcTop.
  const int r = slice.root_axis() == KVOLAP::Slice::HOR ? slice.horizontal_count() : n - slice.horizontal_count();
  if (r == 0 || r == n) return dpcNode;
  return p.level + 1 <= r && p.axis_depth() == p.level + 1 ? dpcTop : dpcNode;
}

TSliceDim* TZervaDatapoint::get_dims(int index) const {
  const KVOLAP::DPoint& p = data()->point;
  if (index < 0 || index > p.level) out_of_range(ERR_DPOINT_LVL_RANGE, index);
  const int number = p.permutation->dimensions()[static_cast<size_t>(index)];
  const TSliceDims* dims = data_->slice->get_dims();
  for (int i = dims->Count() - 1; i >= 0; --i)
    if (dims->Items(i)->no() == number) return dims->Items(i);
  throw EAssertionFailed("Cannot find a slice dimension at a valid datapoint level!");
}

void TZervaDatapoint::GetDimValue(TSliceDim* dim, Variant& value) const {
  if (!dim) RaiseNullArgument();
  const KVOLAP::DPoint& p = data()->point;
  // Indexed by engine dimension number. Entries that coordinates() does not fill keep -1, and an
  // unlinked dimension, whose number is -1, also ends up with index -1.
  std::vector<int> codes(p.permutation->cube()->dim_count(), -1);
  p.coordinates(simple_slice<int>(codes.data(), codes.size()), true);
  const int number = dim->no();
  const int index = number >= 0 && static_cast<size_t>(number) < codes.size() ? codes[static_cast<size_t>(number)] : -1;
  TCubeDim* cube_dim = dim->cube_dim();
  if (!cube_dim) TCubeField::bad_parent();
  cube_dim->GetValue(index, value);
}

Variant TZervaDatapoint::operator[](TSliceDim* dim) const {
  Variant value;
  GetDimValue(dim, value);
  return value;
}

Variant TZervaDatapoint::operator[](int index) const {
  Variant value;
  GetDimValue(index, value);
  return value;
}

Variant TZervaDatapoint::operator[](const AnsiString& name) const {
  return (*this)[data()->slice->get_dims()->Find(name, true)];
}

TZervaDatapoint TZervaDatapoint::get_sibling(int n) const {
  const KVOLAP::DPoint& p = ensure_valid_group()->point;
  if (n == 0) return *this;
  const int count = p.level < 0 ? 1 : p.permutation->group_counts()[static_cast<size_t>(p.level)];
  // n is an offset, not an index: from group 3 of 5, -3 to 1 are accepted, while 2 gives 5 and
  // raises. The root has a count of 1, so it accepts just 0.
  if (p.group + n < 0 || p.group + n >= count) out_of_range(ERR_DPOINT_NDX_RANGE, n);
  return make(p.level, p.group + n);
}

std::pair<int, int> TZervaDatapoint::descendants(const KVOLAP::DPoint& p, int depth) const {
  const int deepest = static_cast<int>(p.permutation->dimensions().size());
  // With four dimensions and a point at level 0, depth may be 0 to 2, reaching levels 1 to 3. On
  // the deepest level the limit is -1, so any depth raises before levels() is indexed past its
  // end.
  if (depth < 0 || depth > deepest - p.level - 2) out_of_range(ERR_DPOINT_LVLOFFS_RANGE, depth);
  const KVOLAP::Dimension* level = &p.permutation->levels()[static_cast<size_t>(p.level + 1)];
  const int first = KVOLAP::Dimension::first_descendant(level, p.group, depth);
  return {first, KVOLAP::Dimension::descendants_end(level, p.group, depth) - first};
}

int TZervaDatapoint::get_child_count(int depth) const {
  return descendants(ensure_valid_group()->point, depth).second;
}

TZervaDatapoint TZervaDatapoint::get_child_point(int depth, int n) const {
  const KVOLAP::DPoint& p = ensure_valid_group()->point;
  const auto [first, count] = descendants(p, depth);
  if (n < 0 || n >= count) out_of_range(ERR_DPOINT_NDX_RANGE, n);
  return make(p.level + depth + 1, first + n);
}

TZervaDatapoint TZervaDatapoint::get_leaf_point(int n) const {
  const KVOLAP::DPoint& p = data()->point;
  const int deepest = static_cast<int>(p.permutation->dimensions().size());
  // Here n is relative to this point and may be negative; from a higher level it counts from 0
  // among the descendants.
  if (p.level + 1 == deepest) return get_sibling(n);
  return get_child_point(deepest - p.level - 2, n);
}

TZervaDatapoint TZervaDatapoint::get_parent_point(int up) const {
  const KVOLAP::DPoint& p = ensure_valid_group()->point;
  if (up < 0 || up > p.level) out_of_range(ERR_DPOINT_LVLOFFS_RANGE, up);
  // An up of 0 means the direct parent; from level 2, an up of 2 gives level -1, the root.
  return make(p.level - up - 1, p.parent_group(up));
}

TZervaDatapoint TZervaDatapoint::get_root_point() const {
  // Called for its check alone, since make() would otherwise use a stale or empty record. A None
  // point is accepted.
  data();
  return make(-1, 0);
}

TCalcResult TZervaDatapoint::get_value(TViewFact* fact) const {
  if (!fact) RaiseNullArgument();
  const KVOLAP::DPoint& p = data()->point;
  if (!fact->get_visible()) {
    const TVarRec args[] = {fact->FieldName()};
    throw EOLAPStateError(ERR_V_FACT_INVISIBLE, args, 0);
  }
  if (p.group < 0) return TCalcResult{not_computed()};
  double value = engine_call([&] {
    const int number = fact->no();
    const KVOLAP::FactSet& set = *p.permutation->slice()->factset();
    // The fact must be in use in this fact set before its value is read through the registry.
    if (number < 0 || number >= 255 || set.use_count(number) == 0) KVOLAP::throw_fact_not_in_factset(number);
    return set.registry()->fact(number)->value(p);
  });
  // NaN, including the not-computed value, and infinities are passed on unscaled.
  if (std::isfinite(value)) value *= fact->get_scalefactor();
  return TCalcResult{value};
}

bool operator==(const TZervaDatapoint& a, const TZervaDatapoint& b) {
  // A stale handle still equals itself, but not another handle, even a copy sharing its record.
  if (&a == &b) return true;
  if (!a.IsActual() || !b.IsActual()) return false;
  const KVOLAP::DPoint& p = a.data_->point;
  const KVOLAP::DPoint& q = b.data_->point;
  if (p.permutation != q.permutation || p.level != q.level || p.group != q.group) return false;
  if (p.group >= 0) return true;
  // None points with the same group number may still differ above their level.
  const auto& c = p.stored_coordinates();
  const auto& d = q.stored_coordinates();
  // Two absent coordinate lists count as equal; one absent list does not match a present one.
  if (c.get() == d.get()) return true;
  return c && d && std::equal(c->begin(), c->end(), d->begin(), d->end());
}
