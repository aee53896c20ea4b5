/*
 * Puts one axis of a view, and single positions on it, in front of the engine's axis. Width and
 * roll-up settings live in the view, so they outlast the engine axis; while the view is active,
 * width and roll-up are read back from the engine. The drill-down level is the deepest level
 * shown, and roll-up is the same level counted from the axis width, so every drill-down change
 * passes through the roll-up setter and update_maxlevel. Sections hold just an axis and a position
 * and ask the engine anew on each call. Engine changes are detected by comparing the view's change
 * counters before and after.
 */
#include "components/views/view_axis.h"

#include <climits>

#include "components/foundation/zerva_data_types.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/chain_bracket.h"
#include "components/views/zerva_view.h"
#include "engine/views/dpoint.h"
#include "engine/views/view_axis.h"

ZERVA_PUBLISHED(TViewAxis,
                Property("MaxWidth", &TViewAxis::get_max_width, &TViewAxis::set_max_width).Default(-1),
                Property("DrillDownLevel", &TViewAxis::get_drill_down_level, &TViewAxis::set_drill_down_level)
                    .Stored(false),
                Property("RollUpLevel", &TViewAxis::get_roll_up_level, &TViewAxis::set_roll_up_level).Default(-1))

// ---- TViewAxis ----

TViewAxis::TViewAxis(TZervaView* view, TDimAxis index) : view_(view), index_(index) {}

TPersistent* TViewAxis::GetOwner() { return view_; }

KVOLAP::ViewAxis& TViewAxis::engine() const { return view_->engine().axis(index_); }

// Settings are kept by slice axis. When design flag 0 is set the two axes trade places, so view
// axis 0 uses settings 1 and the reverse; this works only for axes 0 and 1. The reference lets
// callers write the setting directly, without any notification.
int& TViewAxis::stored_max_width() const {
  const int slice_axis = view_->get_design_flag(0) ? 1 - index_ : index_;
  return view_->settings_[slice_axis].max_width;
}

int& TViewAxis::stored_roll_up() const {
  const int slice_axis = view_->get_design_flag(0) ? 1 - index_ : index_;
  return view_->settings_[slice_axis].roll_up;
}

int TViewAxis::get_length() const {
  KVOLAP::ViewAxis& axis = engine();
  return engine_call([&] { return axis.size(); });
}

// An active view reports what the engine really has; an inactive one predicts it from the slice's
// arrangement and the width limit.
int TViewAxis::get_width() const {
  if (view_->get_active()) return static_cast<int>(engine().dimensions().size());
  TZervaSlice* slice = view_->get_slice();
  if (!slice) return 0;
  const TDimAxis slice_axis = view_->get_design_flag(0) ? GetOppositeAxis(index_) : index_;
  // As unsigned, the -1 that stands for no limit becomes the largest value, so the minimum picks
  // the slice's width: limit -1 with 3 dimensions gives 3, limit 2 gives 2.
  const unsigned limit = static_cast<unsigned>(stored_max_width());
  const unsigned width = static_cast<unsigned>(slice->get_dims()->GetAxisWidth(slice_axis));
  return static_cast<int>(std::min(limit, width));
}

int TViewAxis::get_max_width() const { return stored_max_width(); }

void TViewAxis::set_max_width(int value) {
  // All negative values become -1, so the comparison below sees them as equal. Setting the present
  // value returns before the active state is checked.
  if (value < 0) value = -1;
  if (value == stored_max_width()) return;
  view_->check_active_state(false, true);
  stored_max_width() = value;
  view_->on_change(view_, 19);
}

int TViewAxis::get_roll_up_level() const {
  if (view_->get_active()) {
    KVOLAP::ViewAxis& axis = engine();
    // An axis without members (every record filtered out) shows no roll-up:
    // the one set stands until members come back.
    const int deepest = engine_call([&] { return axis.size() == 0 ? INT_MIN : axis.deepest_level(); });
    // Also stores what the engine shows, so expanding or collapsing single members reaches the
    // setting. With 3 dimensions and deepest level 1 the roll-up is 1 - 3 = -2; fully expanded it
    // is 2 - 3 = -1.
    if (deepest != INT_MIN) stored_roll_up() = deepest - get_width();
  }
  return stored_roll_up();
}

