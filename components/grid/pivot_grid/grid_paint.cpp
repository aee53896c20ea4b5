// Painting of the pivot grid: everything but the data cells' surface, which
// the data area paints through DrawDataCell (also here).
#include <algorithm>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/filter/filter_draw.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "components/grid/pivot_grid/grid_dim_cell_paint.h"
#include "components/grid/pivot_grid/grid_draw_cells_cache.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/zerva_style.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/scroll_bar.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_const.h"

namespace {

// Left alignment has no flag of its own, so it falls to the default and gives 0, as does a value
// outside the enum.
unsigned char alignment_flags(TAlignment a) {
  switch (a) {
    case taRightJustify:
      return FDT_RIGHT;
    case taCenter:
      return FDT_CENTER;
    default:
      return 0;
  }
}

void draw(TCanvas* canvas, const AnsiString& text, unsigned char flags, TRect r) {
  draw_text(canvas, text.c_str(), static_cast<int>(text.size()), flags, r);
}

// Swaps the x and y coordinates, so applying it twice gives the rectangle back: {10, 20, 110, 40}
// becomes {20, 10, 40, 110}. The vertical axis is laid out in swapped coordinates with the same
// code as the horizontal one, and swapped back just before a cell is drawn.
TRect transposed(const TRect& r) { return {r.Top, r.Left, r.Bottom, r.Right}; }

// A second canvas on the grid canvas's context for the length of a scope;
// the context's state is restored afterwards.
class TTempCanvas {
 public:
  // The initialisers run in the order the fields are declared, so dc_ must stay ahead of saved_,
  // which needs it.
  TTempCanvas(TCanvas* temp, TCanvas* on) : temp_(temp), dc_(on->Handle()), saved_(SaveDC(dc_)) {
    temp_->Lock();
    temp_->SetHandle(dc_);
  }
  // Lets go of the context first and restores it last, so the state saved in the constructor is
  // put back when the temporary canvas no longer holds the handle.
  ~TTempCanvas() {
    temp_->SetHandle(nullptr);
    temp_->Unlock();
    RestoreDC(dc_, saved_);
  }
  // A copy would unlock the canvas and restore the context a second time.
  TTempCanvas(const TTempCanvas&) = delete;
  TTempCanvas& operator=(const TTempCanvas&) = delete;

 private:
  TCanvas* temp_;
  HDC dc_;
  int saved_;
};

}  // namespace

// Both pointers are borrowed from the grid, so the result is made for one drawing pass and not
// kept.
TDimCellGlyphs TZervaGrid::cell_glyphs() { return {&glyphs_, marlett_canvas_.get()}; }

// The order matters: CalcFrames fills the rectangles that the redraw test and the drawing methods
// read, and several of those methods cut finished areas out of the clip region, which limits
// whatever is drawn after them.
void TZervaGrid::Paint() {
  // Stands before the redraw test, so the mark is painted even when no frame needs drawing.
  if (!info_url_.empty()) DrawCorner();
  CalcFrames();
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const unsigned redraw = GetRedrawFrames(canvas->ClipRect());
  if (redraw == 0) return;
  if (redraw & (1u << gfHeader)) DrawHeader();
  if (redraw & (1u << gfTitle)) DrawTitle();
  if (redraw & (1u << gfOutsideBar)) {
    const TRect& r = frames_[gfOutsideBar];
    draw_hseparator(canvas, r.Left, r.Right, r.Bottom - 1);
  }
  if (redraw & (1u << gfHorzAxis)) DrawHAxis();
  if (redraw & (1u << gfFooter)) DrawFooter();
  // Comes after the footer, whose area is already excluded from clipping and so cannot be
  // overdrawn by axis cells.
  if (redraw & (1u << gfVertAxis)) DrawVAxis();
}

void TZervaGrid::DrawHeader() {
  TCanvas* temp = draw_canvas_.get();
  TTempCanvas scope(temp, Canvas());
  temp->Brush()->SetStyle(bsClear);
  TRect r = frames_[gfHeader];
  draw_hseparator(temp, r.Left, r.Right, r.Bottom - 1);
  // The separator takes the row at Bottom - 1; ending the text two pixels higher keeps it off that
  // line.
  r.Bottom -= 2;
  header_->Draw(richedit(r.Width())->Handle(), temp, r);
}

