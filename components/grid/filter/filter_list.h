// filter_list_t: the owner-data list box of a drop-down filter panel. It
// stores no strings: it owns the value store (filter_values_t), sets only
// its item count and draws every item from the store, with a check box, or
// a radio symbol in single-choice mode.
//
// Positions are what the list shows (the mask may narrow it); the store
// maps them to value indexes. The counts of checked values are cached and
// reset by reset_caches. Changes are grouped in update brackets (update_t):
// refresh runs once when the outermost bracket closes.
#pragma once

#include <memory>

#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_values.h"
#include "platform/controls/list_box.h"
#include "platform/rtl/call_out.h"

class filter_list_t : public TCustomListBox {
  ZERVA_CLASS(filter_list_t, TCustomListBox)

 public:
  explicit filter_list_t(TDropDownFilterList* panel);
  ~filter_list_t() override;

  // Holds refresh back for its lifetime; refreshes when the last closes,
  // unless code called meanwhile freed the list. A destructor ends nothing:
  // what the refresh's code frees is learnt at the next call out after it.
  class update_t {
   public:
    explicit update_t(filter_list_t* list) : list_(list), going_(list) { ++list_->update_lock_; }
    update_t(const update_t&) = delete;
    update_t& operator=(const update_t&) = delete;
    ~update_t() {
      if (going_.destroyed() || --list_->update_lock_ != 0) return;
      const TQuietCallOuts quiet;
      list_->refresh(0);
    }

   private:
    filter_list_t* list_;
    TGoingFlag going_;
  };

  filter_values_t& store() { return store_; }
  TDropDownFilterList* panel() const { return panel_; }

  void refresh(int unused);
  void select_default();
  int content_width();
  void set_check_raw(int value, bool b);
  void set_check(int position, bool b);
  void check_all(select_t what);
  // The first checked value index, or -1.
  int first_checked() const;
  int checked_count();
  int single_checked();
  void reset_caches();
  // Keeps the checked count after a value was inserted.
  void value_inserted(bool checked);
  // from -1: the current item.
  void move_item(int from, int to);
  bool radio_mode() const { return radio_mode_; }
  void set_radio_mode(bool b);
  // Toggles the value at a shown position; with bulk, every shown value
  // takes the opposite of its state.
  void toggle(int position, bool bulk);

  void Dispatch(TMessage& Message) override;
  void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TObject* source, int x, int y) override;

 protected:
  void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void CreateWnd() override;
  void Paint() override;
  TRect ClientRect() const override;

 private:
  void repaint_position(int position);
  // Type-ahead, fed one typed byte at a time: each whole character typed
  // selects the first shown value that begins with it, ignoring case.
  void type_byte(unsigned char byte);
  // Selects for each character of typed_ in turn, and empties it.
  void find_typed();

  TDropDownFilterList* panel_;
  std::unique_ptr<TFont> check_font_;
  filter_values_t store_;
  int checked_count_ = -1;
  int single_checked_ = -1;
  int update_lock_ = 0;
  bool radio_mode_ = false;
  AnsiString typed_;  // the bytes of a character typed in part
};
