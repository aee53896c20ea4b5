// Column widths of the pivot grid's facts, level widths of its vertical
// header, and the visibility of the facts list and the facts heading.
#include <algorithm>
#include <vector>

#include "components/foundation/symbol_bitmap.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/title_walk.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/dims_filter.h"
#include "components/views/slice_dims.h"
#include "components/views/zerva_slice.h"
#include "platform/graphics/canvas.h"

namespace {

// The width of one button glyph and the gap after it, 0 without glyphs.
int glyph_room(Zervautils::bitmap_t* glyphs) {
  // Half the bitmap's width counts as one glyph: 18 pixels give 9 + 5 = 14.
  if (!glyphs || !glyphs->bitmap() || glyphs->bitmap()->Width() == 0) return 0;
  return glyphs->bitmap()->Width() / 2 + 5;
}

// Measures with a font on the grid's canvas and gives the canvas its font
// back, unless code called meanwhile freed the grid.
class calc_width_t {
 public:
  // The canvas font is copied before the new one is set. Keep the object's scope short, because
  // the canvas has the measuring font until it ends.
  calc_width_t(TZervaGrid* grid, TFont* font) : canvas_(grid->Canvas()), grid_(grid) {
    saved_.Assign(canvas_->Font());
    canvas_->SetFont(font);
  }
  ~calc_width_t() {
    if (!grid_.destroyed()) canvas_->SetFont(&saved_);
  }
  calc_width_t(const calc_width_t&) = delete;
  calc_width_t& operator=(const calc_width_t&) = delete;
  int width(const AnsiString& text) { return canvas_->TextWidth(text); }

 private:
  TCanvas* canvas_;
  TGoingFlag grid_;
  TFont saved_;
};

}  // namespace

// With two or more visible facts a column is as wide as its own fact. With fewer it is at least
// widest_column_: a fact of 50 and a widest column of 64 give 64. Both cases stop at
// kMaxColumnWidth.
int TZervaGrid::GetColWidth(int column) {
  TGridFact* fact = GetFactAtNdx(column);
  if (fact && get_view()->get_facts()->visible_count() >= 2) return std::min(fact->get_width(), kMaxColumnWidth);
  return std::min(std::max(fact ? fact->get_width() : 0, widest_column_), kMaxColumnWidth);
}

// Only grows the list, new levels starting at 0; update_field_widths is what empties it. The
// reference is to the member itself, so a later measuring changes what the caller sees.
const std::vector<int>& TZervaGrid::vdim_widths() {
  const size_t levels = static_cast<size_t>(std::max(0, get_view()->get_vertical_axis()->get_width()));
  if (level_widths_.size() < levels) level_widths_.resize(levels, 0);
  return level_widths_;
}

int TZervaGrid::fact_label_width(TGridFact* fact) {
  calc_width_t calc(this, facts_heading_->get_font());
  return calc.width(fact->get_display_label()) + 8;
}

// Sets the larger of the label's width, or the current one, and the estimate: a label of 70 and an
// estimate of 90 give 90. Without the label the width can therefore only grow. False also when the
// fact was freed meanwhile, so true means that it can still be used.
bool TZervaGrid::update_auto_width(TGridFact* fact, bool use_label) {
  if (!fact->get_auto_width()) return false;
  // The label and the new width's notice reach the application's code,
  // which may free the fact.
  const THeld<TGridFact> held(fact);
  const int w = use_label ? fact_label_width(fact) : fact->get_width();
  if (!held) return false;
  const int before = fact->get_width();
  fact->set_width(std::max(w, fact->get_estimated_width()));
  // Compared after the setter, which may have raised the width to MinWidth.
  return held && fact->get_width() != before;
}

// Brings the visible facts up to their estimates without measuring labels. The update is closed on
// an exception too, or the grid would stay locked.
bool TZervaGrid::update_fact_widths() {
  begin_update();
  bool changed = false;
  try {
    TGridFacts* facts = get_view()->get_facts();
    for (int i = facts->visible_count() - 1; i >= 0; --i)
      changed |= update_auto_width(static_cast<TGridFact*>(facts->get_visible_item(i)), false);
  } catch (...) {
    end_update();
    throw;
  }
  if (changed) invalidate_frames();
  end_update();
  return changed;
}