void TViewAxis::set_roll_up_level(int value) {
  // -1 means nothing is rolled up, so zero and above have no meaning. There is no lower check
  // here: update_maxlevel clamps too low a value once the view is active.
  if (value >= 0) {
    const TVarRec args[] = {value};
    throw EOLAPValueError(ERR_V_ROLLUP_LEVEL, args, 0);
  }
  if (value == get_roll_up_level()) return;
  stored_roll_up() = value;
  update_maxlevel();
}

// The lower bound -1 covers an axis without dimensions and a stored roll-up below what the width
// allows: width 3 with roll-up -10 gives -1, not -7.
int TViewAxis::get_drill_down_level() const { return std::max(-1, get_width() + get_roll_up_level()); }

void TViewAxis::set_drill_down_level(int value) {
  if (value < -1) {
    const TVarRec args[] = {value};
    throw EOLAPValueError(ERR_V_DRILLDOWN_LEVEL, args, 0);
  }
  // Level 1 on an axis of width 3 becomes roll-up -2. A level equal to the width or above gives
  // zero or more, and the roll-up setter raises its own error for it.
  set_roll_up_level(value - get_width());
}

void TViewAxis::update_maxlevel() {
  // Without an active view there is no engine axis to collapse, so the stored value waits and only
  // the notification goes out.
  if (!view_->get_active()) {
    view_->chain().notify(0x6000);
    return;
  }
  const int width = get_width();
  int& roll_up = stored_roll_up();
  if (width == 0) {
    roll_up = -1;
    return;
  }
  // Keeps the level at -1 or deeper and writes the result back to the setting: width 3 with
  // roll-up -10 is stored as -4.
  if (width + roll_up < 0) roll_up = -1 - width;
  {
    ChainBracket bracket(view_->chain());
    const int before = view_->change_counters();
    // At design time nothing is collapsed.
    const int limit = view_->designing() ? width : width + roll_up;
    KVOLAP::ViewAxis& axis = engine();
    engine_call([&] {
      // With width 3 and roll-up -2 the limit is 1: levels -1 and 0 are opened and level 1 is
      // collapsed, so level 1 is the deepest shown. The innermost level has nothing below it and
      // is never collapsed.
      for (int level = -1; level <= width - 2; ++level) axis.collapse_level(level, level >= limit);
      axis.collapse_level(width - 1, false);
      return 0;
    });
    if (view_->change_counters() != before) view_->chain().notify(0x6000);
  }
  // Must stay outside the block above, so that it runs after the bracket's destructor.
  TInDestructor::TakeEnding();
}

TViewDim* TViewAxis::get_dims(int index) const { return view_->get_dims()->GetDim(index_, index); }

void TViewAxis::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TViewAxis*>(source);
  if (!other) {
    TWRefPersistent::Assign(source);
    return;
  }
  {
    // One bracket spans both setters. The roll-up is read through the getter, so an active source
    // passes on what its engine shows at present.
    ChainBracket bracket(view_->chain());
    set_max_width(other->stored_max_width());
    set_roll_up_level(other->get_roll_up_level());
  }
  TInDestructor::TakeEnding();
}

// ---- TViewAxisSection ----

TViewAxisSection::TViewAxisSection(TViewAxis* axis, int position) : axis_(axis), position_(position) {
  if (!axis) RaiseNullArgument();
}

KVOLAP::AxisSection TViewAxisSection::section() const {
  KVOLAP::ViewAxis& axis = axis_->engine();
  return engine_call([&] {
    // The sign of the number tells the two states apart: position 4 gives 5 when open and -5 when
    // collapsed.
    const int number = axis.collapsed(position_) ? ~position_ : position_ + 1;
    return KVOLAP::AxisSection(axis, position_, number);
  });
}