void TZervaGrid::DrawFooter() {
  TRect r = frames_[gfFooter];
  {
    // This block must close before the clip exclusion below. The scope's destructor restores the
    // saved context state, clip region included, and would undo an exclusion made inside it.
    TCanvas* temp = draw_canvas_.get();
    TTempCanvas scope(temp, Canvas());
    temp->Brush()->SetStyle(bsClear);
    draw_hseparator(temp, r.Left, r.Right, r.Top);
    TRect text = r;
    text.Top += 2;
    footer_->Draw(richedit(r.Width())->Handle(), temp, text);
  }
  // Later drawing must not cover the footer.
  ExcludeClipRect(Canvas()->Handle(), r.Left, r.Top, r.Right, r.Bottom);
}

void TZervaGrid::DrawTitle() {
  TCanvas* canvas = Canvas();
  TRect r = frames_[gfTitle];
  draw_hseparator(canvas, r.Left, r.Right, r.Bottom - 1);
  // Four pixels of margin at each side and two at the bottom for the separator: a frame of {0, 0,
  // 200, 20} leaves {4, 0, 196, 18} for the text.
  r = {r.Left + 4, r.Top, r.Right - 4, r.Bottom - 2};
  canvas->Brush()->SetStyle(bsClear);
  canvas->SetFont(title_->get_font());
  draw(canvas, title_->get_text(), alignment_flags(title_->get_alignment()), r);
}

void TZervaGrid::DrawHAxis() {
  TCanvas* canvas = Canvas();
  TRect r = frames_[gfHorzAxis];
  const TRect client = ClientRect();
  draw_hseparator(canvas, r.Left, client.Right, r.Bottom - 1);
  // When the axis ends before the client's right edge, the strip to its right is closed with a
  // line and excluded down to the bottom of the data area, so cells wider than the frame cannot
  // spill into it.
  if (r.Right < client.Right) {
    draw_vseparator(canvas, r.Right, r.Top, r.Bottom);
    ExcludeClipRect(canvas->Handle(), r.Right, r.Top, client.Right, frames_[gfDataArea].Bottom);
  }
  r.Bottom -= 2;
  // The facts heading takes the lowest strip of the frame if it is shown; the axis levels are then
  // anchored above it.
  if (DrawFactsHeading(r)) r.Bottom -= facts_heading_->get_height();
  TGridAxis* h = get_axis(da_horizontal);
  DrawAxis(h, h->first_cell(), r);
}

void TZervaGrid::DrawVAxis() {
  TCanvas* canvas = Canvas();
  TRect r = frames_[gfVertAxis];
  const TRect client = ClientRect();
  canvas->SetFont(get_element(veDimValue)->get_font());
  draw_vseparator(canvas, r.Right - 1, r.Top, r.Bottom + vbar_width_);
  if (frames_[gfHorzAxis].Top < r.Bottom) {
    draw_hseparator(canvas, r.Left, r.Right, r.Bottom - 1);
    ExcludeClipRect(canvas->Handle(), r.Left, r.Bottom - 1, client.Right, client.Bottom);
  }
  r.Bottom -= 1;
  r.Right -= 2;
  // From here x and y are swapped: Left and Right run down the screen and Top and Bottom run
  // across it. That is why Left, the start of the first cell, is set to the top of the data area.
  r = transposed(r);
  r.Left = frames_[gfDataArea].Top;
  TGridAxis* v = get_axis(da_vertical);
  DrawAxis(v, v->first_cell(), r);
}

void TZervaGrid::DrawCorner() {
  TCanvas* temp = draw_canvas_.get();
  TTempCanvas scope(temp, Canvas());
  TFont* font = temp->Font();
  font->Assign(Font());
  font->SetName("Times New Roman");
  font->SetColor(clWindowText);
  font->SetStyle({fsBold});
  temp->Brush()->SetColor(Color());
  temp->Brush()->SetStyle(bsSolid);
  // The square where the scroll bars meet: its column comes from the vertical bar and its row from
  // the horizontal one.
  TRect r = Bounds(vert_bar_->Left(), horz_bar_->Top(), vert_bar_->Width(), horz_bar_->Height());
  font->SetHeight(r.Height());
  // The font height is taken before this widening. A square of {100, 200, 116, 216} gives a height
  // of 16 and is then drawn in {99, 201, 117, 217}.
  r = {r.Left - 1, r.Top - 1 + 2, r.Right + 1, r.Bottom + 1};
  draw(temp, "i", FDT_CENTER, r);
}

