// TSliceDim and TSliceDims: the dimensions of a slice, each placed on one of
// four axes (vertical, horizontal, outside, invisible).
//
// The collection stays sorted by axis, so the dimensions of one axis are a
// contiguous run and a dimension's position is its index minus the start of
// its axis. The vertical then horizontal runs are the arrangement of the
// engine slice; moving a dimension is how a user pivots. The collection owns
// its items; the root dimension is held weakly. Main thread only.
#pragma once

#include "components/cube/cube_field.h"
#include "components/foundation/zerva_enums.h"
#include "platform/rtl/set.h"

class TZervaSlice;
class TSliceDims;
class TCubeDim;

using TDimOptions = Set<TDimOption, do_ban_vertical_pos, do_ban_outside_pos>;

// The answer to a placement question.
struct move_pos_t {
  TDimAxis axis = da_invisible;
  int position = 0;
  bool after = false;
  bool allowed = false;
};

// "vertical", "horizontal", "outside", "invisible"; "<INVALID>" otherwise.
const char* GetAxisName(TDimAxis axis);

class TSliceDim : public TDimField {
  ZERVA_CLASS(TSliceDim, TDimField)

  // A new dimension in a collection lands at the end of the outside axis.
  explicit TSliceDim(TCollection* collection);
  ~TSliceDim() override;

  TDimAxis get_axis() const { return axis_; }
  // Unchanged does nothing; in a silent or loading collection only the field
  // is written; otherwise MoveTo(axis, -1).
  void set_axis(TDimAxis axis);
  // Index minus the start of the axis; -1 outside a collection.
  int get_position() const;
  void set_position(int position) { MoveTo(axis_, position); }
  TDimOptions get_options() const { return options_; }
  void set_options(TDimOptions options) { options_ = options; }
  bool store_options() const { return !options_.Empty(); }
  bool get_disallow_multiple_values() const { return single_; }
  // EOLAPStateError 229 on an active slice.
  void set_disallow_multiple_values(bool value);
  // The flag alone, as a filter application leaves it.
  void store_single(bool value) { single_ = value; }

  // Places the dimension at position of axis (negative: from the end).
  // EOLAPOutOfRange 227 for a position outside the axis; the root dimension
  // only goes to position 0 of a geometric axis (26, 227). False when
  // nothing moved.
  bool MoveTo(TDimAxis axis, int position);
  // The placement rules of the owning slice (EOLAPFieldError 40 without one).
  bool CanMoveTo(TDimAxis axis, int position, bool after, move_pos_t& result);
  // EOLAPValueError 21 for a null other.
  bool CanMoveTo(TSliceDim* other, bool after, move_pos_t& result);
  // Moves the item without any change callback.
  void set_index(int index);
  void SetIndex(int value) override;
  // A dimension joining its first collection lands on the outside axis.
  void SetCollection(TCollection* value) override;

  // The linked cube dimension, else the one of the name in the slice's cube.
  TCubeDim* cube_dim() const;
  TFieldType get_db_field_type() const override;
  bool HasFilter() const;
  Variant get_visible_values(int index) const;
  int get_visible_count() const;

  AnsiString GetDisplayName() override;
  void assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;

 private:
  TSliceDims* dims() const;
  bool is_root() const;
  // 1032 when exactly one of the axes is invisible, else 8.
  static unsigned move_code(TDimAxis from, TDimAxis to);

  TDimAxis axis_ = da_invisible;
  TDimOptions options_;
  bool single_ = false;
  bool joined_ = false;
};

using TSliceDimsBase = TOLAPCubeFieldsBase<TSliceDim, TZervaSlice>;

class TSliceDims : public TSliceDimsBase {
  ZERVA_CLASS(TSliceDims, TSliceDimsBase)

  // slice may be null (no change callback then).
  explicit TSliceDims(TZervaSlice* slice);

  TSliceDim* get_root() const { return static_cast<TSliceDim*>(root_.peek()); }
  void set_root(TSliceDim* dim) { root_ = dim; }
  TZervaSlice* slice() const;
  bool is_slice_active() const;

  void reset_axis_sizes() const;
  // First index of axis a (0 .. 4; 4 is the count).
  int GetAxisStart(int a) const;
  int GetAxisWidth(TDimAxis a) const { return GetAxisStart(a + 1) - GetAxisStart(a); }
  int GetActiveDimsCount() const { return GetAxisWidth(da_vertical) + GetAxisWidth(da_horizontal); }
  // Negative positions count from the end; EOLAPOutOfRange 227 outside.
  TSliceDim* GetDim(TDimAxis axis, int position) const;
  TSliceDim* Add(const AnsiString& name, TDimAxis axis, int position);
  TSliceDim* Add(TCubeDim* dim, TDimAxis axis, int position);

  void on_changing(unsigned code) override;
  void on_changed(unsigned code) override;

 protected:
  void do_clear() override;

 private:
  WRefPassive::TWeakRefBase<TCubeField> root_;
  mutable int starts_[6];
};
