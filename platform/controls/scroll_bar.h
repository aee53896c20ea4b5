// TScrollBar: a stand-alone scroll bar control.
//
// Its range, page and position live in the window's scroll information:
// every change of Min, Max, PageSize or Position is sent to the window as
// SBM_SETSCROLLINFO (SIF_RANGE for the range, SIF_PAGE, SIF_POS), so a
// replaced WindowProc can watch it; made windows get SIF_ALL. A scroll
// request (CN_HSCROLL / CN_VSCROLL, or Scroll from code) computes the new
// position, lets OnScroll change it, then moves there and fires OnChange.
#pragma once

#include "platform/controls/custom_control.h"
#include "platform/controls/scroll_info.h"

ZERVA_ENUM(TScrollBarKind, uint8_t, sbHorizontal, sbVertical);
ZERVA_ENUM(TScrollCode, uint8_t, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
           scEndScroll);

using TScrollEvent = TClosure<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TCustomControl {
  ZERVA_CLASS(TScrollBar, TCustomControl)
  explicit TScrollBar(TComponent* owner);

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind value);
  int Min() const { return min_; }
  void SetMin(int value) { SetParams(position_, value, max_); }
  int Max() const { return max_; }
  void SetMax(int value) { SetParams(position_, min_, value); }
  int Position() const { return position_; }
  void SetPosition(int value) { SetParams(value, min_, max_); }
  int PageSize() const { return page_size_; }
  // EInvalidOperation when the page is larger than the range.
  void SetPageSize(int value);
  int SmallChange() const { return small_change_; }
  void SetSmallChange(int value) { small_change_ = value; }
  int LargeChange() const { return large_change_; }
  void SetLargeChange(int value) { large_change_ = value; }
  // EInvalidOperation "Scroll bar property out of range" when max < min;
  // the position is clamped into the range. OnChange fires when it moves.
  void SetParams(int position, int min, int max);

  // A scroll request as the bar's arrows, track or thumb would make it.
  void Scroll(TScrollCode code, int pos = 0);

  TScrollEvent OnScroll;
  TNotifyEvent OnChange;

  void Dispatch(TMessage& Message) override;

 protected:
  virtual void Change();
  virtual void DoScroll(TScrollCode code, int& pos);
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;

 private:
  void send_info(UINT mask);

  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int page_size_ = 0;
  int small_change_ = 1;
  int large_change_ = 1;
  SCROLLINFO info_;  // the window's scroll information
};
