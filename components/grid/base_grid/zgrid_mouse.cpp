// TZCustomGrid: the mouse (selecting, sizing and moving columns and rows),
// the selection timer and cancel mode.
#include <algorithm>

#include "components/grid/base_grid/zcustom_grid.h"
#include "components/grid/base_grid/zinplace_edit.h"
#include "platform/controls/form.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

namespace {

// Each tick moves a selection by at most one cell per axis, so this also sets the scrolling speed.
constexpr UINT kSelectionInterval = 60;  // ms

}  // namespace

// The caller must have filled info with CalcDrawInfo. When no boundary is near, state is gsNormal,
// index is -1, and sizing_pos and sizing_ofs are left unset.
void TZCustomGrid::CalcSizingState(int x, int y, TZGridState& state, int& index, int& sizing_pos,
                                   int& sizing_ofs, TZGridDrawInfo& info) {
  state = gsNormal;
  index = -1;
  TZGridOptions options = options_;
  if (ComponentState().Contains(csDesigning)) options = options + design_options_boost_;
  if (!options.Contains(goColSizing) && !options.Contains(goRowSizing)) return;

  auto axis_state = [&](const TZGridAxisDrawInfo& axis, int pos, TZGridState new_state) {
    // The hot zone: `back` pixels before a boundary, `range` wide.
    int range = axis.EffectiveLineWidth, back = 0;
    if (range < 7) {
      range = 7;
      // Centres the zone on the line. For a line of 1 pixel, back is (7 - 1) / 2 = 3, and the zone
      // runs from 3 pixels before the boundary to 4 after it.
      back = (range - axis.EffectiveLineWidth) / 2;
    }
    long long line = axis.FixedBoundary;
    for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
      line += (this->*axis.GetExtent)(i);
      if (line > axis.GridBoundary) break;
      // Where zones of narrow neighbours overlap, the first cell wins.
      if (pos >= line - back && pos <= line - back + range) {
        state = new_state;
        sizing_pos = static_cast<int>(line);
        // The distance from the mouse to the boundary keeps the line from jumping on the first
        // move. Pressing at 127 near a boundary at 129 gives 2, so a move to 140 puts the line at
        // 142.
        sizing_ofs = static_cast<int>(line - pos);
        index = i;
        return;
      }
      line += axis.EffectiveLineWidth;
    }
    // The edge of a cell cut by the client area's edge.
    if (axis.GridBoundary == axis.GridExtent && pos >= axis.GridExtent - back &&
        pos <= axis.GridExtent && axis.LastFullVisibleCell + 1 < axis.GridCellCount) {
      state = new_state;
      sizing_pos = axis.GridExtent;
      sizing_ofs = axis.GridExtent - pos;
      index = axis.LastFullVisibleCell + 1;
    }
  };
  info.Horz.GridExtent = ClientWidth();
  info.Vert.GridExtent = ClientHeight();
  // Columns are sized only from the fixed rows and rows only from the fixed columns, so an axis
  // cannot be sized with the mouse when the other has no fixed cells.
  if (x > info.Horz.FixedBoundary && options.Contains(goColSizing)) {
    if (y >= info.Vert.FixedBoundary) return;
    axis_state(info.Horz, x, gsColSizing);
  } else if (y > info.Vert.FixedBoundary && options.Contains(goRowSizing)) {
    if (x >= info.Horz.FixedBoundary) return;
    axis_state(info.Vert, y, gsRowSizing);
  }
}

void TZCustomGrid::draw_sizing_line(const TZGridDrawInfo& info) {
  TCanvas* canvas = Canvas();
  TPen saved;
  saved.Assign(canvas->Pen());
  canvas->Pen()->SetStyle(psDot);
  // In XOR mode a second identical call erases the line. Every drawing must therefore be matched
  // by another with the same sizing_pos_ and grid_state_.
  canvas->Pen()->SetMode(pmXor);
  canvas->Pen()->SetColor(clWhite);
  canvas->Pen()->SetWidth(1);
  if (grid_state_ == gsRowSizing) {
    canvas->MoveTo(0, sizing_pos_);
    canvas->LineTo(info.Horz.GridBoundary, sizing_pos_);
  } else {
    canvas->MoveTo(sizing_pos_, 0);
    canvas->LineTo(sizing_pos_, info.Vert.GridBoundary);
  }
  canvas->SetPen(&saved);
}

