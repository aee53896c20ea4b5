// The dimension menu of the sample's grid (its items, what it enables for
// a title, what its items do) and the value search: matching, stepping
// through consecutive matches both ways, the wrap-around question, dead
// dimensions, and the dialog's history and flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/foundation/weak_reference.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/grid/pivot_grid/dim_value_search.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/foundation/forms/stored_component.h"
#include "components/grid/pivot_grid/grid_search_form.h"
#include "components/views/slice_dims.h"
#include "platform/classes/string_list.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/menus.h"
#include "platform/controls/win_const.h"
#include "sample_grid.h"

namespace {

// Menus, dialogs and message boxes open here only through synthetic input, and the handlers a test
// installs beforehand answer them. Most checks read the current cell of the vertical axis, so
// where one search ends decides where the next begins.
class GridMenuTest : public SampleGridTest {
 protected:
  // The handlers and queued answers live outside the fixture, and many capture a test's locals by
  // reference, so they must go before another test can open a menu or a dialog.
  void TearDown() override {
    headless::reset_dialogs();
    SampleGridTest::TearDown();
  }
  TSliceDim* slice_dim(const char* name) { return static_cast<TSliceDim*>(slice->get_dims()->Find(name, true)); }
  // The menu as it pops up over the title of dim: per item "tag:state",
  // state e enabled, v visible, c checked.
  std::vector<std::string> menu_over(const char* dim) {
    // The handler below fills this local by reference, so it is valid for this call only. A later
    // right click must install its own handler first, as this method and choose both do.
    std::vector<std::string> out;
    headless::set_popup_handler([&](TComponent* menu, TPoint) -> TComponent* {
      TMenuItem* items = static_cast<TPopupMenu*>(menu)->Items();
      for (int i = 0; i < items->Count(); ++i) {
        TMenuItem* item = items->Items(i);
        // Separators are left out, so the eleven items of the menu give eight entries.
        if (item->IsLine()) continue;
        std::string state = std::to_string(item->Tag()) + ":";
        if (item->Enabled()) state += "e";
        if (item->Visible()) state += "v";
        if (item->Checked()) state += "c";
        out.push_back(state);
      }
      // Returning no item closes the menu without choosing anything, so the state of the grid is
      // only read.
      return nullptr;
    });
    headless::click(headless::screen_point(title(dim), 20, 5), mbRight);
    return out;
  }
  // Clicks menu item tag over the title of dim.
  void choose(const char* dim, int tag) {
    // Items are found by tag, not by index, so separators do not matter. When no item has the tag,
    // nothing is chosen and no failure is raised here; only the caller's later checks would show
    // it.
    headless::set_popup_handler([tag](TComponent* menu, TPoint) -> TComponent* {
      TMenuItem* items = static_cast<TPopupMenu*>(menu)->Items();
      for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Tag() == tag) return items->Items(i);
      return nullptr;
    });
    headless::click(headless::screen_point(title(dim), 20, 5), mbRight);
    pump();
  }
  // The rows the current cell visits in consecutive searches.
  std::vector<std::string> steps(TSearchDimOptions& options, int count) {
    // The caller's options are changed: sdoFound stays set after a hit, so a second call on the
    // same options goes on from the last match. A failed search adds "-" and leaves the flags as
    // they are.
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      if (!grid->locate_dim_value(options)) {
        out.push_back("-");
        continue;
      }
      // Without this flag a search may stop on the current member, and every step would report the
      // same row again.
      options.flags |= sdoFound;
      const int row = grid->get_axis(da_vertical)->get_current_cell();
      out.push_back(member(da_vertical, row, 0) + "/" + member(da_vertical, row, 1));
    }
    return out;
  }
  // Returns the title's own options, not a copy: each call resets the text and flags of that one
  // object, and references from earlier calls see the change. Assigning the flags also clears
  // sdoFound and sdoWrapped, so the next search is a fresh one.
  TSearchDimOptions& salesman_options(const char* text, uint8_t flags = 0) {
    TSearchDimOptions& o = title("Salesman")->search_options();
    o.text = text;
    o.flags = flags;
    return o;
  }
};