// Does nothing during an update or before the grid has a window, whose canvas the measuring needs.
// Old results are dropped first, so widths can shrink; 64 is the floor from which the widest
// column starts.
void TZervaGrid::update_field_widths() {
  if (update_count_ > 0 || view_chain_updating() || !HandleAllocated()) return;
  level_widths_.clear();
  widest_column_ = 64;
  // The texts measured come from the application's code, which may free the
  // view: the measuring of its widths then stops.
  TGridView* view = get_view();
  HandleFor(view, [&] {
    if (view->get_active())
      update_active_widths();
    else
      update_inactive_widths();
  });
}

// Without active data there are no values to measure, so titles and fact labels alone decide.
// Facts without automatic width keep theirs but still count for the widest column.
void TZervaGrid::update_inactive_widths() {
  update_dimheader_widths();
  // A label measured comes from the application's code, which may free
  // facts: the facts shown now, each while it is there.
  TGridFacts* facts = get_view()->get_facts();
  std::vector<TGridFact*> shown;
  shown.reserve(static_cast<size_t>(facts->visible_count()));
  for (int i = facts->visible_count() - 1; i >= 0; --i)
    shown.push_back(static_cast<TGridFact*>(facts->get_visible_item(i)));
  for (TGridFact* fact : Living(shown)) {
    const THeld<TGridFact> held(fact);
    if (fact->get_auto_width()) {
      const int width = fact_label_width(fact);
      if (!held) continue;
      fact->set_width(width);
    }
    if (held) widest_column_ = std::max(widest_column_, fact->get_width());
  }
}

// Gives each level the width the user set, or else what its title needs. The list is stretched to
// the grid axis as well, which may have more levels than the view's axis.
void TZervaGrid::update_dimheader_widths() {
  const int levels = get_axis(da_vertical)->get_axis_width();
  vdim_widths();
  if (static_cast<int>(level_widths_.size()) < levels) level_widths_.resize(levels, 0);
  ForEachTitle(this, AxisDims(get_view()->get_dims(), da_vertical, levels),
               [&](TGridDim*, TDimFilterItem* item, size_t i) {
                 const int width = item->user_width() > 0 ? item->user_width() : item->get_title_width(true);
                 // Tested at each title, because a title's work may call code that changes the
                 // list.
                 if (i < level_widths_.size()) level_widths_[i] = width;
               });
}

// A level gets the largest of totals caption, title and widest value. With a caption of 48, a
// title of 80, values of 90 + 8 and a glyph room of 14, it becomes 112. Returns the caption's
// width, which update_active_widths uses as a minimum.
int TZervaGrid::update_vdim_widths() {
  update_dimheader_widths();
  TGridView* view = get_view();
  TFont* value_font = get_element(veDimValue)->get_font();
  int t;
  {
    // The block ends before the loop so that the canvas has its own font back when CalcDataWidth
    // sets one.
    calc_width_t calc(this, value_font);
    t = calc.width(GetTotalsString()) + 8;
  }
  const int levels = get_axis(da_vertical)->get_axis_width();
  const int last = view->get_vertical_axis()->get_width() - 1;
  for (int i = 0; i < levels; ++i) {
    auto* dim = static_cast<TGridDim*>(view->get_dims()->GetDim(da_vertical, i));
    // A width chosen by the user stays, even when values are wider.
    if (dim->get_control()->user_width() > 0) continue;
    int w = CalcDataWidth(dim, value_font) + 8;
    // The last level gets no room for a button.
    if (i != last) w += glyph_room(&glyphs_);
    level_widths_[i] = std::max({t, w, level_widths_[i]});
  }
  return t;
}

