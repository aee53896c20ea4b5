// Frames and layout of the pivot grid: the eleven frames of the client
// area, the layout pass and its deferred notification, scroll ranges and
// positions, and the minimum and automatic size.
#include <algorithm>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/dim_scroller.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/base_grid/grid_axis_metrics.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_draw_cells_cache.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/screen.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/win_const.h"

namespace {

// An empty frame is not an absent one: the outside bar with nothing to show has no height but
// still counts as present, and later frames are placed from its Bottom.
bool present(const TRect& r) { return r != kNoFrame; }

// Serves the header as well. Without text only a Height above 0 shows the band; -1 (measured) and
// 0 do not.
bool footer_shown(TFooterSettings* s) {
  return s->get_visible() && (s->get_text()->Count() > 0 || s->get_height_prop() > 0);
}

}  // namespace

void TZervaGrid::invalidate_frames() { frames_.invalidate(); }

// Fills in the frames that are not valid yet, in an order where each one uses only frames already
// placed. Frames still valid are kept, and a finished pass leaves all of them valid, so repeated
// calls cost nothing until invalidate_frames().
const TFrameRects& TZervaGrid::CalcFrames() {
  if (frames_.is_actual()) return frames_;
  if (!HandleAllocated() || !Visible()) {
    // Without a window or while hidden, all frames are absent yet marked actual, so they stay
    // absent until the next invalidate_frames().
    frames_.invalidate();
    TFrameRects::set_actual(frames_, true);
    return frames_;
  }
  TRect c = ClientRect();
  TGridAxis* v = get_axis(da_vertical);
  TGridAxis* h = get_axis(da_horizontal);
  // Marks what this pass has placed, so that the minimum-size correction below does not shift a
  // kept frame a second time.
  bool computed[kFrameCount] = {};
  auto compute = [&](int id, const TRect& r) {
    frames_.set(id, r);
    computed[id] = true;
  };
  auto todo = [&](int id) { return !frames_.is_valid(id); };

  // 1, 2: title and header.
  TRect title = frames_[gfTitle];
  if (todo(gfTitle)) title = title_->get_visible() ? TRect{c.Left, c.Top, c.Right, c.Top + title_->get_height() + 1} : kNoFrame;
  if (todo(gfHeader)) {
    TRect header = kNoFrame;
    if (footer_shown(header_.get())) {
      // The window is asked for at client width because the text's wrapping, and so its height,
      // depends on it.
      const int hh = header_->GetHeight(richedit(c.Width())->Handle()) + 1;
      header.Left = c.Left;
      header.Right = c.Right;
      // The header takes the title's place and the title moves below it. With a title from 0 to 21
      // and hh 31, the header runs from 0 to 31 and the title from 32 to 53.
      if (header_->get_above_title()) {
        header.Top = title.Top;
        header.Bottom = title.Top + hh;
        const int height = title.Bottom - title.Top;
        title.Top = header.Bottom + 1;
        title.Bottom = title.Top + height;
      } else {
        // A hidden title has Bottom -1, so the header then starts at 0.
        header.Top = title.Bottom + 1;
        header.Bottom = header.Top + hh;
      }
    }
    compute(gfHeader, header);
  }
  // Stored only after the header, which may have moved it.
  if (todo(gfTitle)) compute(gfTitle, title);

  // 3: footer and the bottom limit.
  int bl = c.Bottom;
  if (todo(gfFooter)) {
    TRect footer = kNoFrame;
    if (footer_shown(footer_.get()))
      footer = {c.Left, c.Bottom - footer_->GetHeight(richedit(c.Width())->Handle()) - 2, c.Right, c.Bottom};
    compute(gfFooter, footer);
  }
  // bl is the lower limit for the strip and the data area: the footer's top, or the client's
  // bottom without a footer.
  if (present(frames_[gfFooter])) bl = frames_[gfFooter].Top;

  // 4, 5: outside bar.
  const int top = std::max(frames_[gfHeader].Bottom, frames_[gfTitle].Bottom);
  // With neither title nor header, top is -1 and the bar starts at 0; an element height of 22 then
  // gives Bottom 23. When the bar has nothing to show it collapses to a line at top, so the frames
  // below still start at top + 1.
  if (todo(gfOutsideBar)) {
    if (allow_dim_outside_ || is_facts_list_visible())
      compute(gfOutsideBar, {c.Left, top + 1, c.Right,
                             top + std::max(facts_list_settings_->get_height(), get_element(veDimTitleInactive)->get_height()) + 2});
    else
      compute(gfOutsideBar, {c.Left, top, c.Right, top});
  }
  const TRect& outside = frames_[gfOutsideBar];

  // 6: vertical strip.
  if (todo(gfVertAxis)) {
    // Without levels on the vertical axis the strip is absent; its Right of -1 lets the horizontal
    // header start at 0.
    const int levels = v->get_width();
    compute(gfVertAxis, levels == 0 ? kNoFrame
                                    : TRect{c.Left, outside.Bottom + 1, c.Left + v->LevelsSize(0, levels) + 1,
                                            bl - vbar_width_});
  }
  // 7: horizontal header.
  const bool heading = is_facts_heading_visible();
  const int dim_title_h = h->get_axis_width() != 0 ? get_element(veDimTitle)->get_height() : 0;
  const int heading_h = heading ? facts_heading_->get_height() : 0;
  if (todo(gfHorzAxis)) {
    // One row of value cells per level, plus the title row and the facts heading where they exist:
    // 2 levels of 20, a title row of 22 and a heading of 20 make 82.
    const int hh = h->get_width() * get_element(veDimValue)->get_height() + dim_title_h + heading_h;
    compute(gfHorzAxis, {frames_[gfVertAxis].Right + 1, outside.Bottom + 1, c.Right - hbar_height_ - 1,
                         outside.Bottom + hh + 2});
  }

  // 8: minimum size.
  const TPoint min = get_min_size();
  // The minimum depends on the strip and the horizontal header, so it can be asked for only now. A
  // smaller client area is laid out as if it had the minimum size: with Right at 150 and a minimum
  // of 200, the right edges placed so far move by 50, and the frames below use the raised c.
  if (c.Right < min.x) {
    const int d = min.x - c.Right;
    c.Right = min.x;
    for (int id : {int(gfTitle), int(gfOutsideBar), int(gfHeader), int(gfFooter), int(gfHorzAxis)})
      if (computed[id] && present(frames_[id])) frames_[id].Right += d;
  }
  if (c.Bottom < min.y) {
    const int d = min.y - c.Bottom;
    c.Bottom = min.y;
    bl += d;
    // The footer moves down whole, while the strip below only grows at its lower end.
    if (computed[gfFooter] && present(frames_[gfFooter])) {
      frames_[gfFooter].Top += d;
      frames_[gfFooter].Bottom += d;
    }
    if (computed[gfVertAxis] && present(frames_[gfVertAxis])) frames_[gfVertAxis].Bottom += d;
  }

  const TRect& f2 = frames_[gfVertAxis];
  const TRect& f4 = frames_[gfHorzAxis];
  // 9: data area.
  if (todo(gfDataArea)) compute(gfDataArea, {f2.Right + 1, f4.Bottom + 1, c.Right - hbar_height_, bl - vbar_width_});
  // 10: column-header cells.
  if (todo(gfHorzCells)) {
    TRect r = f4;
    r.Top += dim_title_h;
    r.Bottom -= heading_h;
    int64_t right = f4.Left;
    const int length = h->get_length();
    // Adds cells from the first one shown and stops once past the header's edge, so a long axis is
    // not walked to its end. From 100 with cells of 120 and an edge at 400 the sum goes 220, 340,
    // 460 and is cut to 400; with two cells the frame ends at 340. An empty axis gives a frame
    // without width.
    for (int i = h->first_cell(); i < length && right <= f4.Right; ++i) right += h->GetCellSize(i);
    r.Right = static_cast<int>(std::min<int64_t>(right, f4.Right));
    compute(gfHorzCells, r);
  }
  // 11: facts heading.
  if (todo(gfFactsHeading)) {
    TRect r = kNoFrame;
    if (heading) {
      if (h->get_length() > 0) {
        r.Left = frames_[gfHorzCells].Left;
        r.Right = frames_[gfHorzCells].Right;
      } else {
        // Without columns there are no header cells to align with, so the heading spans one cell
        // per visible fact. The sum is kept in 64 bits until grid_extent brings it back to int.
        r.Left = f4.Left;
        int64_t right = r.Left;
        const int n = get_view()->get_facts()->visible_count();
        for (int i = 0; i < n; ++i) right += h->GetCellSize(i);
        r.Right = grid_extent(right);
      }
      r.Bottom = f4.Bottom;
      r.Top = r.Bottom - facts_heading_->get_height() + 1;
    }
    compute(gfFactsHeading, r);
  }
  // 12: row-header cells.
  if (todo(gfVertCells)) {
    TRect r = kNoFrame;
    if (present(f2)) {
      r = f2;
      r.Top = f4.Bottom + 1;
      const int length = v->get_length();
      // The rows end at the strip's bottom or after the last row, whichever comes first: 240
      // pixels of room and 100 of rows give 100. An empty axis gives -1, so Bottom lies above Top
      // and the frame is empty.
      const int d = length == 0 ? -1 : std::min(f2.Bottom - r.Top, v->GetDistance(v->first_cell(), length));
      r.Bottom = r.Top + d;
    }
    compute(gfVertCells, r);
  }
  // 13: occupied cells.
  if (todo(gfDataCells)) {
    TRect r = frames_[gfDataArea];
    r.Right = frames_[gfHorzCells].Right;
    // Without vertical levels the row-header frame is absent and cannot give the bottom, so the
    // height of one row is used.
    r.Bottom = v->get_width() > 0 ? frames_[gfVertCells].Bottom : grid_extent(int64_t{r.Top} + v->GetCellSize(0));
    compute(gfDataCells, r);
  }
  return frames_;
}