void TZCustomGrid::draw_move_line() {
  TCanvas* canvas = Canvas();
  TPen saved;
  saved.Assign(canvas->Pen());
  canvas->Pen()->SetStyle(psDot);
  canvas->Pen()->SetMode(pmXor);
  canvas->Pen()->SetColor(clWhite);
  canvas->Pen()->SetWidth(5);
  if (grid_state_ == gsRowMoving) {
    TRect r = CellRect(0, move_pos_);
    // The line stands where the moved cell will land: after the target when moving forward, before
    // it when moving back. Moving row 2 to 4 marks the bottom of row 4, and moving it to 1 marks
    // the top of row 1.
    int pos = move_pos_ > move_index_ ? r.Bottom : r.Top;
    canvas->MoveTo(0, pos);
    canvas->LineTo(ClientWidth(), pos);
  } else {
    TRect r = CellRect(move_pos_, 0);
    int pos = move_pos_ > move_index_ ? r.Right : r.Left;
    canvas->MoveTo(pos, 0);
    canvas->LineTo(pos, ClientHeight());
  }
  canvas->SetPen(&saved);
}

void TZCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Stores the edited text in its cell before the press can move the current cell.
  HideEdit();
  if (!ComponentState().Contains(csDesigning) && (CanFocus() || GetParentForm(this) == nullptr)) {
    if (CanFocus()) SetFocus();
    // Focus may not have come to the grid, for instance when another control keeps it. The press
    // is then dropped and the capture released, so no drag begins.
    if (!IsActiveControl()) {
      SetMouseCapture(false);
      return;
    }
  }
  if (button == mbLeft && shift.Contains(ssDouble)) {
    DblClick();
  } else if (button == mbLeft) {
    TZGridDrawInfo info;
    CalcDrawInfo(info);
    // Writes straight into the members, so a hit on a boundary starts the sizing that MouseMove
    // and MouseUp carry on.
    CalcSizingState(x, y, grid_state_, sizing_index_, sizing_pos_, sizing_ofs_, info);
    if (grid_state_ != gsNormal) {
      draw_sizing_line(info);
      return;
    }
    TZGridCoord hit = CalcCoordFromPoint(x, y, info);
    if (hit.X >= fixed_cols_ && hit.Y >= fixed_rows_) {
      if (options_.Contains(goEditing)) {
        // With editing on, a press never starts a range selection: it opens the editor on the
        // current cell or moves the current cell first.
        if (hit == current_) {
          ShowEditor();
        } else {
          MoveCurrent(hit.X, hit.Y, true, true);
          UpdateEdit();
        }
        Click();
      } else {
        grid_state_ = gsSelecting;
        // The timer keeps the selection scrolling while the mouse is held still past an edge.
        SetTimer(Handle(), kSelectionTimer, kSelectionInterval, nullptr);
        if (shift.Contains(ssShift))
          MoveAnchor(hit);
        else
          MoveCurrent(hit.X, hit.Y, true, true);
      }
    } else if (options_.Contains(goRowMoving) && hit.X >= 0 && hit.X < fixed_cols_ &&
               hit.Y >= fixed_rows_) {
      // Both are set before the call because BeginRowDrag takes them by reference and may change
      // either one, or refuse the drag.
      move_index_ = hit.Y;
      move_pos_ = move_index_;
      if (BeginRowDrag(move_index_, move_pos_, Point(x, y))) {
        grid_state_ = gsRowMoving;
        // Pending painting has to finish before the XOR line is drawn. A later paint would wipe
        // the line, and the next call, meant to erase it, would draw it instead.
        Update();
        draw_move_line();
        SetTimer(Handle(), kSelectionTimer, kSelectionInterval, nullptr);
      }
    } else if (options_.Contains(goColMoving) && hit.Y >= 0 && hit.Y < fixed_rows_ &&
               hit.X >= fixed_cols_) {
      move_index_ = hit.X;
      move_pos_ = move_index_;
      if (BeginColumnDrag(move_index_, move_pos_, Point(x, y))) {
        grid_state_ = gsColMoving;
        Update();
        draw_move_line();
        SetTimer(Handle(), kSelectionTimer, kSelectionInterval, nullptr);
      }
    }
  }
  // Code told of the press may free the grid.
  const TGoingFlag self(this);
  try {
    inherited::MouseDown(button, shift, x, y);
  } catch (...) {
    // Once the grid is being destroyed its members must not be touched, so the state is reset only
    // while it still exists.
    if (!self.going()) grid_state_ = gsNormal;
    throw;
  }
}

