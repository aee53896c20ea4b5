// TZInplaceEdit: the borderless edit that the base data grid
// (zcustom_grid.h) lays over its current cell while editing.
//
// The grid makes it (CreateEditor), owns it as a component and parents it;
// the editor keeps a plain pointer back to its grid. It takes its text,
// mask and length limit from the grid's hooks, sends its text back as the
// user changes it, and shares keys with the grid: navigation keys go to the
// grid, typing is refused where the grid does not allow modifying.
#pragma once

#include "platform/controls/edit.h"

class TZCustomGrid;

class TZInplaceEdit : public TCustomMaskEdit {
  ZERVA_CLASS(TZInplaceEdit, TCustomMaskEdit)

  explicit TZInplaceEdit(TComponent* owner);

  TZCustomGrid* Grid() const { return grid_; }
  void SetGrid(TZCustomGrid* grid) { grid_ = grid; }

  // Loads the grid's current cell: mask, text and length limit.
  virtual void UpdateContents();
  // Moves over rect and shows (an empty rect hides); Move redraws,
  // UpdateLoc only where needed.
  void Move(const TRect& rect) { InternalMove(rect, true); }
  void UpdateLoc(const TRect& rect) { InternalMove(rect, false); }
  void Hide();
  // The editor's rectangle, in the grid's coordinates, is rect.
  bool PosEqual(const TRect& rect) const { return BoundsRect() == rect; }
  void SetFocus() override;
  // Caret to the end of the text, nothing selected.
  void Deselect();
  // The length limit the grid gave: 0 none, -1 read-only.
  int EditLimit() const { return edit_limit_; }
  // True while UpdateContents sets the text (no change is sent back then).
  bool Loading() const { return loading_; }
  void SetClickTime(DWORD time) { click_time_ = time; }

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState shift, int wheel_delta, TPoint mouse_pos) override;
  bool EditCanModify();
  void BoundsChanged();
  void InternalMove(const TRect& rect, bool redraw);

 private:
  void send_to_grid(uint16_t& key, TShiftState shift);
  void repaint_with_grid();

  TZCustomGrid* grid_ = nullptr;
  DWORD click_time_ = 0;
  int edit_limit_ = 0;
  bool loading_ = false;
};
