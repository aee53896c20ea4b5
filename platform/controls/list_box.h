// List boxes: TCustomListBox / TListBox (a scrolling list of lines, one
// selected), owner-data lists (Style lbVirtual / lbVirtualOwnerDraw: only
// a Count, the lines come from OnData or are drawn by DrawItem) and
// TCheckListBox (a check box before every line).
//
// Painting draws only the visible items, from TopIndex down; owner-drawn
// styles call DrawItem (OnDrawItem, else the line's text) for each. The
// vertical scroll information (SB_VERT) is the item range with a page of
// the visible rows. A mouse press selects the item under it and fires
// OnClick; the arrows, Home, End, PgUp and PgDn move the selection.
#pragma once

#include "platform/classes/string_list.h"
#include "platform/controls/control_enums.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/scroll_info.h"

ZERVA_ENUM(TListBoxStyle, uint8_t, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw);

class TCustomListBox;
using TDrawItemEvent = TClosure<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TLBGetDataEvent = TClosure<void(TWinControl* Control, int Index, AnsiString& Data)>;

inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_SETCOUNT = 0x01A7;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

class TCustomListBox : public TCustomControl {
  ZERVA_CLASS(TCustomListBox, TCustomControl)
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TStrings* Items() { return items_.get(); }
  void SetItems(TStrings* value) { items_->Assign(value); }
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle value);
  bool Virtual() const { return style_ == lbVirtual || style_ == lbVirtualOwnerDraw; }
  bool OwnerDraw() const { return style_ != lbStandard && style_ != lbVirtual; }
  // The items: the virtual count for owner-data styles, else Items' count.
  int Count() const;
  // Owner-data styles only; negative counts are taken as 0.
  void SetCount(int value);
  int ItemIndex() const { return item_index_; }
  // -1 selects nothing; other values outside the items are ignored.
  void SetItemIndex(int value);
  int TopIndex() const { return top_index_; }
  void SetTopIndex(int value);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int value);
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool value) { items_->SetSorted(value); }
  int Columns() const { return 0; }
  int HorizontalExtent() const { return horizontal_extent_; }
  void SetHorizontalExtent(int value) { horizontal_extent_ = std::max(0, value); }
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle value);

  // The rectangle of an item in client coordinates (empty beyond the items).
  TRect ItemRect(int index) const;
  // The item at p, or -1 (existing: only items that exist; else the
  // position below the last item answers Count).
  int ItemAtPos(TPoint p, bool existing) const;
  // The number of whole rows the client area shows.
  int VisibleRows() const;
  // The text of an item (OnData for owner-data lists).
  AnsiString ItemText(int index);
  void Clear();

  TDrawItemEvent OnDrawItem;
  TLBGetDataEvent OnData;

  void Dispatch(TMessage& Message) override;

 protected:
  // Draws one item on Canvas in rect: OnDrawItem, else the text.
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void Resize() override;
  // The client area the items use (inside the border, left of the bar).
  TRect ItemsRect() const;
  // The left margin of the item text (check boxes add to it).
  virtual int TextIndent() const { return 2; }
  void UpdateScroll();
  virtual void ItemsChanged();

 private:
  void items_changed(TObject* sender);
  bool scroll_visible() const;

  TOwnedPtr<TStringList> items_;
  TWindowScrollBars bars_;
  TListBoxStyle style_ = lbStandard;
  TBorderStyle border_style_ = bsSingle;
  int count_ = 0;
  int item_index_ = -1;
  int top_index_ = 0;
  int item_height_ = 16;
  int horizontal_extent_ = 0;
};

class TListBox : public TCustomListBox {
  ZERVA_CLASS(TListBox, TCustomListBox)
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

// Checked(i) and State(i) follow the items; a click on the check box (or
// Space) toggles it and fires OnClickCheck.
class TCheckListBox : public TCustomListBox {
  ZERVA_CLASS(TCheckListBox, TCustomListBox)
  explicit TCheckListBox(TComponent* owner) : TCustomListBox(owner) {}

  bool Checked(int index) const;
  // EListError outside the items.
  void SetChecked(int index, bool value);
  int State(int index) const;  // TCheckBoxState's ordinal
  void SetState(int index, int value);
  bool ItemEnabled(int index) const;
  void SetItemEnabled(int index, bool value);
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool value) { allow_grayed_ = value; }

  TNotifyEvent OnClickCheck;

 protected:
  void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyPress(char& key) override;
  int TextIndent() const override { return 20; }
  void ItemsChanged() override;

 private:
  void check_index(int index) const;
  void toggle(int index);

  struct TItemState {
    uint8_t state = 0;
    bool enabled = true;
  };
  std::vector<TItemState> states_;
  bool allow_grayed_ = false;
};
