// filter_edit_t: the mask bar on top of a drop-down filter panel, with an
// edit box holding the wildcard mask and an apply button. It edits the
// mask and the flags of the panel's value store; the colours of its edit
// box tell whether the mask filter is on and inverted.
#pragma once

#include "components/foundation/symbol_bitmap.h"
#include "platform/classes/held.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/edit.h"

class TDropDownFilterList;
class TFilterListButton;
class filter_list_t;

// The mask's edit box: Enter applies the mask; other keys go to the
// panel's shared commands first.
class filter_ed_t : public TEdit {
  ZERVA_CLASS(filter_ed_t, TEdit)
  filter_ed_t(TComponent* owner, TDropDownFilterList* panel);
  void Dispatch(TMessage& Message) override;

 protected:
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  TDropDownFilterList* panel_;
};

class filter_edit_t : public TCustomControl {
  ZERVA_CLASS(filter_edit_t, TCustomControl)

 public:
  explicit filter_edit_t(TDropDownFilterList* panel);

  // Each null once it went (freed by code the bar calls).
  filter_ed_t* edit() const { return edit_; }
  TFilterListButton* apply_button() const { return apply_button_; }

  void apply_mask();
  // False while the panel has no value list.
  bool is_filter_on() const;
  bool is_inverted() const;
  void set_filter_on(bool b);
  void set_inverted(bool b);
  void update_colors();
  int bar_height();

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void Resize() override;

 private:
  // The panel's value list, null while it has none (it is not made here).
  filter_list_t* list() const;
  void apply_click(TObject* sender);
  void layout();

  TDropDownFilterList* panel_;
  THeld<TFilterListButton> apply_button_;
  THeld<filter_ed_t> edit_;
  Zervautils::bitmap_t images_;
};