// Returns one bit per frame number, the header (9) being 0x200. Cell frames and the facts heading
// get no bit of their own; the strip, the horizontal header or the data area around them stands
// for them.
unsigned TZervaGrid::GetRedrawFrames(TRect clip) {
  const TFrameRects& f = CalcFrames();
  // Grown by a pixel on each side, so frames that only touch the clip are included.
  clip = {clip.Left - 1, clip.Top - 1, clip.Right + 1, clip.Bottom + 1};
  unsigned set = 0;
  if (clip.IsEmpty()) return set;
  auto meets = [&](int id) { return !IntersectRect(clip, f[id]).IsEmpty(); };
  if (meets(gfHeader)) set |= 1u << gfHeader;
  if (title_->get_visible() && meets(gfTitle)) set |= 1u << gfTitle;
  if (!f[gfOutsideBar].IsEmpty() && meets(gfOutsideBar)) set |= 1u << gfOutsideBar;
  if (get_view()->get_vertical_axis()->get_width() > 0 && meets(gfVertAxis)) set |= 1u << gfVertAxis;
  if (meets(gfHorzAxis)) set |= 1u << gfHorzAxis;
  if (meets(gfDataArea)) set |= 1u << gfDataArea;
  if (meets(gfFooter)) set |= 1u << gfFooter;
  return set;
}

