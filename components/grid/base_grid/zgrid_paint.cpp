// TZCustomGrid: painting. Lines and cells are drawn for the cells on screen
// only; each cell's content comes from the descendant's DrawCell.
#include <vector>

#include "components/grid/base_grid/grid_axis_metrics.h"
#include "components/grid/base_grid/zcustom_grid.h"
#include "platform/graphics/gdi.h"

void TZCustomGrid::Paint() {
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  // Lines go first; draw_cells later fills only the cell rectangles and leaves the gaps between
  // them to these lines.
  if (info.Horz.EffectiveLineWidth > 0 || info.Vert.EffectiveLineWidth > 0) draw_lines(info);

  TZGridDrawState fixed{gdFixed};
  // A scrolled single column starts left of its normal place: with a boundary of 0 and an offset
  // of 30, at x = -30.
  int data_x = info.Horz.FixedBoundary - col_offset_;
  // Four areas follow: the corner, the fixed rows, the fixed columns and the data. Fixed rows
  // start at top_left_.X and fixed columns at top_left_.Y, so headings scroll along with their
  // data.
  draw_cells(0, 0, 0, 0, info.Horz.FixedBoundary, info.Vert.FixedBoundary, fixed_color_, fixed,
             info);
  draw_cells(top_left_.X, 0, data_x, 0, info.Horz.GridBoundary, info.Vert.FixedBoundary,
             fixed_color_, fixed, info);
  draw_cells(0, top_left_.Y, 0, info.Vert.FixedBoundary, info.Horz.FixedBoundary,
             info.Vert.GridBoundary, fixed_color_, fixed, info);
  draw_cells(top_left_.X, top_left_.Y, data_x, info.Vert.FixedBoundary, info.Horz.GridBoundary,
             info.Vert.GridBoundary, Color(), {}, info);

  TCanvas* canvas = Canvas();
  // In row select mode one focus rectangle surrounds the whole selection, and draw_cells leaves
  // out its own. It comes after the cells so that their fills do not cover it.
  if (!ComponentState().Contains(csDesigning) && options_.Contains(goRowSelect) &&
      default_drawing_ && Focused()) {
    TRect focus = GridRectToScreenRect(Selection(), false);
    canvas->DrawFocusRect(focus);
  }

  // The area beyond the last column and below the last row.
  canvas->Brush()->SetColor(Color());
  // This strip ends at the last row shown and the next spans the full width, so the bottom right
  // corner is filled once.
  if (info.Horz.GridBoundary < info.Horz.GridExtent)
    canvas->FillRect(Rect(info.Horz.GridBoundary, 0, info.Horz.GridExtent, info.Vert.GridBoundary));
  if (info.Vert.GridBoundary < info.Vert.GridExtent)
    canvas->FillRect(Rect(0, info.Vert.GridBoundary, info.Horz.GridExtent, info.Vert.GridExtent));
}

// Walks the same four areas as Paint, from the same origins; if the two differed, the lines would
// drift away from the cell edges.
void TZCustomGrid::draw_lines(TZGridDrawInfo& info) {
  std::vector<TPoint> points;
  std::vector<DWORD> counts;
  HDC dc = Canvas()->Handle();

  // Vertical lines after each visible column of the area, then horizontal
  // lines after each visible row, as one poly-polyline per direction.
  auto draw = [&](bool horz_lines, bool vert_lines, int col, int row, const TRect& area,
                  TColor color, TColor fill_color) {
    auto stroke = [&](bool vertical, const TZGridAxisDrawInfo& axis, int first, int from, int to,
                      int across_lo, int across_hi, TColor line_color) {
      if (axis.EffectiveLineWidth == 0) return;
      points.clear();
      counts.clear();
      // A wide pen is centred on its coordinate, so the line is placed half its width into the
      // gap. After a 60-pixel cell with lines of 3, it is drawn at 61 and covers 60 to 62.
      int half = axis.EffectiveLineWidth / 2;
      // Kept in 64 bits so that adding a very large extent does not overflow.
      long long pos = from;
      for (int i = first; i < axis.GridCellCount && pos < to; ++i) {
        pos += (this->*axis.GetExtent)(i);
        const int at = grid_extent(pos + half);
        if (vertical) {
          points.push_back({at, across_lo});
          points.push_back({at, across_hi});
        } else {
          points.push_back({across_lo, at});
          points.push_back({across_hi, at});
        }
        counts.push_back(2);
        pos += axis.EffectiveLineWidth;
      }
      if (counts.empty()) return;
      HPEN pen;
      // Wider lines use a geometric pen with flat caps, so that their ends do not stick out of the
      // area.
      if (axis.EffectiveLineWidth > 1) {
        LOGBRUSH brush{BS_SOLID, ColorToRGB(line_color), 0};
        pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                           static_cast<DWORD>(axis.EffectiveLineWidth), &brush, 0, nullptr);
      } else {
        pen = CreatePen(PS_SOLID, 1, ColorToRGB(line_color));
      }
      HGDIOBJ old = SelectObject(dc, pen);
      PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
      // The old pen goes back first, because a pen must not be deleted while it is selected into a
      // device context.
      SelectObject(dc, old);
      DeleteObject(pen);
    };
    // Lines that are switched off are still stroked, in the fill colour, because nothing else
    // paints the gaps between cells.
    stroke(true, info.Horz, col, area.Left, area.Right, area.Top, area.Bottom,
           vert_lines ? color : fill_color);
    stroke(false, info.Vert, row, area.Top, area.Bottom, area.Left, area.Right,
           horz_lines ? color : fill_color);
  };

  bool fixed_horz = options_.Contains(goFixedHorzLine),
       fixed_vert = options_.Contains(goFixedVertLine);
  // Silver lines would vanish on a silver grid, so gray is used there. Comparing RGB values also
  // catches system colours that resolve to silver.
  TColor line_color = ColorToRGB(Color()) == ColorToRGB(clSilver) ? clGray : clSilver;
  int fx = info.Horz.FixedBoundary, fy = info.Vert.FixedBoundary;
  int gx = info.Horz.GridBoundary, gy = info.Vert.GridBoundary;
  draw(fixed_horz, fixed_vert, 0, 0, Rect(0, 0, fx, fy), clBlack, fixed_color_);
  draw(fixed_horz, fixed_vert, top_left_.X, 0, Rect(fx - col_offset_, 0, gx, fy), clBlack,
       fixed_color_);
  draw(fixed_horz, fixed_vert, 0, top_left_.Y, Rect(0, fy, fx, gy), clBlack, fixed_color_);
  draw(options_.Contains(goHorzLine), options_.Contains(goVertLine), top_left_.X, top_left_.Y,
       Rect(fx - col_offset_, fy, gx, gy), line_color, Color());
}

