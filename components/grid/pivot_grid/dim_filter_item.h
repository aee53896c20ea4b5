// The title items of the pivot grid: a TDimFilterItem per view dimension
// (caption, open-filter button, sort-order button and, on the first
// dimension of a geometric axis, a root-axis button; it fills its drop-down
// list from the slice filter and applies the checks on OK) and one
// TFactsListControl (lists the view's facts, toggles their visibility and
// reorders them).
//
// Each item is a filter bar (filter_bar.h) owned by the grid and painted on
// it; a TDimFilterItem is kept by its TGridDim, the facts list by the grid.
// An item owns its buttons, its value index and its search options. Mouse
// input is offered to the grid first, so that presses, sizing and drags
// work over titles as over the grid. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "components/grid/filter/filter_bar.h"
#include "components/grid/filter/filter_buttons.h"
#include "components/views/view_facts.h"
#include "platform/classes/held.h"

class TZervaGrid;
class TGridDim;
class TSliceDim;
class TDropDownFilterList;
struct TSearchDimOptions;

// The message an item sends its parent to learn where it may be seen:
// LParam points to a rectangle the parent replaces by that part of itself,
// in screen coordinates, answering non-zero.
inline constexpr UINT OCM_GETCLIENTRECT = 2259;

// The part of control's client area (grown by 1 to the right and bottom)
// that its parent allows it to show (OCM_GETCLIENTRECT); false when the
// parent does not answer.
bool allowed_client_rect(TControl* control, TRect& allowed, TRect& client);
// Keeps painting of control on dc inside that part.
void clip_to_parent(TControl* control, HDC dc);

class TFilterControl : public TFilterBar {
  ZERVA_CLASS(TFilterControl, TFilterBar)
  // The grid is the owner and the parent.
  explicit TFilterControl(TZervaGrid* grid);

  TZervaGrid* grid() const { return grid_; }

  TOpenFilterButton* create_open_filter_button() override;
  bool BeforeOpenFilter() override;
  void FilterClosed(TDropDownFilterList* list) override;
  // A title's code rests on its grid, with what the grid rests on.
  void RestsOn(TRestsOn& rests) const override;
  // Whether painting is clipped to the part of the grid the item may show.
  virtual bool NeedsClipping() const { return false; }
  // A press takes the focus for the grid; at design time the item takes
  // the mouse and drag messages go straight to it.
  void WndProc(TMessage& Message) override;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Click() override;
  void DblClick() override;
  // The grid's OnContextPopup first (in grid coordinates); the item's menu
  // only when it pops up by itself.
  void DoContextPopup(TPoint mouse_pos, bool& handled) override;
  // The grid as parent, only when it is the parent too.
  TZervaGrid* parent_grid() const;

 private:
  TZervaGrid* grid_;
};

class TDimFilterItem : public TFilterControl {
  ZERVA_CLASS(TDimFilterItem, TFilterControl)
  // The grid is that of the dimension's view; EOLAPFieldError 40 when the
  // dimension has no view.
  explicit TDimFilterItem(TGridDim* dim);
  ~TDimFilterItem() override;
  void BeforeDestruction() override;

  TGridDim* dim() const { return dim_; }
  // Buttons wanted: bit 0 root, bit 1 order.
  uint8_t buttons_wanted() const { return buttons_wanted_; }
  // Make or free the button as wanted; the button or null.
  TSpeedButton* order_button();
  TSpeedButton* root_button();
  // Each while it is made (null before the calls above make it).
  TSpeedButton* order_button_if_made() const { return order_button_; }
  TSpeedButton* root_button_if_made() const { return root_button_; }
  const std::vector<int>& value_index() const { return value_index_; }
  // The width the user gave a vertical title by dragging its edge (0 or
  // less: none, the level takes its natural width).
  int user_width() const { return user_width_; }
  void set_user_width(int value) { user_width_ = value; }
  // The value search choices of the dimension, made on first use.
  TSearchDimOptions& search_options();