void TZervaGrid::InvalidateFrame(const TRect& r) {
  if (HandleAllocated()) ::InvalidateRect(Handle(), &r, true);
}

// Reads the table as it stands and does not calculate it; call CalcFrames() first, or the frame
// may still be at -1.
void TZervaGrid::InvalidateFrame(int frame) { InvalidateFrame(frames_[frame]); }

TPoint TZervaGrid::get_min_size() {
  // Until both frames are placed the answer is -1 by -1, which raises no size when used as a lower
  // limit.
  if (!frames_.is_valid(gfVertAxis) || !frames_.is_valid(gfHorzAxis)) return {-1, -1};
  int w = 2 * hbar_height_ + frames_[gfVertAxis].Right + 1;
  if (dim_scrollers_[1] && dim_scrollers_[1]->Visible()) w += dim_scrollers_[1]->Width();
  int h = 2 * vbar_width_ + frames_[gfHorzAxis].Bottom + 1;
  if (frames_.is_valid(gfFooter) && present(frames_[gfFooter])) h += frames_[gfFooter].Height();
  return {w, h};
}

// Does the complete pass: frames, scroll range, column widths, titles, then the automatic size.
// True only when it ran to its end and no further change was reported meanwhile; LayoutChanged
// repaints nothing otherwise.
bool TZervaGrid::UpdateLayout(bool invalidate) {
  if (!HandleAllocated() || update_count_ > 0 || view_chain_updating()) return false;
  const TGoingFlag self(this);
  // Raises the update count, so layout changes reported during the pass are gathered in
  // pending_layout_ instead of starting a nested pass.
  begin_update();
  data_area_->BeginUpdate();
  bool stopped = false;
  try {
    // Must come before UpdateScrollRange, whose CalcFrames would otherwise return the old frames.
    invalidate_frames();
    vbar_width_ = GetSystemMetrics(SM_CYVTHUMB);
    hbar_height_ = GetSystemMetrics(SM_CXHTHUMB);
    edge_ = GetSystemMetrics(SM_CXEDGE);
    UpdateScrollRange();
    // New column widths make the range just set out of date, so it is set again. If a change is
    // already pending, the rest of the pass is skipped.
    if (cache_->update() && update_fact_widths()) {
      if (pending_layout_ != 0)
        stopped = true;
      else
        UpdateScrollRange();
    }
    if (!stopped) {
      UpdateScrollPos();
      UpdateFieldPositions();
      if (invalidate) Invalidate();
    }
  } catch (...) {
    // A grid on its way out is not touched again; otherwise both brackets are closed before the
    // exception goes on.
    if (self.going()) throw;
    data_area_->EndUpdate();
    end_update();
    throw;
  }
  data_area_->EndUpdate();
  end_update();
  // Outside the bracket, where CanAutoSize answers.
  if (!stopped) UpdateSize();
  return !stopped && pending_layout_ == 0;
}