// The columns of the shown facts must together be as wide as w, the larger of the totals caption
// and the horizontal values. If they are not, the last fact whose width changed takes the rest:
// with w 200 and facts of 70 and 80, the second becomes 130.
void TZervaGrid::update_active_widths() {
  const int t = update_vdim_widths();
  TGridView* view = get_view();
  TGridAxis* h = get_axis(da_horizontal);
  int w = 0;
  // Horizontal values are measured only with fewer than two facts; otherwise w comes down to the
  // totals caption.
  if (h->get_axis_width() != 0 && view->get_facts()->visible_count() < 2) {
    TViewAxis* axis = view->get_horizontal_axis();
    w = CalcDataWidth(view->get_dims()->GetDim(da_horizontal, axis->get_drill_down_level()),
                      get_element(veDimValue)->get_font()) +
        8;
    if (axis->get_roll_up_level() < -1) w += glyph_room(&glyphs_);
  }
  w = std::max(w, t);
  // The texts measured come from the application's mapping, which may change
  // the facts shown, and so may each width set: the facts shown now, each
  // while it is there.
  TGridFacts* facts = get_view()->get_facts();
  const int n = facts->visible_count();
  // Replaces the floor of 64, so with several facts the widest column may be narrower than that.
  if (is_facts_heading_visible() && n > 1) widest_column_ = w;
  std::vector<TGridFact*> shown;
  shown.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) shown.push_back(static_cast<TGridFact*>(facts->get_visible_item(i)));
  int64_t rest = w;  // facts as wide as a stored MinWidth allows add up past int
  // Empties itself when the fact is freed, so the final widening cannot reach a dead one.
  THeld<TGridFact> last_changed;
  for (TGridFact* fact : Living(shown)) {
    const THeld<TGridFact> held(fact);
    if (update_auto_width(fact, true) && held) last_changed = fact;
    if (!held) continue;
    widest_column_ = std::max(widest_column_, fact->get_width());
    rest -= fact->get_width();
  }
  // Without a fact that changed here, the rest is not handed out and fixed widths stay as set.
  if (rest > 0 && last_changed) last_changed->set_width(last_changed->get_width() + static_cast<int>(rest));
}

// The widest display text among the values the filter leaves visible, without padding; callers add
// their own. Gives 0 for an inactive view, a null dimension or a missing slice.
int TZervaGrid::CalcDataWidth(TViewDim* dim, TFont* font) {
  TGridView* view = get_view();
  if (!view->get_active() || dim == nullptr) return 0;
  TSliceDim* slice_dim = dim->get_parent_item();
  TZervaSlice* slice = view->get_slice();
  if (!slice_dim || !slice) return 0;
  calc_width_t calc(this, font);
  int widest = 0;
  slice->GetDimensionsFilter()->FetchValues(
      slice_dim->cube_dim(),
      TFetchFilterValue([&](TCubeDim*, const Variant& value, TFilterState, bool&) {
        widest = std::max(widest, calc.width(dim->GetDisplayText(value)));
      }),
      TFilterStates{fs_Visible});
  return widest;
}

// In an active view the list is worth showing only when it offers a choice, that is, more than one
// fact. An inactive view shows it regardless of the number.
bool TZervaGrid::is_facts_list_visible() {
  if (!facts_list_ || !facts_list_settings_->get_allow_filter()) return false;
  if (!get_view()->get_active()) return true;
  return facts_list_->listed_count() > 1;
}

bool TZervaGrid::is_facts_heading_visible() {
  if (facts_heading_->get_always_visible()) return true;
  TGridView* view = get_view();
  if (view->get_facts()->visible_count() >= 2) return true;
  // With fewer than two facts the heading gives way only in an active view that has horizontal
  // levels.
  return !(view->get_active() && get_axis(da_horizontal)->get_axis_width() != 0);
}

void TZervaGrid::update_dim_caption() {
  ForEachTitle(this, AllDims(get_view()->get_dims()), [&](TGridDim* dim, TDimFilterItem* item, size_t) {
    item->UpdateProperties();
    // Titles over the row headers are skipped, as UpdateDimPositions gives them the width of their
    // level. Others are only widened, never narrowed.
    if (get_view()->get_active() && dim->get_axis() != da_vertical)
      item->SetWidth(std::max(item->Width(), item->get_title_width(true)));
  });
}

void TZervaGrid::UpdateDimProp() {
  ForEachTitle(this, AllDims(get_view()->get_dims(), true),
               [](TGridDim*, TDimFilterItem* item, size_t) { item->UpdateProperties(); });
  if (facts_list_) TitleWork(this, facts_list_, [&] { facts_list_->UpdateProperties(); });
}