  void UpdateProperties() override;
  void remove_notification(TComponent* c) override;
  void update_size() override;
  void set_parent(TWinControl* p) override;
  TDropDownFilterList* create_filter_list() override;
  void get_current_props(TColor& color, TFont* font) const override;
  void get_filter_props(TColor& color, TFont* font) const override;
  bool get_active() const override;
  bool get_allow_filter() const override;
  AnsiString get_text() const override;
  bool get_filtered() const override;
  void get_text_rect(TRect& r) override;
  int get_title_width(bool with_text) override;
  bool BeforeOpenFilter() override;
  // Lists the dimension's values from the slice filter (pending changes
  // cancelled first); empty on an inactive slice. "Field has no parent."
  // without a slice dimension.
  void FillFilter(TDropDownFilterList* list) override;
  // On OK writes the checks into the slice filter and applies it; an error
  // leaves the changes pending, unapplied.
  void CloseFilter(TDropDownFilterList* list, int result) override;
  bool NeedsClipping() const override;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Click() override;
  void DblClick() override;
  void DoStartDrag(TDragObject*& drag_object) override;
  void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TObject* source, int x, int y) override;
  void DoEndDrag(TObject* target, int x, int y) override;

 private:
  TSliceDim* slice_dim() const;
  // "Field has no parent." without one.
  TSliceDim* safe_slice_dim() const;

  TGridDim* dim_;
  // The slice dimension the list was last filled from.
  THeld<TSliceDim> listed_dim_;
  TSpeedButton* order_button_ = nullptr;  // owned, freed with the item
  TSpeedButton* root_button_ = nullptr;   // owned, freed with the item
  std::vector<int> value_index_;
  uint8_t buttons_wanted_ = 0;
  int user_width_ = 0;
  std::shared_ptr<TSearchDimOptions> search_options_;
};

class TFactsListControl : public TFilterControl {
  ZERVA_CLASS(TFactsListControl, TFilterControl)
  explicit TFactsListControl(TZervaGrid* grid);

  // Facts the list would show (bound ones with ListInactiveFacts, else the
  // active ones).
  int listed_count() const;
  // Held: a fact that went while the list was open reads as null.
  const std::vector<THeld<TViewFact>>& listed_facts() const { return listed_facts_; }

  void get_current_props(TColor& color, TFont* font) const override;
  void get_filter_props(TColor& color, TFont* font) const override;
  bool get_allow_filter() const override;
  AnsiString get_text() const override;
  bool get_show_bitmap() const override;
  bool get_allow_ch_order() const override { return true; }
  bool get_filtered() const override;
  bool BeforeOpenFilter() override;
  void FillFilter(TDropDownFilterList* list) override;
  // On OK: shows the checked facts (activating the cube fact of an active
  // view first), hides the others and, when moved, reorders them; inside one
  // bracket of the view's facts.
  void CloseFilter(TDropDownFilterList* list, int result) override;
  void MoveItem(TDropDownFilterList* list, int from, int to) override;

 private:
  std::vector<THeld<TViewFact>> listed_facts_;
  bool order_changed_ = false;
};

// The open-filter button of the title items: painted and hovered only in
// the part of the grid its item may show; a press reaches the item first
// (unless it opens the item's list while that list is open).
class TDimOpenFilterButton : public TOpenFilterButton {
  ZERVA_CLASS(TDimOpenFilterButton, TOpenFilterButton)
  explicit TDimOpenFilterButton(TFilterBar* owner) : TOpenFilterButton(owner) {}
  void WndProc(TMessage& Message) override;
};

// Base of the order and root buttons: a Symbol glyph sized to the button.
class TDimFilterBarButton : public TDimOpenFilterButton {
  ZERVA_CLASS(TDimFilterBarButton, TDimOpenFilterButton)
  explicit TDimFilterBarButton(TDimFilterItem* owner);
  TDimFilterItem* item() const;
  void SetBounds(int left, int top, int width, int height) override;
};

// Toggles the dimension's Descending.
class TOrderButton : public TDimFilterBarButton {
  ZERVA_CLASS(TOrderButton, TDimFilterBarButton)
  explicit TOrderButton(TDimFilterItem* owner);
  void DoClick() override;

 protected:
  void DrawGlyph(TRect r) override;
};

// Makes the dimension's axis the slice's root axis.
class TRootButton : public TDimFilterBarButton {
  ZERVA_CLASS(TRootButton, TDimFilterBarButton)
  explicit TRootButton(TDimFilterItem* owner) : TDimFilterBarButton(owner) {}
  // The axis is not the root axis, the root axis is not pinned and no root
  // dimension is set.
  bool root_enabled() const;
  void DoClick() override;

 protected:
  void DrawGlyph(TRect r) override;
};