// Inside an update the bits are only gathered. Otherwise the layout is redone and just the frames
// named by the bits are repainted, then the handler is told.
void TZervaGrid::LayoutChanged(unsigned bits) {
  if (update_count_ > 0 || view_chain_updating()) {
    pending_layout_ |= bits;
    return;
  }
  // Cleared before the pass, because UpdateLayout takes any bit found here as a new change and
  // reports failure.
  pending_layout_ = 0;
  if (bits == 0 || !UpdateLayout(false)) return;
  const TFrameRects& f = CalcFrames();
  if (bits & 0x01) InvalidateFrame(gfOutsideBar);
  if (bits & 0x08) {
    TRect r = f[gfVertAxis];
    // 0x08 alone repaints the strip from the data area's top down; 0x02 with it adds the part
    // above. Likewise 0x04 adds the title row to 0x10. Without their partner, 0x02 and 0x04
    // repaint nothing.
    if (!(bits & 0x02)) r.Top = f[gfDataArea].Top;
    r.Right += 1;
    r.Bottom += hbar_height_ + 2;
    InvalidateFrame(r);
  }
  if (bits & 0x10) {
    TRect r = f[gfHorzAxis];
    if (!(bits & 0x04) && get_axis(da_horizontal)->get_axis_width() != 0) r.Top += get_element(veDimTitle)->get_height();
    r.Bottom += 1;
    r.Right += vbar_width_ + 2;
    InvalidateFrame(r);
  }
  if (bits & 0x20) {
    // The data area is a control of its own while visible; when hidden, its frame belongs to the
    // grid's surface.
    if (data_area_->Visible())
      data_area_->Invalidate();
    else
      InvalidateFrame(gfDataArea);
  }
  if (!OnLayoutChanged) return;
  // While the view's chain tells the grid of a change, what the handler
  // changes of the view or its slice reaches nobody on that chain: the grid
  // takes it once the handler returns, so that it lays out what the view
  // shows. What the grid itself changed of the view before is its own.
  TGridView* view = get_view();
  view->chain().take_missed();
  OnLayoutChanged(this);
  if (view_ != view) return;  // gone: the grid shows a fresh view
  if (const unsigned missed = view->chain().take_missed() & ~NOTIFY_DESTROYING)
    on_change(view, missed);
}