// Returns false when no heading is shown, which tells DrawHAxis to leave the full height to the
// axis.
bool TZervaGrid::DrawFactsHeading(const TRect& r) {
  if (!is_facts_heading_visible()) return false;
  TCanvas* canvas = Canvas();
  TGridAxis* h = get_axis(da_horizontal);
  // Taking the larger count keeps a heading for each visible fact even when the axis has fewer
  // cells than there are facts.
  const int n = std::max(get_view()->get_facts()->visible_count(), h->get_length());
  const int top = r.Bottom - facts_heading_->get_height() + 1;
  canvas->SetFont(facts_heading_->get_font());
  const TDimCellGlyphs glyphs = cell_glyphs();
  int x = r.Left;
  for (int i = h->first_cell(); x < r.Right && i < n; ++i) {
    TGridFact* fact = GetFactAtNdx(i);
    const int w = h->GetCellSize(i);
    // Edges are inclusive: with x = 100 and w = 80 the cell covers 100 to 179 and the next starts
    // at 180. The sum is made in 64 bits so that it cannot overflow before grid_extent turns it
    // back into a coordinate.
    const TRect cell{x, top, grid_extent(int64_t{x} + w - 1), r.Bottom};
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(facts_heading_->get_bk_color());
    canvas->FillRect(cell);
    DrawDimCell(canvas, cell, fact ? fact->get_display_label() : AnsiString(), dbNone, 0, glyphs);
    x = grid_extent(int64_t{x} + w);
  }
  return true;
}

void TZervaGrid::DrawAxis(const TGridAxis* axis, int first, const TRect& r) {
  const int levels = axis->get_width();
  if (levels <= 0) return;
  TRect d = r;
  // Levels are anchored at the bottom edge, counted inclusively: with Bottom = 100 and 60 pixels
  // of levels, the first level starts at 41. If the levels are taller than the frame, the start
  // lies above its top.
  d.Top = r.Bottom + 1 - axis->LevelsSize(0, levels);
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(bsClear);
  canvas->SetFont(get_element(veDimValue)->get_font());
  DrawAxisLevel(axis, 0, first, d);
}

void TZervaGrid::DrawAxisLevel(const TGridAxis* axis, int level, int cell, const TRect& r) {
  if (!get_view()->get_active()) return;
  const int length = axis->get_length();
  if (cell >= length || axis->view_axis()->get_drill_down_level() < level) return;
  const int p = axis->get_cells_per_section();
  int x = r.Left;
  while (x <= r.Right && cell < length) {
    const int e = axis->GetViewSection(cell).Extent(level).second;
    // Extents count sections while the loop counts cells, so the end is scaled by the cells in a
    // section: an extent ending at 4 with 3 cells per section ends at cell 12.
    const int end = e * p;
    x = DrawAxisSection(axis, level, end, cell, {x, r.Top, r.Right + 1, r.Bottom});
    cell = end;
  }
}

// Draws the boxes of one level from cell up to end, going into deeper levels first, and returns
// the x just after the last box. The caller at the top level continues from there.
int TZervaGrid::DrawAxisSection(const TGridAxis* axis, int depth, int end, int cell, const TRect& r) {
  if (axis->view_axis()->get_drill_down_level() < depth) return r.Left;
  const int s = axis->GetLevelSize(depth);
  const int p = axis->get_cells_per_section();
  int x = r.Left;
  while (x <= r.Right && cell < end) {
    const TViewAxisSection section = axis->GetViewSection(cell);
    const int d = section.get_drill_down_level();
    const auto [f, e] = section.Extent(depth);
    // The extent may reach past the parent's range, so it is cut at end.
    const int b = std::min(end, e * p);
    const int w = axis->GetDistance(cell, b);
    TRect rect{x, r.Top, x + w - 1, r.Bottom};
    bool deeper = depth < d;
    // At the section's own level there is something to draw below only if this extent spans more
    // than one section.
    if (depth == d) {
      const auto own = section.Extent(-2);
      deeper = own.second - own.first > 1;
    }
    if (deeper) {
      TRect sub = rect;
      sub.Top += s;
      // The nested call stops at the visible edge, while the box of this level keeps its full
      // width.
      sub.Right = std::min(sub.Right, r.Right);
      DrawAxisSection(axis, depth + 1, b, cell, sub);
      // With deeper levels below, the box keeps just its own band: Top = 10 and s = 20 give 10 to
      // 29, and the nested boxes start at 30. Without them it runs down to the bottom of the axis.
      rect.Bottom = rect.Top + s - 1;
    }
    DrawSectionLevel(axis, cell, depth, rect);
    cell = b;
    x += w;
  }
  return x;
}