// Walks rows and columns from the given first cell, with coordinates that skip the line after each
// cell. The colour and the initial draw state come from Paint and tell fixed areas from data.
void TZCustomGrid::draw_cells(int acol, int arow, int start_x, int start_y, int stop_x, int stop_y,
                              TColor color, TZGridDrawState include, TZGridDrawInfo& info) {
  TCanvas* canvas = Canvas();
  TRect clip = canvas->ClipRect();
  TZGridRect sel = Selection();
  bool active = IsActiveControl();
  bool designing = ComponentState().Contains(csDesigning);
  // While the editor is open, the focused cell is not drawn at all, since the editor stands in its
  // place.
  bool edit_focused = options_.Contains(goEditing) && editor_mode_ && !designing;
  // Without either option the focused cell keeps the plain background even though it is part of
  // the selection.
  bool fill_focused_selected =
      options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect);
  bool focus_rect = default_drawing_ && !designing && !options_.Contains(goRowSelect) &&
                    !(options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor));
  // Two halves of a raised border for fixed cells, each limited to the sides whose fixed lines are
  // switched on.
  UINT edge1 = 0, edge2 = 0;
  if (options_.Contains(goFixedVertLine)) {
    edge1 |= BF_RIGHT;
    edge2 |= BF_LEFT;
  }
  if (options_.Contains(goFixedHorzLine)) {
    edge1 |= BF_BOTTOM;
    edge2 |= BF_TOP;
  }

  int row = arow;
  TRect where;
  where.Top = start_y;
  while (where.Top < stop_y && row < row_count_) {
    where.Bottom = where.Top + GetRowHeights(row);
    int col = acol;
    where.Left = start_x;
    // A row outside the clip area, or of zero height, skips its columns, but its height still
    // counts towards the next row's position.
    bool row_visible =
        where.Bottom > clip.Top && where.Top < clip.Bottom && where.Bottom > where.Top;
    while (row_visible && where.Left < stop_x && col < col_count_) {
      where.Right = where.Left + GetColWidths(col);
      if (where.Right > where.Left && !IntersectRect(where, clip).IsEmpty()) {
        TZGridDrawState state = include;
        // The current cell is marked as focused only while the grid is the active control.
        if (active && row == current_.Y && col == current_.X) state << gdFocused;
        if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom)
          state << gdSelected;
        if (!state.Contains(gdFocused) || !edit_focused) {
          if (default_drawing_ || designing) {
            // Set again for each cell, because a highlighted cell before it has changed the font
            // colour.
            canvas->SetFont(Font());
            if (state.Contains(gdSelected) &&
                (!state.Contains(gdFocused) || fill_focused_selected)) {
              canvas->Brush()->SetColor(clHighlight);
              canvas->Font()->SetColor(clHighlightText);
            } else {
              canvas->Brush()->SetColor(color);
            }
            canvas->FillRect(where);
          }
          DrawCell(col, row, where, state);
          if (default_drawing_ && state.Contains(gdFixed) && Ctl3D() && (edge1 | edge2) != 0) {
            TRect edge = where;
            // With only one kind of fixed line on, the edge is stretched across the gap so that it
            // meets the next cell: a cell from 0 to 60 with a 1-pixel line gets an edge up to 61.
            if ((edge1 & BF_RIGHT) == 0)
              edge.Right += info.Horz.EffectiveLineWidth;
            else if ((edge1 & BF_BOTTOM) == 0)
              edge.Bottom += info.Vert.EffectiveLineWidth;
            DrawEdge(canvas->Handle(), &edge, BDR_RAISEDINNER, edge1);
            DrawEdge(canvas->Handle(), &edge, BDR_RAISEDINNER, edge2);
          }
          // Drawn after DrawCell so that the cell's content does not cover it.
          if (focus_rect && state.Contains(gdFocused)) canvas->DrawFocusRect(where);
        }
      }
      where.Left = where.Right + info.Horz.EffectiveLineWidth;
      ++col;
    }
    where.Top = where.Bottom + info.Vert.EffectiveLineWidth;
    ++row;
  }
}