// The bar starts disabled with an empty range, and is no tab stop.
void TZervaGrid::InitScroll(TScrollBar* bar, TScrollBarKind kind) {
  bar->SetParent(this);
  bar->SetKind(kind);
  bar->SetPageSize(0);
  bar->SetMax(0);
  bar->SetLargeChange(0);
  bar->SetEnabled(false);
  bar->SetTabStop(false);
  bar->SetCtl3D(false);
  bar->OnScroll = TScrollEvent(this, &TZervaGrid::ScrollScroll);
}

void TZervaGrid::UpdateScrollRange() {
  if (!HandleAllocated()) return;
  {
    // Held while the data area is moved and its counts change; the block ends before
    // update_scroll_bars() runs.
    TScrollRangeLock lock(this);
    const TFrameRects& f = CalcFrames();
    const TRect before = ClientRect();
    const int value_h = get_element(veDimValue)->get_height();
    // The data area's row height is one less than the cell height: 21 becomes 20.
    if (value_h != data_area_->DefaultRowHeight() + 1) data_area_->SetDefaultRowHeight(value_h - 1);
    const TRect& f6 = f[gfDataArea];
    if (data_area_->Left() == f6.Left && data_area_->Top() == f6.Top) {
      data_area_->SetWidth(f6.Width());
      data_area_->SetHeight(f6.Height());
    } else {
      data_area_->SetBounds(f6.Left, f6.Top, f6.Width(), f6.Height());
    }
    if (ClientRect() != before) return;  // a size message redoes the work
    horz_bar_->SetBounds(f6.Left, f6.Bottom, f6.Width(), hbar_height_);
    vert_bar_->SetBounds(f6.Right, f6.Top, vbar_width_, f6.Height());
    TGridAxis* v = get_axis(da_vertical);
    TGridAxis* h = get_axis(da_horizontal);
    // At least one row and column remain even for an empty axis. The counts come before the top
    // row and left column, which are capped by them: first cell 40 with 30 rows left gives top row
    // 29.
    data_area_->SetRowCount(std::max(1, v->get_length()));
    data_area_->SetColCount(std::max(1, h->get_length()));
    data_area_->SetTopRow(std::min(v->first_cell(), data_area_->RowCount() - 1));
    data_area_->SetLeftCol(std::min(h->first_cell(), data_area_->ColCount() - 1));
    data_area_->SetVisible(get_view()->get_active());
  }
  data_area_->update_scroll_bars();
}

void TZervaGrid::UpdateScrollPos() {
  if (!scroll_range_locked()) return;
  horz_bar_->SetPosition(get_axis(da_horizontal)->first_cell());
  vert_bar_->SetPosition(get_axis(da_vertical)->first_cell());
}

// Moves the data area only; the axes' first cells are written in TopLeftModified.
void TZervaGrid::SetTopLeft(int col, int row) { data_area_->MoveTopLeft(col, row); }

