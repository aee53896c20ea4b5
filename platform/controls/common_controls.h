// Common controls: TUpDown (a pair of arrow buttons stepping a position),
// TScrollBox (a scrolling container), TPageControl with TTabSheet pages,
// TToolBar with TToolButton buttons and TStatusBar with its panels.
#pragma once

#include "platform/classes/collection.h"
#include "platform/controls/control_enums.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/graphic_control.h"
#include "platform/controls/scroll_info.h"

// ---- TUpDown

ZERVA_ENUM(TUDOrientation, uint8_t, udVertical, udHorizontal);
ZERVA_ENUM(TUDBtnType, uint8_t, btNext, btPrev);
using TUDClickEvent = TClosure<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TClosure<void(TObject* Sender, bool& AllowChange)>;

// Next steps Position up by Increment (to Max, or round to Min with Wrap),
// Prev down; OnChanging may refuse a step, OnClick follows every click. An
// associated control shows the position as its text.
class TUpDown : public TCustomControl {
  ZERVA_CLASS(TUpDown, TCustomControl)
  explicit TUpDown(TComponent* owner);

  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation value);
  int Min() const { return min_; }
  void SetMin(int value);
  int Max() const { return max_; }
  void SetMax(int value);
  int Position() const { return position_; }
  // Clamped to [Min, Max]; updates the associate.
  void SetPosition(int value);
  int Increment() const { return increment_; }
  void SetIncrement(int value) { increment_ = value; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool value) { wrap_ = value; }
  TWinControl* Associate() const { return associate_; }
  // Sits at the associate's right edge and writes the position into it.
  void SetAssociate(TWinControl* value);
  // A click on a button, as the mouse makes it.
  void ClickButton(TUDBtnType button);

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;

 private:
  void update_associate();

  TUDOrientation orientation_ = udVertical;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int increment_ = 1;
  bool wrap_ = false;
  TWinControl* associate_ = nullptr;
};

// ---- TScrollBox

// Its children may lie beyond its client area; the scroll ranges cover
// them, and scrolling moves them.
class TScrollBox : public TCustomControl {
  ZERVA_CLASS(TScrollBox, TCustomControl)
  explicit TScrollBox(TComponent* owner);

  bool AutoScroll() const { return auto_scroll_; }
  void SetAutoScroll(bool value);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle value);
  // Moves every child by (dx, dy).
  void ScrollBy(int dx, int dy);
  // Scrolls as little as needed for control to be wholly visible.
  virtual void AutoScrollInView(TControl* control);
  // The scrolled distance.
  TPoint ScrollPos() { return {bars_.Bar(SB_HORZ).nPos, bars_.Bar(SB_VERT).nPos}; }
  void UpdateScrollRanges();

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void Resize() override;

 private:
  TWindowScrollBars bars_;
  TBorderStyle border_style_ = bsSingle;
  bool auto_scroll_ = true;
};

// ---- TPageControl / TTabSheet

class TPageControl;

class TTabSheet : public TWinControl {
  ZERVA_CLASS(TTabSheet, TWinControl)
  explicit TTabSheet(TComponent* owner);
  void BeforeDestruction() override;
  ~TTabSheet() override;

  TPageControl* PageControl() const { return page_control_; }
  // Joins (null: leaves) a page control as its last page.
  void SetPageControl(TPageControl* value);
  int PageIndex() const;
  void SetPageIndex(int value);
  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool value);
  void SetParent(TWinControl* parent) override;

 private:
  friend class TPageControl;
  TPageControl* page_control_ = nullptr;
  bool tab_visible_ = true;
};

using TTabChangingEvent = TClosure<void(TObject* Sender, bool& AllowChange)>;