void TZervaGrid::DrawSectionLevel(const TGridAxis* axis, int cell, int depth, TRect r) {
  const TViewAxisSection section = axis->GetViewSection(cell);
  const TDrawBtnType button = axis->GetButtonType(cell, depth);
  unsigned flags = button == dbScrollUp ? kCellNoTop : button == dbScrollLeft ? kCellNoLeft : 0;
  // A section that ends above this depth has no member here, so the box carries the totals text.
  const AnsiString text =
      section.get_drill_down_level() < depth ? GetTotalsString() : section.get_display_text(depth);
  if (axis->axis() == da_vertical) {
    r = transposed(r);
    flags |= FDT_TOP;
  }
  DrawDimCell(Canvas(), r, text, button, flags, cell_glyphs());
}

void TZervaGrid::DrawDataCell(TCanvas* canvas, int col, int row, const TRect& rect, bool) {
  TGridView* view = get_view();
  if (!view->get_active() || view->get_horizontal_axis()->get_length() == 0 ||
      view->get_vertical_axis()->get_length() == 0)
    return;
  // Text and style come from the cached slot; a cell without a slot or a style is left unpainted.
  const TGridCellCache* slot = cache_->find(col, row);
  if (slot == nullptr || slot->style == nullptr) return;
  const TZervaStyle* style = slot->style;
  canvas->SetFont(const_cast<TZervaFontStyle*>(&style->get_font()));
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(style->get_bkcolor().get_value());
  canvas->FillRect(rect);
  canvas->Brush()->SetStyle(bsClear);
  const TRect r{rect.Left + 3, rect.Top + 2, rect.Right - 3, rect.Bottom - 2};
  draw(canvas, slot->text, alignment_flags(style->get_alignment().get_value()) | FDT_ELLIPSIS, r);
}

void TZervaGrid::WMEraseBkgnd(TMessage& m) {
  // A nonzero result tells Windows that the background is erased, so it is set even when there is
  // no context to fill.
  m.Result = 1;
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  if (dc == nullptr) return;
  CalcFrames();
  TRect region;
  // Any clip other than one plain rectangle, a failed call included, widens the fill to the whole
  // client area.
  if (GetClipBox(dc, &region) != SIMPLEREGION) region = ClientRect();
  TCanvas* temp = draw_canvas_.get();
  temp->SetHandle(dc);
  temp->Brush()->SetStyle(bsSolid);
  auto fill = [&](const TRect& r, TColor color) {
    const TRect part = IntersectRect(r, region);
    if (part.IsEmpty()) return;
    temp->Brush()->SetColor(color);
    temp->FillRect(part);
  };
  const TRect client = ClientRect();
  const TRect& f6 = frames_[gfDataArea];
  fill(frames_[gfHorzAxis], Color());
  fill(frames_[gfVertAxis], Color());
  const TColor value_bk = get_element(veDimValue)->get_bk_color();
  fill(frames_[gfVertCells], value_bk);
  fill(frames_[gfHorzCells], value_bk);
  fill(frames_[gfHeader], header_->get_bk_color());
  fill(frames_[gfTitle], title_->get_bk_color());
  fill(frames_[gfOutsideBar], outside_bar_bk_color_);
  // This and the next fills with the grid's colour cover the gaps between frames, among them the
  // square between the scroll bars.
  fill({client.Left, frames_[gfOutsideBar].Bottom, f6.Left, f6.Top}, Color());
  const TRect& f2 = frames_[gfVertAxis];
  fill({f2.Left, f6.Bottom, f6.Left, f2.Bottom + vbar_width_}, Color());
  fill({f6.Right, frames_[gfHorzAxis].Top, client.Right, f6.Top}, Color());
  fill(Bounds(f6.Right, f6.Bottom, hbar_height_, vbar_width_), Color());
  fill(frames_[gfFooter], footer_->get_bk_color());
  // With the data area hidden nothing else covers its place, so it is filled here, one pixel
  // beyond each side. It comes last to lie over the neighbouring fills.
  if (!data_area_->Visible()) fill({f6.Left - 1, f6.Top - 1, f6.Right + 1, f6.Bottom + 1}, get_unused_data_area_color());
  temp->SetHandle(nullptr);
}
