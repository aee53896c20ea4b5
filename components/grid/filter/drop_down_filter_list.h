// TDropDownFilterList: the panel a filter bar opens under itself, a child
// window of the bar's parent. It shows the values with check boxes (or
// radio symbols when only one value may be chosen), an optional mask bar on
// top and a strip of nine buttons at the bottom: check all, uncheck all,
// invert, move up, move down, OK, Cancel, filter by the mask, invert the
// mask.
//
// It knows nothing of dimensions or facts: its owner fills it through
// on_fill when it opens, reads the checks in on_close (1 OK, 2 Cancel) and
// is told of moves through on_move. The order of the closures is fill,
// show, (moves), close, hidden, closed. The panel owns its buttons, its
// value list and its mask bar (made on first use) and its image strip.
#pragma once

#include <array>

#include "components/foundation/symbol_bitmap.h"
#include "components/foundation/zerva_enums.h"
#include "platform/controls/custom_control.h"

class filter_list_t;
class filter_edit_t;
class TFilterListButton;

// Argument of TDropDownFilterList::Check.
enum select_t { sel_check_all = 0, sel_uncheck_all = 1, sel_invert = 2 };

class TDropDownFilterList : public TCustomControl {
  ZERVA_CLASS(TDropDownFilterList, TCustomControl)

 public:
  static constexpr int BUTTON_COUNT = 9;
  static constexpr int BUTTON_SIZE = 16;
  static constexpr int BORDER = 3;  // the frame round the client area

  explicit TDropDownFilterList(TComponent* owner);
  ~TDropDownFilterList() override;

  TClosure<void(TDropDownFilterList*)> on_fill;
  TClosure<void(TDropDownFilterList*, int)> on_close;
  TClosure<void(TDropDownFilterList*)> on_closed;
  TClosure<void(TDropDownFilterList*, int, int)> on_move;

  // ---- virtual operations
  virtual int ValueCount();
  virtual int SingleCheckedNdx();
  virtual AnsiString Value(int i);
  virtual void Clear();
  // i: 0 ... count appends/inserts; -count ... -1 count from the end;
  // EOLAPOutOfRange 23 otherwise.
  virtual void InsertValue(int i, const AnsiString& text, TFilterState state);
  virtual void do_move(int from, int to);
  virtual void DoClose(int result);

  bool Checked(int i);
  void Check(int i, bool b);
  void Check(select_t what);
  int checked_count();
  bool IsFiltered();

  bool AllowChangeOrder() const { return allow_change_order_; }
  bool AllowFilter() const { return allow_filter_; }
  bool DisallowMultipleChecks() const { return disallow_multiple_checks_; }
  void set_allow_ch_order(bool b);
  void set_allow_filter(bool b);
  void set_disallow_multiple_checks(bool b);
  int close_result() const { return close_result_; }
  // True while the list closes because it lost the focus.
  bool closing_by_focus() const { return closing_by_focus_ != 0; }

  int CalculateWidth();
  int CalcWindowWidth() { return CalculateWidth() + 6; }
  // Opens the panel in r (the parent's coordinates).
  void ShowFilterList(TRect r);

  filter_list_t* filter_list();
  filter_edit_t* filter_edit();
  // Each while it is made (null before the calls above make it).
  filter_list_t* filter_list_if_made() const { return list_; }
  filter_edit_t* filter_edit_if_made() const { return edit_; }
  TFilterListButton* button(int n) const { return buttons_.at(static_cast<size_t>(n)); }
  Zervautils::bitmap_t& images() { return images_; }

  // Keys shared by the list and the mask edit; true when used.
  bool HandleChildKeyDown(uint16_t key, TShiftState shift);
  void SwitchFocusControl(bool forward);
  // focused: the control receiving the focus (null: none of ours).
  void on_kill_focus(TWinControl* focused);
  void filter_changed();
  void button_click(int n);
  // The area inside the frame, in client coordinates.
  TRect inner_rect() const;

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void Resize() override;
  void AdjustClientRect(TRect& rect) override;
  void ConstrainedResize(int& min_width, int& min_height, int& max_width, int& max_height) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void btn_click(TObject* sender);
  void layout_buttons();
  void do_on_exit();
  // Hides the panel and calls on_closed.
  void finish_close(int result);
  void set_shown(int n, bool shown);

  filter_list_t* list_ = nullptr;
  filter_edit_t* edit_ = nullptr;
  std::array<TFilterListButton*, BUTTON_COUNT> buttons_{};
  Zervautils::bitmap_t images_;
  bool allow_change_order_ = true;
  bool disallow_multiple_checks_ = false;
  bool allow_filter_ = true;
  int close_result_ = 0;
  int closing_by_focus_ = 0;
};