// Shows one page at a time below a row of tabs. A user's change of page
// (a click on a tab, Ctrl+Tab) asks OnChanging, then fires OnChange;
// setting ActivePage from code fires neither.
class TPageControl : public TCustomControl {
  ZERVA_CLASS(TPageControl, TCustomControl)
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // EListError outside 0..PageCount()-1.
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return active_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // The tab under a client point, or -1.
  int IndexOfTabAt(int x, int y);
  // The area pages fill.
  TRect DisplayRect() const;
  // Changes page as a user does; false when OnChanging refused, or freed
  // the page.
  bool SelectPage(TTabSheet* page);
  void SelectNextPage(bool go_forward);

  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void Paint() override;
  void Resize() override;
  void Loaded() override;

 private:
  friend class TTabSheet;
  void insert_page(TTabSheet* page);
  void remove_page(TTabSheet* page);
  void place_pages();
  std::vector<TRect> tab_rects();

  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
};

// ---- TToolBar / TToolButton

ZERVA_ENUM(TToolButtonStyle, uint8_t, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider);

class TToolButton : public TGraphicControl {
  ZERVA_CLASS(TToolButton, TGraphicControl)
  explicit TToolButton(TComponent* owner);

  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool value) { grouped_ = value; }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int value) { image_index_ = value; }
  // Check buttons toggle (grouped ones exclusively), then OnClick.
  void Click() override;
  void SetParent(TWinControl* parent) override;

 protected:
  void Dispatch(TMessage& Message) override;
  void Paint() override;

 private:
  TToolButtonStyle style_ = tbsButton;
  bool down_ = false;
  bool grouped_ = false;
  bool hot_ = false;
  int image_index_ = -1;
};

// Lays its buttons out left to right in the order of their Left.
class TToolBar : public TCustomControl {
  ZERVA_CLASS(TToolBar, TCustomControl)
  explicit TToolBar(TComponent* owner);

  int ButtonWidth() const { return button_width_; }
  void SetButtonWidth(int value);
  int ButtonHeight() const { return button_height_; }
  void SetButtonHeight(int value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  bool ShowCaptions() const { return show_captions_; }
  void SetShowCaptions(bool value);
  int ButtonCount() const;
  TToolButton* Buttons(int index) const;
  // Places the buttons.
  void ArrangeButtons();

 protected:
  void Paint() override;
  void Loaded() override;

 private:
  int button_width_ = 23;
  int button_height_ = 22;
  bool flat_ = true;
  bool show_captions_ = false;
  bool arranging_ = false;
};

// ---- TStatusBar

class TStatusPanel : public TCollectionItem {
  ZERVA_CLASS(TStatusPanel, TCollectionItem)
  explicit TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& value);
  int Width() const { return width_; }
  void SetWidth(int value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  void Assign(TPersistent* source) override;

 private:
  AnsiString text_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TStatusBar;

class TStatusPanels : public TCollection {
  ZERVA_CLASS(TStatusPanels, TCollection)
  explicit TStatusPanels(TStatusBar* bar) : TCollection(TStatusPanel::StaticClass()), bar_(bar) {}
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }
  TPersistent* GetOwner() override;

 protected:
  void Update(TCollectionItem* item) override;

 private:
  TStatusBar* bar_;
};

// A bar at the bottom of its form: one simple text (SimplePanel) or panels
// side by side.
class TStatusBar : public TCustomControl {
  ZERVA_CLASS(TStatusBar, TCustomControl)
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;

  TStatusPanels* Panels() { return panels_.get(); }
  void SetPanels(TStatusPanels* value) { panels_->Assign(value); }
  bool SimplePanel() const { return simple_panel_; }
  void SetSimplePanel(bool value);
  const AnsiString& SimpleText() const { return simple_text_; }
  void SetSimpleText(const AnsiString& value);
  bool SizeGrip() const { return size_grip_; }
  void SetSizeGrip(bool value);

 protected:
  void Paint() override;

 private:
  TOwnedPtr<TStatusPanels> panels_;
  AnsiString simple_text_;
  bool simple_panel_ = false;
  bool size_grip_ = true;
};
