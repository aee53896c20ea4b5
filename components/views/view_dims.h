// TViewDim and TViewDims: the dimensions of a view, each the presentation of
// the slice dimension of the same name (display Format, descending order,
// no totals).
//
// The collection follows the slice by name (Resync) and answers which view
// dimension sits at a position of an axis, with the view's transposition
// applied. Type, values and mapped texts come from the slice dimension's
// cube dimension. The collection owns its items; the view owns the
// collection. Main thread only.
#pragma once

#include "components/cube/cube_field.h"
#include "components/foundation/zerva_enums.h"

class TZervaView;
class TSliceDim;
class TViewDims;

class TViewDim : public TDimField {
  ZERVA_CLASS(TViewDim, TDimField)

  explicit TViewDim(TCollection* collection) : TDimField(nullptr) { join(collection); }

  bool get_descending() const { return descending_; }
  // Reports 256 when the value changes.
  void set_descending(bool value);
  bool get_no_totals() const { return no_totals_; }
  void set_no_totals(bool value);
  // Bit 0 descending, bit 1 no totals.
  unsigned long GetDimFlags() const { return (descending_ ? 1u : 0u) | (no_totals_ ? 2u : 0u); }
  // Both flags inside one bracket.
  void SetDimFlags(unsigned long flags);

  // The slice dimension's engine number while linked, else -1.
  int no() const;
  // The linked slice dimension while it is in its slice, else the one of the
  // name in the view's slice.
  TSliceDim* get_parent_item() const;
  // The slice dimension's axis (da_invisible without one), swapped on a
  // transposed view.
  TDimAxis get_axis() const;
  TFieldType get_db_field_type() const override;
  AnsiString GetMapped(const Variant& value) const override;
  // The view's NULLValueString for a null value.
  AnsiString GetDisplayText(const Variant& value) const override;
  // Collapses (or expands) the level of the dimension on its axis, or with
  // whole every level from it to the last but one.
  void Collapse(bool collapse, bool whole);

  void assign(TPersistent* source) override;
  void SetIndex(int value) override;

 private:
  TViewDims* dims() const;
  TZervaView* view() const;
  // The cube dimension behind the slice dimension; "Field has no parent."
  TDimField* cube_dim() const;

  bool descending_ = false;
  bool no_totals_ = false;
};

class TViewDims : public TOLAPCubeFieldsBase<TViewDim, TZervaView> {
  using Base = TOLAPCubeFieldsBase<TViewDim, TZervaView>;
  ZERVA_CLASS(TViewDims, Base)

  // view may be null (no change callback then).
  explicit TViewDims(TZervaView* view);
  TViewDims(TZervaView* view, TMetaClass* item_class);

  TZervaView* view() const;
  // Adds view dimensions for new slice dimensions, links every one and, on
  // an active view, drops those the engine does not know.
  void Resync();
  TViewDim* Add(const AnsiString& name);
  TViewDim* add(TDimField* field);
  int GetAxisWidth(TDimAxis axis) const;
  int get_axis_current_width(TDimAxis axis) const;
  // EOLAPFieldError 40 without view; EOLAPOutOfRange 248 or the slice's 227
  // for a position outside the axis.
  TViewDim* GetDim(TDimAxis axis, int index);
};
