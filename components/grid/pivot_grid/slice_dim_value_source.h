// TSliceDimValueSource: a dimension title item's drop-down values read from
// and written to the slice filter: the values of the slice dimension's cube
// dimension with their filter states, shown as the view dimension shows
// them. It borrows both dimensions and lives for one filling or applying.
#pragma once

#include <vector>

#include "components/grid/filter/filter_value_source.h"
#include "platform/rtl/variant.h"

class TSliceDim;
class TViewDim;
class TCubeDim;
class TDimsFilter;

class TSliceDimValueSource final : public TFilterValueSource {
 public:
  // The slice's filter of sdim; vdim gives the texts and the order.
  TSliceDimValueSource(TSliceDim* sdim, TViewDim* vdim);

  int GetValuesCount(TFilterStates states) const override;
  // Every value, hidden ones included; remembers them for GetDisplayText.
  void FetchValues(const TFetchValueProc& proc) const override;
  AnsiString GetDisplayText(int value) const override;
  bool Descending() const override;
  bool DisallowMultipleValues() const override;
  void ShowAllValues() override;
  void FilterValueByNdx(int value, bool exclude) override;
  void Apply() override;

 private:
  TSliceDim* sdim_;
  TViewDim* vdim_;
  TCubeDim* cube_dim_;
  TDimsFilter* filter_;
  mutable std::vector<Variant> values_;
};
