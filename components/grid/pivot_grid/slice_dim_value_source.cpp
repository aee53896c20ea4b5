/*
 * Adapts the filter of one slice dimension to the drop-down's value list: counting, fetching and
 * filtering go to the filter, while texts and order come from the view dimension. FetchValues has
 * to run before GetDisplayText, which finds a value by the position announced then.
 */
#include "components/grid/pivot_grid/slice_dim_value_source.h"

#include "components/cube/cube_dim.h"
#include "components/views/dims_filter.h"
#include "components/views/slice_dims.h"
#include "components/views/view_dims.h"

TSliceDimValueSource::TSliceDimValueSource(TSliceDim* sdim, TViewDim* vdim)
    : sdim_(sdim), vdim_(vdim), cube_dim_(sdim->cube_dim()), filter_(TDimsFilter::safe_filter(sdim)) {}

int TSliceDimValueSource::GetValuesCount(TFilterStates states) const {
  return filter_->GetValuesCount(cube_dim_, states);
}

void TSliceDimValueSource::FetchValues(const TFetchValueProc& proc) const {
  values_.clear();
  int counter = 0;
  filter_->FetchValues(
      cube_dim_,
      TFetchFilterValue([&](TCubeDim*, const Variant& value, TFilterState state, bool&) {
        // Stored before proc is called, so proc may already ask for the text of the position it is
        // given: the first value is 0.
        values_.push_back(value);
        proc(counter++, state);
      }),
      TFilterStates{fs_Visible, fs_FilteredOut, fs_Hidden});
}

AnsiString TSliceDimValueSource::GetDisplayText(int value) const {
  // at() throws std::out_of_range for a position that was not fetched.
  return vdim_->GetDisplayText(values_.at(static_cast<size_t>(value)));
}

bool TSliceDimValueSource::Descending() const { return vdim_->get_descending(); }

bool TSliceDimValueSource::DisallowMultipleValues() const { return sdim_->get_disallow_multiple_values(); }

void TSliceDimValueSource::ShowAllValues() { filter_->Filter(cube_dim_, fo_SelectAll); }

void TSliceDimValueSource::FilterValueByNdx(int value, bool exclude) {
  filter_->FilterValueByNdx(cube_dim_, value, exclude);
}

void TSliceDimValueSource::Apply() { filter_->Apply(); }