TEST_F(GridMenuTest, ItemsAndWhatTheyEnable) {
  TMenuItem* items = grid->dim_popup()->Items();
  ASSERT_EQ(items->Count(), 11);
  const char* captions[] = {"Descending", "Totals on/off.", "-", "Collapse dimension", "Expand dimension", "-",
                            "Move to vertical", "Move to horizontal", "Move outside", "-", "Search"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(items->Items(i)->Caption(), captions[i]);

  // The tags follow the captions above without the separators: 2431 is Descending, 2432 the
  // totals, 2433 and 2434 collapse and expand, 2435 to 2437 the three moves, 2438 Search. Salesman
  // is already vertical, so 2435 is neither enabled nor visible.
  EXPECT_EQ(menu_over("Salesman"), (std::vector<std::string>{"2431:ev", "2432:evc", "2433:ev", "2434:ev", "2435:",
                                                               "2436:ev", "2437:ev", "2438:ev"}));
  // Outside: sorting and the moves only.
  EXPECT_EQ(menu_over("Product"), (std::vector<std::string>{"2431:ev", "2432:v", "2433:v", "2434:v", "2435:ev",
                                                              "2436:ev", "2437:", "2438:v"}));
  slice_dim("Salesman")->MoveTo(da_outside, -1);
  slice_dim("Year")->MoveTo(da_outside, -1);
  // With Salesman and Year gone, index 0 is Region. Turning its totals off removes the check mark
  // of 2432, and forbidding expansion greys 2433 and 2434 but leaves them visible.
  grid->get_view()->get_vertical_axis()->get_dims(0)->set_no_totals(true);
  grid->set_can_expand(false);
  pump();
  // The only dimension on the axes: it cannot go outside.
  EXPECT_EQ(menu_over("Region"), (std::vector<std::string>{"2431:ev", "2432:ev", "2433:v", "2434:v", "2435:",
                                                             "2436:ev", "2437:v", "2438:ev"}));
  grid->set_active(false);
  // The tags are digits, so an "e" can come only from the enabled state.
  for (const std::string& item : menu_over("Region")) EXPECT_EQ(item.find('e'), std::string::npos) << item;
}

// The choices build on each other, so their order matters: the row counts depend on the totals
// having been switched off before.
TEST_F(GridMenuTest, ItemsAct) {
  choose("Salesman", 2431);
  EXPECT_TRUE(grid->get_view()->get_vertical_axis()->get_dims(1)->get_descending());
  EXPECT_EQ(member(da_vertical, 0, 1), "Hana");
  choose("Salesman", 2432);
  EXPECT_TRUE(grid->get_view()->get_vertical_axis()->get_dims(1)->get_no_totals());
  choose("Region", 2433);
  // Four regions and the grand total.
  EXPECT_EQ(grid->get_view()->get_vertical_axis()->get_length(), 5);
  choose("Region", 2434);
  // Four regions of eight salesmen and the grand total, 4 * 8 + 1. The regions have no total rows
  // because 2432 was chosen above; with them there would be 4 * 9 + 1 = 37 rows.
  EXPECT_EQ(grid->get_view()->get_vertical_axis()->get_length(), 33);
  choose("Salesman", 2436);
  EXPECT_EQ(slice_dim("Salesman")->get_axis(), da_horizontal);
  // A move from the menu puts the dimension first on its new axis, here ahead of Year.
  EXPECT_EQ(slice_dim("Salesman")->get_position(), 0);
  choose("Product", 2435);
  EXPECT_EQ(slice_dim("Product")->get_axis(), da_vertical);
  EXPECT_EQ(slice_dim("Product")->get_position(), 0);
  choose("Product", 2437);
  EXPECT_EQ(slice_dim("Product")->get_axis(), da_outside);
  EXPECT_EQ(slice_dim("Product")->get_position(), 0);
  expect_cells_match_the_file();
}

TEST_F(GridMenuTest, SearchStepsThroughConsecutiveMatchesBothWays) {
  // Substrings without case: Ada, Dara, Fay and Hana hold an "a".
  TSearchDimOptions& o = salesman_options("A");
  // The first step reports East/Ada, where the current cell already stands, because sdoFound is
  // still clear. The fifth leaves East and goes on in North.
  EXPECT_EQ(steps(o, 5), (std::vector<std::string>{"East/Ada", "East/Dara", "East/Fay", "East/Hana", "North/Ada"}));
  // Adding the flag keeps sdoFound, so the search steps back from North/Ada without reporting it
  // again.
  o.flags |= sdoBackward;
  EXPECT_EQ(steps(o, 3), (std::vector<std::string>{"East/Hana", "East/Fay", "East/Dara"}));
  // A fresh search starts on the current member.
  o.flags = sdoBackward;
  EXPECT_EQ(steps(o, 1), std::vector<std::string>{"East/Dara"});
  // Wildcards match the whole text; with case, "a" is not "A".
  TSearchDimOptions& w = salesman_options("?a*", sdoWildcard);
  // Each search leaves the current cell on its match, so the start row is set again before every
  // new pattern.
  grid->get_axis(da_vertical)->set_current_cell(0);
  // Ada does not match: the pattern wants "a" as the second letter.
  EXPECT_EQ(steps(w, 3), (std::vector<std::string>{"East/Dara", "East/Fay", "East/Hana"}));
  TSearchDimOptions& c = salesman_options("A", sdoMatchCase);
  grid->get_axis(da_vertical)->set_current_cell(0);
  EXPECT_EQ(steps(c, 2), (std::vector<std::string>{"East/Ada", "North/Ada"}));
  // A set keeps its ranges as typed: "[Z-a]" (Z [ \ ] ^ _ ` a) takes the
  // "A" of Ada by its other case, unless case matters.
  TSearchDimOptions& set = salesman_options("[Z-a]?a", sdoWildcard);
  grid->get_axis(da_vertical)->set_current_cell(0);
  EXPECT_EQ(steps(set, 2), (std::vector<std::string>{"East/Ada", "North/Ada"}));
  TSearchDimOptions& negated = salesman_options("[!Z-a]a*", sdoWildcard);
  grid->get_axis(da_vertical)->set_current_cell(0);
  // Ada fails here because the negated set also rejects a letter whose other case lies in the
  // range.
  EXPECT_EQ(steps(negated, 2), (std::vector<std::string>{"East/Dara", "East/Fay"}));
  TSearchDimOptions& with_case = salesman_options("[Z-a]?a", sdoWildcard | sdoMatchCase);
  grid->get_axis(da_vertical)->set_current_cell(0);
  // The answer has to be queued before the search, since the box opens inside it. One is enough:
  // from row 0 there is nothing earlier to wrap to, so no question comes first.
  headless::answer_message_boxes({IDOK});
  EXPECT_EQ(steps(with_case, 1), std::vector<std::string>{"-"});
  EXPECT_EQ(headless::message_boxes().back().Text, "Search key not found.");
  // The found member is scrolled into view.
  TSearchDimOptions& far = salesman_options("gus");
  grid->get_axis(da_vertical)->set_current_cell(25);
  EXPECT_EQ(steps(far, 1), std::vector<std::string>{"West/Gus"});
  EXPECT_LE(grid->get_axis(da_vertical)->first_cell(), 33);
  // A first cell above 0 shows that the view moved; the upper bound shows that it did not scroll
  // past the match.
  EXPECT_GT(grid->get_axis(da_vertical)->first_cell(), 0);
}

TEST_F(GridMenuTest, WrapAroundAsksFirst) {
  TSearchDimOptions& o = salesman_options("ada");
  grid->get_axis(da_vertical)->set_current_cell(30);  // West/Cleo
  headless::answer_message_boxes({IDNO});
  EXPECT_FALSE(grid->locate_dim_value(o));
  ASSERT_EQ(headless::message_boxes().size(), 1u) << "no \"not found\" after No";
  EXPECT_EQ(headless::message_boxes()[0].Text,
            "Search stopped at the end of data. Do you want to continue at the beginning?");
  EXPECT_EQ(headless::message_boxes()[0].Caption, "Search dimension value");
  EXPECT_EQ(headless::message_boxes()[0].Type, MB_ICONINFORMATION | MB_YESNO);

  // The refused search left the current cell in place, so the same options meet the end of the
  // data again and ask the same question.
  headless::answer_message_boxes({IDYES});
  EXPECT_TRUE(grid->locate_dim_value(o));
  EXPECT_EQ(grid->get_axis(da_vertical)->get_current_cell(), 0);
  EXPECT_TRUE(o.flags & sdoWrapped);

  // From the first row nothing to wrap to: not found at once.
  TSearchDimOptions& none = salesman_options("zz", sdoBackward);
  // Row 36 is the last of the 37 rows, so a backward search from it covers everything before it
  // without wrapping. Only the not-found box is added, the third after the two questions above.
  grid->get_axis(da_vertical)->set_current_cell(36);
  headless::answer_message_boxes({IDOK});
  EXPECT_FALSE(grid->locate_dim_value(none));
  EXPECT_EQ(headless::message_boxes().back().Text, "Search key not found.");
  EXPECT_EQ(headless::message_boxes().size(), 3u);
}

TEST_F(GridMenuTest, AWrappedSearchNeverFindsTheCurrentMemberAgain) {
  // West is the only region that matches; the current cell stands on it.
  grid->get_axis(da_vertical)->set_current_cell(30);  // West/Cleo
  for (uint8_t direction : {uint8_t{0}, uint8_t{sdoBackward}}) {
    SCOPED_TRACE(direction ? "backward" : "forward");
    TSearchDimOptions& o = title("Region")->search_options();
    o.text = "west";
    // sdoFound makes the search step off West at once. Plain assignment also drops the sdoWrapped
    // that the forward pass may have left.
    o.flags = direction | sdoFound;
    // The order matters: yes to the wrap-around question, then OK to the not-found box that
    // follows when the search comes round to its start.
    headless::answer_message_boxes({IDYES, IDOK});
    // The list of boxes keeps growing over both passes, so the check counts from here.
    const size_t asked = headless::message_boxes().size();
    EXPECT_FALSE(grid->locate_dim_value(o));
    ASSERT_EQ(headless::message_boxes().size(), asked + 2);
    EXPECT_EQ(headless::message_boxes().back().Text, "Search key not found.");
    EXPECT_EQ(grid->get_axis(da_vertical)->get_current_cell(), 30);
  }
}

TEST_F(GridMenuTest, DeadDimensionsAndForeignOnesRaise) {
  // The second grid shows the same slice through its own view, so its Salesman is another object
  // than this grid's, although the name is the same.
  auto* other = new TZervaGrid(form.get());  // owned by the form until freed below
  other->get_view()->set_slice(slice.get());
  other->get_view()->get_facts()->Add("Sales", "")->set_visible(true);
  other->set_active(true);
  auto* foreign = static_cast<TGridDim*>(other->get_view()->get_dims()->Find("Salesman", true));
  try {
    grid->SearchDimValue(foreign);
    ADD_FAILURE() << "no error";
  } catch (const EOLAPValueError& e) {
    EXPECT_NE(std::string(e.Message).find("doesn't match"), std::string::npos) << e.Message;
  }

  // The options must be built while the dimension is alive. Once its grid is freed, the pointer
  // foreign may not be used, but the options notice the deletion and raise an error.
  TSearchDimOptions dead(foreign);
  dead.text = "ada";
  other->Free();
  EXPECT_THROW(grid->locate_dim_value(dead), EDeletedObject);
  TfrmSearchDimValue* dialog = CreateStored<TfrmSearchDimValue>(grid, nullptr);
  EXPECT_THROW(dialog->add_dim(dead), EDeletedObject);
  dialog->Free();

  grid->set_active(false);
  // A null dimension is a valid request on an active grid, meaning all header dimensions, so the
  // error comes from the grid's state alone.
  EXPECT_THROW(grid->SearchDimValue(nullptr), EOLAPStateError);
}

// The title holding a search's options may go at any change of the dialog's
// dimension box (code the change calls frees it): the search goes on over
// the options, which the dialog shares from the start.
TEST_F(GridMenuTest, SearchGoesOnOverOptionsWhoseHolderWent) {
  auto holder = std::make_shared<TSearchDimOptions>(title("Salesman")->dim());
  // A plain reference owns nothing. After holder is reset, only a share taken by the dialog keeps
  // the options alive for the rest of Search.
  TSearchDimOptions& options = *holder;
  TfrmSearchDimValue* dialog = CreateStored<TfrmSearchDimValue>(grid, nullptr);
  auto* items = static_cast<TStringList*>(dialog->cbDimension->Items());
  // The dialog's own handler is kept and called first, so the box still works; the test's share is
  // dropped right after it.
  const TNotifyEvent shown = items->OnChange;
  items->OnChange = [&](TObject* sender) {
    shown(sender);
    holder.reset();
  };
  std::string offered;
  headless::set_modal_handler([&](TWinControl*) {
    offered = std::string(dialog->cbDimension->Text());
    return mrCancel;
  });
  EXPECT_EQ(dialog->Search(options), mrCancel);
  // Proves that the change really fired during Search; otherwise the test would pass without
  // having released anything.
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(offered, "Salesman");
  EXPECT_EQ(dialog->get_current_opt(), &options);
  dialog->Free();
}

TEST_F(GridMenuTest, DialogKeepsTheHistoryAndStartsAfreshAfterAnEdit) {
  std::vector<std::string> rows;
  TfrmGridSearchDimValue* seen = nullptr;
  headless::set_modal_handler([&](TWinControl* window) {
    auto* dialog = dynamic_cast<TfrmGridSearchDimValue*>(window);
    // Read again after the modal loop has ended, so the test relies on the dialog outliving its
    // closing.
    seen = dialog;
    EXPECT_FALSE(dialog->cbDimension->Enabled()) << "one fixed dimension";
    const auto search = [&](const char* text) {
      // Setting the same text again does not count as an edit: the second "da" below moves on to
      // Dara instead of finding Ada again.
      dialog->edWildcard->SetText(text);
      headless::click(headless::screen_point(dialog->btnSearch, 5, 5));
      // Recorded after a failed search too: the three searches for "abc" in either case leave the
      // current cell on Ada.
      rows.push_back(member(da_vertical, grid->get_axis(da_vertical)->get_current_cell(), 1));
    };
    search("abc");
    search("abc");
    search("ABC");
    search("da");  // Ada, the current member
    search("da");  // then Dara
    // The box ends as it began, but the change itself starts the search afresh, so the last "da"
    // finds Dara, the current member, once more.
    dialog->cbUseWildcard->SetChecked(true);
    dialog->cbUseWildcard->SetChecked(false);
    search("da");  // after an edit: from the current member again
    return mrCancel;
  });
  headless::answer_message_boxes({IDOK, IDOK, IDOK});
  choose("Salesman", 2438);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(rows, (std::vector<std::string>{"Ada", "Ada", "Ada", "Ada", "Dara", "Dara"}));
  TSearchDimOptions& o = title("Salesman")->search_options();
  ASSERT_TRUE(o.history);
  // Six searches leave two entries, newest first. Repeats are merged without regard to case, and
  // the latest spelling stays: "ABC" has replaced "abc".
  EXPECT_EQ(o.history->Count(), 2);
  EXPECT_EQ(o.history->Strings(0), "da");
  EXPECT_EQ(o.history->Strings(1), "ABC");
  EXPECT_EQ(seen->last_dim(), title("Salesman")->dim());
}

TEST_F(GridMenuTest, SearchOverEveryHeaderDimensionOffersThemInAxisOrder) {
  std::vector<std::string> offered;
  headless::set_modal_handler([&](TWinControl* window) {
    auto* dialog = dynamic_cast<TfrmGridSearchDimValue*>(window);
    EXPECT_TRUE(dialog->cbDimension->Enabled());
    for (int i = 0; i < dialog->cbDimension->Items()->Count(); ++i)
      offered.push_back(std::string(dialog->cbDimension->Items()->Strings(i)));
    offered.push_back("current " + std::string(dialog->cbDimension->Text()));
    return mrCancel;
  });
  grid->SearchDimValue(nullptr);
  // The vertical dimensions come first, then the horizontal one. Product is outside and is not
  // offered.
  EXPECT_EQ(offered, (std::vector<std::string>{"Region", "Salesman", "Year", "current Region"}));
  // The application may keep the dialog closed.
  const size_t loops = headless::modal_loops();
  grid->OnBeforeOpenSearchForm = [](TObject*, TViewDim* dim, bool& allow) {
    EXPECT_EQ(dim, nullptr);
    allow = false;
  };
  grid->SearchDimValue(nullptr);
  EXPECT_EQ(headless::modal_loops(), loops);
}

}  // namespace
