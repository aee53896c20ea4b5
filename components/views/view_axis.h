// TViewAxis and TViewAxisSection: one axis of a view (rows or columns) with
// its width limit and drill level, and one position on it.
//
// The settings (MaxWidth, RollUpLevel) belong to the slice axis the view
// axis shows, so a transposed view reads the other record; they live in the
// view. Index 0 is the vertical axis (rows, engine view axis 0), 1 the
// horizontal one. A section is a value naming an axis and a position; the
// engine view keeps the entries and the collapse states. Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "components/foundation/wref_objects.h"
#include "components/foundation/zerva_enums.h"
#include "components/views/zerva_datapoint.h"
#include "engine/views/axis_section.h"
#include "platform/rtl/variant.h"

class TZervaView;
class TViewDim;

namespace KVOLAP {
class ViewAxis;
}

class TViewAxis : public TWRefPersistent {
  ZERVA_CLASS(TViewAxis, TWRefPersistent)

  TViewAxis(TZervaView* view, TDimAxis index);

  TZervaView* view() const { return view_; }
  TDimAxis index() const { return index_; }
  // The engine view's axis; EOLAPStateError 245 on an inactive view.
  KVOLAP::ViewAxis& engine() const;

  // The number of sections; 245 on an inactive view.
  int get_length() const;
  int get_width() const;
  int get_max_width() const;
  // Negative values mean -1 (all); 247 on an active view.
  void set_max_width(int value);
  int get_roll_up_level() const;
  // EOLAPValueError 257 for 0 or more.
  void set_roll_up_level(int value);
  int get_drill_down_level() const;
  // EOLAPValueError 256 below -1 (257 at or beyond the width).
  void set_drill_down_level(int value);
  void update_maxlevel();
  TViewDim* get_dims(int index) const;

  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() override;

 private:
  friend class TZervaView;
  // The settings record of the slice axis this axis shows.
  int& stored_max_width() const;
  int& stored_roll_up() const;

  TZervaView* view_;
  TDimAxis index_;
};

class TViewAxisSection {
 public:
  // EOLAPValueError 21 for a null axis.
  TViewAxisSection(TViewAxis* axis, int position);

  TViewAxis* axis() const { return axis_; }
  int position() const { return position_; }
  // The engine record of the section (245 on an inactive view).
  KVOLAP::AxisSection section() const;

  // EOLAPOutOfRange 256 for a level outside 0 .. the section's level.
  void GetValue(int level, Variant& value) const;
  Variant get_value(int level) const;
  AnsiString get_display_text(int level) const;
  // Mode 0 toggles, a positive mode collapses, a negative one expands the
  // member at level; whether its state changed.
  bool collapse(int level, int mode) const;
  bool get_collapsed() const;
  int get_drill_down_level() const;
  // The point of the section's member on the view's slice.
  TZervaDatapoint get_datapoint() const;
  // The number of leading coordinates the two members share.
  int Coincidence(const TViewAxisSection& other) const;
  // [first, end) of the positions the member at level covers (-2: own level).
  std::pair<int, int> Extent(int level) const;
  // Group coordinates of the member, outermost first.
  std::vector<int> coordinates() const;

 private:
  TViewAxis* axis_;
  int position_;
};