void TZCustomGrid::move_and_scroll(int mouse, int cell_hit, TZGridDrawInfo& info,
                                   TZGridAxisDrawInfo& axis, int scroll_bar, TPoint mouse_pt) {
  // Nothing would change: the target is the same cell, or it is already at the end of the axis the
  // mouse has passed. Leaving here also avoids flicker on timer ticks.
  if (cell_hit == move_pos_ || (move_pos_ == axis.FixedCellCount && mouse < axis.FixedBoundary) ||
      (move_pos_ == axis.GridCellCount - 1 && mouse > axis.GridBoundary))
    return;
  // Erased before any scrolling, which would shift the drawn pixels away from the place where the
  // next XOR expects them.
  draw_move_line();
  if (mouse < axis.FixedBoundary) {
    if (move_pos_ > axis.FixedCellCount) {
      ModifyScrollBar(scroll_bar, SB_LINEUP, 0);
      Update();
      // axis is a part of info, so this also refreshes the first and last visible cells read
      // below.
      CalcDrawInfo(info);
    }
    cell_hit = axis.FirstGridCell;
  } else if (mouse >= axis.FullVisBoundary) {
    // Past the far edge the target first goes to the last full cell, and only a further call from
    // there scrolls.
    if (move_pos_ == axis.LastFullVisibleCell && move_pos_ < axis.GridCellCount - 1) {
      ModifyScrollBar(scroll_bar, SB_LINEDOWN, 0);
      Update();
      CalcDrawInfo(info);
    }
    cell_hit = axis.LastFullVisibleCell;
  } else if (cell_hit < 0) {
    // No cell lies under the mouse, so the target stays where it is.
    cell_hit = move_pos_;
  }
  // The check may alter cell_hit through the reference; when it refuses, the old target stays and
  // its line is drawn again.
  if ((grid_state_ == gsColMoving && CheckColumnDrag(move_index_, cell_hit, mouse_pt)) ||
      (grid_state_ == gsRowMoving && CheckRowDrag(move_index_, cell_hit, mouse_pt)))
    move_pos_ = cell_hit;
  draw_move_line();
}

void TZCustomGrid::MouseMove(TShiftState shift, int x, int y) {
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  switch (grid_state_) {
    case gsSelecting: {
      TZGridCoord hit = CalcCoordFromPoint(x, y, info);
      // Limited to scrolling cells that are at least partly on screen; on_timer extends the
      // selection past the edges. A hit on the same anchor is skipped, as it would change nothing.
      if (hit.X >= fixed_cols_ && hit.Y >= fixed_rows_ &&
          hit.X <= info.Horz.LastFullVisibleCell + 1 &&
          hit.Y <= info.Vert.LastFullVisibleCell + 1 && hit != anchor_)
        MoveAnchor(hit);
      break;
    }
    case gsColMoving:
      move_and_scroll(x, CalcCoordFromPoint(x, y, info).X, info, info.Horz, SB_HORZ, Point(x, y));
      break;
    case gsRowMoving:
      move_and_scroll(y, CalcCoordFromPoint(x, y, info).Y, info, info.Vert, SB_VERT, Point(x, y));
      break;
    case gsRowSizing:
    case gsColSizing:
      draw_sizing_line(info);  // XOR: erases the old line
      sizing_pos_ = (grid_state_ == gsRowSizing ? y : x) + sizing_ofs_;
      draw_sizing_line(info);
      break;
    default:
      break;
  }
  inherited::MouseMove(shift, x, y);
}

void TZCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Code told of the release (a click) may free the grid.
  struct TNormalAtEnd {
    // The reset runs on every way out, exceptions included, but not before the end, because the
    // cases below still read grid_state_. The reference is left alone once the grid is going.
    TZGridState& state;
    TGoingFlag grid;
    ~TNormalAtEnd() {
      if (!grid.going()) state = gsNormal;
    }
  } normal_at_end{grid_state_, TGoingFlag(this)};
  switch (grid_state_) {
    case gsSelecting:
      // Takes the release point into the selection before the timer stops.
      MouseMove(shift, x, y);
      KillTimer(Handle(), kSelectionTimer);
      UpdateEdit();
      Click();
      break;
    case gsRowSizing:
    case gsColSizing: {
      TZGridDrawInfo info;
      CalcDrawInfo(info);
      // Erases the line while sizing_pos_ still has the value it was drawn with.
      draw_sizing_line(info);
      const TZGridAxisDrawInfo& axis = grid_state_ == gsColSizing ? info.Horz : info.Vert;
      // The new size is the distance from the start of the cell to the line. With a fixed boundary
      // of 65, first cell 1 of width 64, a line of 1 and cell 2 being sized, the start is 130, and
      // a line dropped at 210 gives 80.
      long long start = axis.FixedBoundary;
      for (int i = axis.FirstGridCell; i < sizing_index_; ++i)
        start += (this->*axis.GetExtent)(i) + axis.EffectiveLineWidth;
      long long new_size = sizing_pos_ - start;
      // A size of 1 or less is ignored, so dragging cannot hide a column or row.
      if (new_size > 1) {
        if (grid_state_ == gsColSizing)
          SetColWidths(sizing_index_, static_cast<int>(new_size));
        else
          SetRowHeights(sizing_index_, static_cast<int>(new_size));
      }
      break;
    }
    case gsColMoving:
    case gsRowMoving:
      // The line must go before the move, since its place is computed from the present cell sizes.
      draw_move_line();
      KillTimer(Handle(), kSelectionTimer);
      if (grid_state_ == gsColMoving) {
        // The call may still change both indexes or refuse the drop; equal indexes mean there is
        // nothing to move.
        if (EndColumnDrag(move_index_, move_pos_, Point(x, y)) && move_index_ != move_pos_)
          MoveColumn(move_index_, move_pos_);
      } else if (EndRowDrag(move_index_, move_pos_, Point(x, y)) && move_index_ != move_pos_) {
        MoveRow(move_index_, move_pos_);
      }
      UpdateEdit();
      break;
    default:
      break;
  }
  inherited::MouseUp(button, shift, x, y);
}

// ---- selection timer and cancel mode

void TZCustomGrid::on_timer() {
  if (grid_state_ != gsSelecting && grid_state_ != gsRowMoving && grid_state_ != gsColMoving)
    return;
  TPoint p;
  // The position is read from the system because a mouse held still sends no move messages.
  GetCursorPos(&p);
  p = ScreenToClient(p);
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  TZGridCoord hit = CalcCoordFromPoint(p.x, p.y, info);
  if (grid_state_ == gsColMoving) {
    move_and_scroll(p.x, hit.X, info, info.Horz, SB_HORZ, p);
  } else if (grid_state_ == gsRowMoving) {
    move_and_scroll(p.y, hit.Y, info, info.Vert, SB_VERT, p);
  } else {
    TZGridScrollDirections directions;
    if (p.x < info.Horz.FixedBoundary)
      directions << sdLeft;
    else if (p.x > info.Horz.FullVisBoundary)
      directions << sdRight;
    if (p.y < info.Vert.FixedBoundary)
      directions << sdUp;
    else if (p.y > info.Vert.FullVisBoundary)
      directions << sdDown;
    if (!directions.Empty()) TimedScroll(directions);
  }
}

void TZCustomGrid::TimedScroll(TZGridScrollDirections directions) {
  // Both axes change in one copy, so a diagonal scroll costs a single MoveAnchor: (4, 7) with
  // right and down becomes (5, 8). The anchor stays between the first scrolling cell and the last
  // one.
  TZGridCoord anchor = anchor_;
  if (directions.Contains(sdLeft) && anchor_.X > fixed_cols_) --anchor.X;
  if (directions.Contains(sdRight) && anchor_.X < col_count_ - 1) ++anchor.X;
  if (directions.Contains(sdUp) && anchor_.Y > fixed_rows_) --anchor.Y;
  if (directions.Contains(sdDown) && anchor_.Y < row_count_ - 1) ++anchor.Y;
  if (anchor != anchor_) MoveAnchor(anchor);
}

// Ends a drag without its result: the line is erased and the timer stopped, but no size is stored
// and nothing is moved.
void TZCustomGrid::cancel_mode() {
  switch (grid_state_) {
    case gsSelecting:
      KillTimer(Handle(), kSelectionTimer);
      break;
    case gsRowSizing:
    case gsColSizing: {
      TZGridDrawInfo info;
      CalcDrawInfo(info);
      draw_sizing_line(info);
      break;
    }
    case gsColMoving:
    case gsRowMoving:
      draw_move_line();
      KillTimer(Handle(), kSelectionTimer);
      break;
    default:
      break;
  }
  // Comes last because the drawing calls above choose the line's direction from grid_state_.
  grid_state_ = gsNormal;
}
