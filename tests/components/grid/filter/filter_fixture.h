// Shared fixture of the filter tests: a top-level window on the headless
// screen holding a filter bar subclass with a caption and a journal of its
// virtual operations, and a control outside the bar to take the focus.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_bar.h"
#include "components/grid/filter/filter_edit.h"
#include "components/grid/filter/filter_list.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"

// Answers the bar's virtual calls from public fields, so a test steers the bar by assigning them.
// Assigning repaints nothing: a test that looks at pixels calls Invalidate() and pump()
// afterwards.
class TTestFilterBar : public TFilterBar {
  ZERVA_CLASS(TTestFilterBar, TFilterBar)
  explicit TTestFilterBar(TWinControl* parent) : TFilterBar(parent) {}

  AnsiString text;
  bool allow_filter = true;
  bool filtered = false;
  // Returned by BeforeOpenFilter(); false refuses the opening.
  bool allow_open = true;
  std::vector<AnsiString> values;  // filled into the list, all checked
  // Holds one entry for each opening or closing hook, in the order they ran, such as "before",
  // "fill", "close 2 shown".
  std::vector<std::string> journal;

  AnsiString get_text() const override { return text; }
  bool get_allow_filter() const override { return allow_filter; }
  bool get_filtered() const override { return filtered; }
  bool BeforeOpenFilter() override {
    journal.push_back("before");
    return allow_open;
  }
  void FillFilter(TDropDownFilterList* list) override {
    journal.push_back("fill");
    for (const AnsiString& v : values) list->InsertValue(list->ValueCount(), v, fs_Visible);
  }
  void CloseFilter(TDropDownFilterList* list, int result) override {
    // Whether the list is still visible goes into the entry, so a test can tell if the hook ran
    // before or after the list was hidden.
    journal.push_back("close " + std::to_string(result) + (list->Visible() ? " shown" : " hidden"));
  }
  void FilterClosed(TDropDownFilterList* list) override {
    journal.push_back(std::string("closed") + (list->Visible() ? " shown" : " hidden"));
  }
};

class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TCustomControl(nullptr);
    // Screen coordinates, while the children's are relative to the form: the bar at (10, 10) is at
    // (110, 110) on the screen.
    form->SetBounds(100, 100, 400, 300);
    form->SetColor(clWhite);
    form->HandleNeeded();
    outside = new TCustomControl(form);
    outside->SetParent(form);
    outside->SetBounds(300, 250, 40, 20);
    outside->SetTabStop(true);
    bar = new TTestFilterBar(form);
    bar->SetBounds(10, 10, 120, 20);
    bar->text = "Region";
    bar->UpdateProperties();
    bar->Show();
    pump();
  }
  // Only the form is freed here, as the bar and the outside control were created on it.
  void TearDown() override {
    FreeAndNil(form);
    headless::reset();
  }
  // Messages go first because handling them may invalidate windows, which are then painted once.
  static void pump() {
    while (DispatchPostedMessage()) {
    }
    PaintInvalidWindows();
  }
  // Opens the bar's list over values (all checked).
  TDropDownFilterList* open(std::vector<AnsiString> values) {
    bar->values = std::move(values);
    bar->show_filter_window();
    pump();
    return bar->filter_list();
  }
  // The values the list shows, in order.
  static std::vector<std::string> shown(TDropDownFilterList* list) {
    // Goes by shown position, which value_of() turns into an index into the store.
    std::vector<std::string> out;
    filter_values_t& s = list->filter_list()->store();
    for (int p = 0; p < s.shown_count(); ++p) out.push_back(s.value(s.value_of(p)).text.c_str());
    return out;
  }
  // Gives value indexes, not shown positions, and counts checked values that a mask keeps out of
  // sight.
  static std::vector<int> checked(TDropDownFilterList* list) {
    std::vector<int> out;
    for (int i = 0; i < list->ValueCount(); ++i) {
      if (list->Checked(i)) out.push_back(i);
    }
    return out;
  }

  TCustomControl* form = nullptr;
  TCustomControl* outside = nullptr;
  TTestFilterBar* bar = nullptr;
};
