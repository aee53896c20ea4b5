// Frames, layout, column widths, title positions and scroll ranges of the
// pivot grid.
#include "components/grid/zerva_grid.h"

// With false the frames stay as they are.
void TZervaGrid::UpdateLayout(bool invalidate) {
  if (invalidate) invalidate_frames();
}

// Inside an update the flags only accumulate: calls with 1 and 4 leave 5 pending.
void TZervaGrid::LayoutChanged(unsigned flags) {
  if (update_count_ > 0) {
    pending_layout_ |= flags;
    return;
  }
  pending_layout_ = 0;
}

void TZervaGrid::CalcFrames() {}

void TZervaGrid::invalidate_frames() { frames_.invalidate(); }

void TZervaGrid::UpdateDimProp() {}

void TZervaGrid::update_dim_caption() {}

void TZervaGrid::update_field_widths() { level_widths_.clear(); }

// A column without a fact, or a fact whose width is 0 or less, gets widest_column_.
int TZervaGrid::GetColWidth(int column) {
  TGridFact* fact = GetFactAtNdx(column);
  return fact && fact->get_width() > 0 ? fact->get_width() : widest_column_;
}

bool TZervaGrid::is_facts_list_visible() { return false; }

TRect TZervaGrid::get_min_size() { return TRect{}; }