void TViewAxisSection::GetValue(int level, Variant& value) const {
  // The bound is this position's own level, not that of the axis. An entry at level -1 has no
  // dimension values, so every level raises there.
  CheckRange(level, 0, get_drill_down_level(), ERR_V_DRILLDOWN_LEVEL);
  KVOLAP::AxisSection record = section();
  engine_call([&] {
    KVOLAP::AxisSection::fetch_record(record);
    return 0;
  });
  value = EngineValueToVariant(record.record.handle()->field(static_cast<size_t>(level)), record.record);
}

Variant TViewAxisSection::get_value(int level) const {
  Variant value;
  GetValue(level, value);
  return value;
}

AnsiString TViewAxisSection::get_display_text(int level) const {
  const Variant value = get_value(level);
  return axis_->get_dims(level)->GetDisplayText(value);
}

bool TViewAxisSection::collapse(int level, int mode) const {
  TZervaView* view = axis_->view();
  KVOLAP::ViewAxis& axis = axis_->engine();
  const int before = view->change_counters();
  // The mode becomes two flags: 0 sets the first, a positive mode the second, a negative mode
  // neither.
  engine_call([&] { return axis.collapse(position_, level, mode == 0, mode > 0); });
  // The counters, not the engine's return value, decide whether anything changed; without a change
  // nobody is notified.
  if (view->change_counters() == before) return false;
  view->chain().notify(0x100);
  return true;
}

bool TViewAxisSection::get_collapsed() const {
  KVOLAP::ViewAxis& axis = axis_->engine();
  return engine_call([&] { return axis.collapsed(position_); });
}

int TViewAxisSection::get_drill_down_level() const {
  KVOLAP::ViewAxis& axis = axis_->engine();
  return engine_call([&] { return axis.entry(position_).first; });
}

TZervaDatapoint TViewAxisSection::get_datapoint() const {
  KVOLAP::ViewAxis& axis = axis_->engine();
  const auto [level, group] = engine_call([&] { return axis.entry(position_); });
  // The point is built from the axis's permutation and the entry's level and group, so it names
  // this axis's member alone.
  return TZervaDatapoint(axis_->view()->get_slice(), KVOLAP::DPoint(KVOLAP::Group{axis.permutation(), level, group}));
}

std::vector<int> TViewAxisSection::coordinates() const {
  KVOLAP::ViewAxis& axis = axis_->engine();
  return engine_call([&] {
    const auto [level, group] = axis.entry(position_);
    // One coordinate per level from 0 to the entry's own. Level -1 gives an empty path, and the
    // engine is then not asked for coordinates.
    simple_vector<int> path(static_cast<size_t>(level + 1));
    if (level >= 0) KVOLAP::DPoint(KVOLAP::Group{axis.permutation(), level, group}).group_coordinates(path.slice(), false);
    return std::vector<int>(path.begin(), path.end());
  });
}

// Counts the leading levels on which both positions have the same member: paths 3, 1, 5 and 3, 1,
// 2 give 2. A position at level -1 shares none with any other.
int TViewAxisSection::Coincidence(const TViewAxisSection& other) const {
  const std::vector<int> mine = coordinates();
  const std::vector<int> theirs = other.coordinates();
  const size_t n = std::min(mine.size(), theirs.size());
  size_t i = 0;
  while (i < n && mine[i] == theirs[i]) ++i;
  return static_cast<int>(i);
}

std::pair<int, int> TViewAxisSection::Extent(int level) const {
  const int own = get_drill_down_level();
  // -2 stands for the position's own level; other values must lie between -1 and 126.
  if (level == -2)
    level = own;
  else
    CheckRange(level, -1, 126, ERR_V_DRILLDOWN_LEVEL);
  // A level deeper than the entry has no coordinate to cut to, so the range is just this position,
  // its end exclusive.
  if (level > own) return {position_, position_ + 1};
  const std::vector<int> path = coordinates();
  simple_vector<int> cut(static_cast<size_t>(level + 1));
  // Shortens the path to the ancestor at the requested level: path 3, 1, 5 at level 1 becomes 3,
  // 1. The check above ensures that the path has this many coordinates.
  for (int i = 0; i <= level; ++i) cut[static_cast<size_t>(i)] = path[static_cast<size_t>(i)];
  KVOLAP::ViewAxis& axis = axis_->engine();
  return engine_call([&] { return axis.extent(cut, false); });
}