void TZervaGrid::TopLeftModified(int col, int row) {
  // The cell frames are calculated from the axes' first cells, so a scroll makes them out of date.
  invalidate_frames();
  TGridAxis* h = get_axis(da_horizontal);
  TGridAxis* v = get_axis(da_vertical);
  const bool horz = col != h->first_cell();
  const bool vert = row != v->first_cell();
  if (horz) h->store_first_cell(col);
  if (vert) v->store_first_cell(row);
  if (!horz && !vert) return;
  // A text wider than its column widens it: the columns already on screen
  // move, so the whole data area and the column headers repaint.
  const bool widened = cache_->update() && update_fact_widths();
  if (widened) data_area_->Invalidate();
  const TFrameRects& f = CalcFrames();
  if (horz || widened) {
    TRect r = f[gfHorzAxis];
    // The title row does not scroll and is left out of the repaint.
    if (h->get_axis_width() != 0) r.Top += get_element(veDimTitle)->get_height();
    r.Bottom += 1;
    InvalidateFrame(r);
  }
  if (vert) {
    TRect r = f[gfVertAxis];
    r.Top = f[gfDataArea].Top;
    r.Bottom += 1;
    InvalidateFrame(r);
  }
}

bool TZervaGrid::CanResize(int& w, int& h) {
  if (!TWRefControl::CanResize(w, h)) return false;
  // Before the first layout the minimum is -1 by -1 and changes nothing.
  const TPoint min = get_min_size();
  w = std::max(w, min.x);
  h = std::max(h, min.y);
  return true;
}

// Works out the width only; h is never changed. Refuses during updates and when there is no
// visible fact, slice or active dimension to measure.
bool TZervaGrid::CanAutoSize(int& w, int& h) {
  TGridView* view = get_view();
  if (update_count_ > 0 || view_chain_updating() || view->get_facts()->visible_count() == 0) return false;
  TZervaSlice* slice = view->get_slice();
  if (slice == nullptr || slice->get_dims()->GetActiveDimsCount() == 0) return false;
  // With other alignments the width is left as it came.
  if (Align() == alNone || Align() == alLeft || Align() == alRight) {
    const AnsiString title = title_->get_text();
    const bool titled = title_->get_visible() && !title.empty();
    int need = 0;
    if (titled) {
      TCanvas* canvas = Canvas();
      // The font must be set first, since TextWidth measures with the canvas's current one.
      canvas->SetFont(title_->get_font());
      need = canvas->TextWidth(title);
    }
    int sums[3] = {0, 0, 0};  // vertical, horizontal, outside
    if (is_facts_list_visible()) sums[2] = facts_list_->Width() + 5;
    TGridDims* dims = view->get_dims();
    for (int i = 0; i < dims->Count(); ++i) {
      TGridDim* dim = dims->Items(i);
      const TDimAxis axis = dim->get_axis();
      if (axis == da_invisible || (axis == da_outside && !allow_dim_outside_)) continue;
      sums[axis == da_vertical ? 0 : axis == da_horizontal ? 1 : 2] += dim->get_control()->Width();
    }
    need = std::max(need, sums[2]);
    const int n = view->get_active() ? std::max(1, get_axis(da_horizontal)->view_axis()->get_length()) : 1;
    // Takes every column to be as wide as column 0. With 4 columns, 2 facts and width 60 this is
    // 480; horizontal titles of 300, vertical titles of 100 and a bar of 17 then give 597, and 607
    // with the margin. The 64-bit product is capped before it is narrowed.
    const int64_t data = int64_t{n} * view->get_facts()->visible_count() * GetColWidth(0);
    const int64_t content = std::max<int64_t>(sums[1], data) + sums[0] + vert_bar_->Width();
    need = static_cast<int>(std::min<int64_t>(std::max<int64_t>(need, content) + 10, kMaxGridExtent));
    // Without a title the width never shrinks; the margin is not added to
    // the current width again, so repeated layouts leave it where it is.
    w = titled ? need : std::max(w, need);
  }
  const TRect desktop = Screen ? Screen->DesktopRect() : TRect{};
  SetDoubleBuffered(w > desktop.Width() || h > desktop.Height());
  return true;
}

void TZervaGrid::UpdateSize() {
  if (!AutoSize()) return;
  // Starts from the current size, so whatever CanAutoSize leaves alone is set again unchanged.
  int w = Width(), h = Height();
  if (CanAutoSize(w, h)) SetBounds(Left(), Top(), w, h);
}
