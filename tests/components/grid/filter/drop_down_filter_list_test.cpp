#include "components/grid/filter/drop_down_filter_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "components/foundation/zerva_exceptions.h"
#include "components/grid/filter/filter_buttons.h"
#include "filter_fixture.h"
#include "components/foundation/value_guard.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/win_const.h"
#include "tests/support/pvarn/case_examples.h"

namespace {

using Journal = std::vector<std::string>;

class DropDownTest : public FilterTest {
 protected:
  void key(uint16_t vk, TShiftState shift = {}) {
    headless::press_key(vk, shift);
    pump();
  }
};

TEST_F(DropDownTest, OpeningAndClosingRunTheClosuresInOrder) {
  TDropDownFilterList* list = open({"a", "b", "c"});
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->Visible());
  EXPECT_EQ(list->Parent(), form);
  EXPECT_EQ(list->Top(), bar->Top() + bar->Height());
  EXPECT_TRUE(list->filter_list()->Focused());
  EXPECT_EQ(bar->journal, (Journal{"before", "fill"}));

  list->DoClose(1);
  EXPECT_EQ(bar->journal, (Journal{"before", "fill", "close 1 shown", "closed hidden"}));
  EXPECT_EQ(list->close_result(), 1);

  // OK with nothing checked is Cancel.
  bar->journal.clear();
  open({"a", "b"});
  list->Check(sel_uncheck_all);
  list->DoClose(1);
  EXPECT_EQ(bar->journal, (Journal{"before", "fill", "close 2 shown", "closed hidden"}));
}

TEST_F(DropDownTest, AnExceptionInOnCloseStillHidesThePanelAndCallsOnClosed) {
  TDropDownFilterList* list = open({"a"});
  bool closed = false;
  list->on_close = [](TDropDownFilterList*, int) { throw std::runtime_error("refused"); };
  list->on_closed = [&](TDropDownFilterList*) { closed = true; };
  EXPECT_THROW(list->DoClose(1), std::runtime_error);
  EXPECT_FALSE(list->Visible());
  EXPECT_TRUE(closed);
  EXPECT_EQ(list->close_result(), 1);
}

TEST_F(DropDownTest, OpeningAVisiblePanelOnlySwitchesTheMaskOff) {
  TDropDownFilterList* list = open({"apple", "pear"});
  list->set_allow_filter(true);
  list->filter_edit()->edit()->SetText("p*");
  list->filter_edit()->apply_mask();
  EXPECT_EQ(shown(list), (std::vector<std::string>{"pear"}));
  bar->journal.clear();
  list->ShowFilterList(list->BoundsRect());
  EXPECT_TRUE(bar->journal.empty());  // not refilled
  EXPECT_FALSE(list->filter_edit()->is_filter_on());
  EXPECT_EQ(shown(list), (std::vector<std::string>{"apple", "pear"}));
  EXPECT_EQ(list->filter_edit()->edit()->Text(), "p*");  // the mask text survives
}

TEST_F(DropDownTest, LosingTheFocusOutsideAcceptsWhenSomethingIsChecked) {
  TDropDownFilterList* list = open({"a", "b"});
  outside->SetFocus();
  pump();
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(bar->journal, (Journal{"before", "fill", "close 1 shown", "closed hidden"}));

  bar->journal.clear();
  open({"a", "b"});
  list->Check(sel_uncheck_all);
  outside->SetFocus();
  pump();
  EXPECT_EQ(bar->journal, (Journal{"before", "fill", "close 2 shown", "closed hidden"}));
  EXPECT_FALSE(list->Visible());

  // Focus moving inside the panel closes nothing.
  bar->journal.clear();
  open({"a"});
  list->set_allow_filter(true);
  key(VK_TAB);
  EXPECT_TRUE(list->filter_edit()->edit()->Focused());
  key(VK_TAB);
  EXPECT_TRUE(list->filter_list()->Focused());
  EXPECT_TRUE(list->Visible());
  EXPECT_EQ(bar->journal, (Journal{"before", "fill"}));
}

TEST_F(DropDownTest, APanelWhoseParentIsHiddenJustDisappears) {
  TDropDownFilterList* list = open({"a"});
  bar->journal.clear();
  form->Hide();
  pump();
  EXPECT_FALSE(list->Visible());
  EXPECT_TRUE(bar->journal.empty());
  EXPECT_EQ(list->close_result(), 0);
}

TEST_F(DropDownTest, InsertValueCountsNegativeIndexesFromTheEnd) {
  TDropDownFilterList* list = open({"a", "b", "c"});
  list->InsertValue(-3, "first", fs_Visible);
  list->InsertValue(4, "last", fs_FilteredOut);
  list->InsertValue(-1, "before last", fs_Hidden);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"first", "a", "b", "c", "before last", "last"}));
  EXPECT_TRUE(list->Checked(4));
  EXPECT_TRUE(list->filter_list()->store().value(4).hidden);
  EXPECT_FALSE(list->Checked(5));
  EXPECT_TRUE(list->IsFiltered());

  for (int bad : {7, -7}) {
    SCOPED_TRACE(bad);
    try {
      list->InsertValue(bad, "x", fs_Visible);
      FAIL() << "no error";
    } catch (const EOLAPOutOfRange& e) {
      EXPECT_EQ(e.Message, "Value '" + IntToStr(bad) + "' of parameter 'i' in method InsertValue is out of range.");
    }
  }
  EXPECT_EQ(list->ValueCount(), 6);
}

TEST_F(DropDownTest, SingleChoiceKeepsExactlyOneCheck) {
  TDropDownFilterList* list = open({"a", "b", "c", "d"});
  list->set_disallow_multiple_checks(true);
  EXPECT_EQ(checked(list), (std::vector<int>{0}));
  EXPECT_FALSE(list->button(0)->Visible());
  EXPECT_TRUE(list->filter_list()->radio_mode());

  list->Check(2, true);
  EXPECT_EQ(checked(list), (std::vector<int>{2}));
  EXPECT_EQ(list->SingleCheckedNdx(), 2);
  list->Check(2, false);
  EXPECT_EQ(checked(list), (std::vector<int>{2}));

  // Clicks on the check square of the current item.
  filter_list_t* fl = list->filter_list();
  const int h = fl->ItemHeight();
  auto click_square = [&](int position) {
    headless::click(headless::screen_point(fl, 3, position * h + 3));  // selects
    pump();
    if (fl->ItemIndex() == position) return;
    headless::click(headless::screen_point(fl, 3, position * h + 3));
    pump();
  };
  click_square(3);
  EXPECT_EQ(checked(list), (std::vector<int>{3}));
  click_square(3);
  EXPECT_EQ(checked(list), (std::vector<int>{3}));

  for (select_t s : {sel_check_all, sel_uncheck_all, sel_invert}) {
    SCOPED_TRACE(static_cast<int>(s));
    list->Check(s);
    EXPECT_EQ(checked(list).size(), 1u);
  }
  list->Check(sel_check_all);
  EXPECT_EQ(checked(list), (std::vector<int>{0}));

  // Refilling a panel that stays in single-choice mode.
  list->Clear();
  for (const char* v : {"x", "y", "z"}) list->InsertValue(list->ValueCount(), v, fs_Visible);
  list->set_disallow_multiple_checks(true);
  EXPECT_EQ(checked(list), (std::vector<int>{0}));
}

TEST_F(DropDownTest, ClicksAndKeysChangeChecks) {
  TDropDownFilterList* list = open({"a", "b", "c"});
  filter_list_t* fl = list->filter_list();
  const int h = fl->ItemHeight();
  ASSERT_EQ(fl->ItemIndex(), 0);
  headless::click(headless::screen_point(fl, 3, 3));
  pump();
  EXPECT_EQ(checked(list), (std::vector<int>{1, 2}));
  headless::click(headless::screen_point(fl, 40, h + 3));  // the text selects, no toggle
  pump();
  EXPECT_EQ(fl->ItemIndex(), 1);
  EXPECT_EQ(checked(list), (std::vector<int>{1, 2}));
  headless::double_click(headless::screen_point(fl, 40, h + 3));
  pump();
  EXPECT_EQ(checked(list), (std::vector<int>{2}));
  key(VK_SPACE);
  EXPECT_EQ(checked(list), (std::vector<int>{1, 2}));

  // Ctrl+click on the square: every value takes the opposite of the clicked one.
  headless::key_down(VK_CONTROL);
  headless::click(headless::screen_point(fl, 3, h + 3));
  headless::key_up(VK_CONTROL);
  pump();
  EXPECT_TRUE(checked(list).empty());

  key(VK_ADD);
  EXPECT_EQ(checked(list), (std::vector<int>{0, 1, 2}));
  key(VK_SUBTRACT);
  EXPECT_TRUE(checked(list).empty());
  list->Check(1, true);
  key(VK_MULTIPLY);
  EXPECT_EQ(checked(list), (std::vector<int>{0, 2}));
}

TEST_F(DropDownTest, EnterEscapeAndTypeAhead) {
  TDropDownFilterList* list = open({"beta", "Alpha", "gamma", "alto"});
  filter_list_t* fl = list->filter_list();
  headless::type_text("A");
  pump();
  EXPECT_EQ(fl->ItemIndex(), 1);
  headless::type_text("G");
  pump();
  EXPECT_EQ(fl->ItemIndex(), 2);
  headless::type_text("z");
  pump();
  EXPECT_EQ(fl->ItemIndex(), 2);
  EXPECT_TRUE(list->Visible());

  key(VK_ESCAPE);
  EXPECT_EQ(bar->journal.back(), "closed hidden");
  EXPECT_EQ(list->close_result(), 2);
  open({"a"});
  key(VK_RETURN);
  EXPECT_EQ(list->close_result(), 1);
}

// A character arrives one byte per message: type-ahead matches it whole,
// ignoring case, once its bytes are in. A byte that begins no well-formed
// sequence (Latin-1 text) is a character of its own, as in the values.
TEST_F(DropDownTest, TypeAheadMatchesWholeCharacters) {
  TDropDownFilterList* list = open({
      "beta",
      "\xC3\xA9t\xC3\xA9",                                 // été
      "\xC3\x96lfeld",                                     // Ölfeld
      "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",  // Москва
      "\xB0\x43",                                          // °C in Latin-1
      "\xE9t\xE9",                                         // été in Latin-1
      "\xF0\x9F\x8D\x8E apple",                            // U+1F34E, four bytes
  });
  filter_list_t* fl = list->filter_list();
  const struct {
    const char* typed;
    int reached;
  } cases[] = {
      {"\xC3\xA9", 1},          // é
      {"\xC3\xB6", 2},          // ö reaches Ö
      {"\xD0\xBC", 3},          // м reaches М
      {"\xB0", 4},              // a lone continuation byte
      {"\xE9z", 5},             // a lead byte cut short stands alone
      {"\xF0\x9F\x8D\x8E", 6},  // four bytes
      {"b", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    headless::type_text(c.typed);
    pump();
    EXPECT_EQ(fl->ItemIndex(), c.reached);
  }
}

TEST_F(DropDownTest, MaskKeysWorkOnlyWithTheMaskBar) {
  TDropDownFilterList* list = open({"apple", "pear", "apricot"});
  key('F', {ssCtrl});
  key('I', {ssCtrl});
  EXPECT_FALSE(list->filter_list()->store().is_filter_on());
  EXPECT_FALSE(list->filter_list()->store().is_inverted());

  list->set_allow_filter(true);
  list->filter_edit()->edit()->SetText("ap*");
  key('F', {ssCtrl});
  EXPECT_TRUE(list->filter_edit()->is_filter_on());
  EXPECT_TRUE(list->button(7)->Down());
  EXPECT_EQ(shown(list), (std::vector<std::string>{"apple", "apricot"}));
  key('I', {ssCtrl});
  EXPECT_TRUE(list->button(8)->Down());
  EXPECT_EQ(shown(list), (std::vector<std::string>{"pear"}));
  key('F', {ssCtrl});
  EXPECT_EQ(shown(list), (std::vector<std::string>{"apple", "pear", "apricot"}));

  // Bulk checks touch only what the mask shows.
  key('F', {ssCtrl});
  list->Check(sel_uncheck_all);
  EXPECT_EQ(checked(list), (std::vector<int>{0, 2}));
}

// The mask bar's new colours, shown as the list's values change, reach
// code that may free the list with what it belongs to: the change ends there.
TEST_F(DropDownTest, AListFreedByItsMaskBarsColourChangeIsReadNoMore) {
  TDropDownFilterList* list = open({"apple", "pear"});
  list->set_allow_filter(true);
  TEdit* mask = list->filter_edit()->edit();
  mask->SetColor(clRed);
  TWndMethod own = mask->WindowProc();
  mask->SetWindowProc([&, own](TMessage& m) {
    own(m);
    if (m.Msg == CM_COLORCHANGED) delete bar;
  });
  list->Clear();
  bar = nullptr;
  EXPECT_EQ(form->ComponentCount(), 1);  // only the control outside is left
}

TEST_F(DropDownTest, TypingAMaskAndEnterInTheEditAppliesIt) {
  TDropDownFilterList* list = open({"ABc", "xabc", "abd"});
  list->set_allow_filter(true);
  list->filter_edit()->edit()->SetFocus();
  list->filter_edit()->edit()->SetText("");
  headless::type_text("ab?");
  key(VK_RETURN);
  EXPECT_TRUE(list->Visible());  // Enter in the edit applies, it does not close
  EXPECT_EQ(shown(list), (std::vector<std::string>{"ABc", "abd"}));
  EXPECT_EQ(list->filter_list()->Count(), 2);

  // Inverting a restricting mask while the filter is off turns it on.
  list->filter_edit()->set_filter_on(false);
  list->filter_edit()->set_inverted(true);
  EXPECT_TRUE(list->filter_edit()->is_filter_on());
  EXPECT_EQ(shown(list), (std::vector<std::string>{"xabc"}));
  EXPECT_EQ(list->filter_edit()->edit()->Color(), list->filter_edit()->Font()->Color());
}

// Text that is not UTF-8 (Latin-1 values imported as they are) is matched
// byte for byte where no sequence begins; a mask that cannot be used is an
// error shown where it was typed, and the list keeps what it showed.
TEST_F(DropDownTest, MasksReadLatin1ValuesAndAMaskThatCannotBeUsedIsShownAsAnError) {
  TDropDownFilterList* list = open({"5\xB0" "C", "5\xC2\xB0" "C", "caf\xE9", "cafe", "5CC"});
  list->set_allow_filter(true);
  filter_ed_t* edit = list->filter_edit()->edit();
  edit->SetFocus();
  edit->SetText("");
  headless::type_text("5?c");
  key(VK_RETURN);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"5\xB0" "C", "5\xC2\xB0" "C", "5CC"}));
  edit->SetText("CAF?");
  key(VK_RETURN);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"caf\xE9", "cafe"}));

  TApplication application(nullptr);
  value_guard_t<TApplication*> keep(Application);
  Application = &application;
  edit->SetText("caf[e-a]");
  PostMessage(edit->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  application.ProcessMessages();
  ASSERT_EQ(headless::message_boxes().size(), 1u);
  EXPECT_EQ(headless::message_boxes()[0].Text,
            "The mask 'caf[e-a]' cannot be used: a range of its set runs backwards or does not join two characters.");
  EXPECT_EQ(edit->Text(), "caf[e-a]");
  EXPECT_EQ(shown(list), (std::vector<std::string>{"caf\xE9", "cafe"}));
  EXPECT_EQ(list->filter_list()->Count(), 2);
}

// The list ignores case, and the sets of its mask keep their ranges as
// typed: "[Z-a]" (Z [ \ ] ^ _ ` a) is no error and takes "A" by its other
// case, and "[A-z]" keeps the punctuation between 'Z' and 'a'.
TEST_F(DropDownTest, SetsOfTheMaskKeepTheirRangesAsTyped) {
  TDropDownFilterList* list = open({"^X", "Zed", "yes", "Ab"});
  list->set_allow_filter(true);
  filter_ed_t* edit = list->filter_edit()->edit();
  edit->SetFocus();
  TApplication application(nullptr);
  value_guard_t<TApplication*> keep(Application);
  Application = &application;
  const struct {
    const char* mask;
    std::vector<std::string> shown;
  } cases[] = {
      {"[A-z]x", {"^X"}},
      {"[Z-a]*", {"^X", "Zed", "Ab"}},
      {"[!Z-a]*", {"yes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    edit->SetText(c.mask);
    PostMessage(edit->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    application.ProcessMessages();
    EXPECT_EQ(shown(list), c.shown);
  }
  EXPECT_TRUE(headless::message_boxes().empty());
}

// Case is Unicode's: a mask of the letters typed and a star shows a word
// that begins with them, ignoring case, exactly when they fold alike.
TEST_F(DropDownTest, TypedMasksTakeLettersThatFoldAlike) {
  std::vector<AnsiString> words;
  for (const auto& e : case_examples::kExamples) words.push_back(e.word);
  TDropDownFilterList* list = open(words);
  list->set_allow_filter(true);
  filter_ed_t* edit = list->filter_edit()->edit();
  edit->SetFocus();
  for (const auto& e : case_examples::kExamples) {
    SCOPED_TRACE(std::string(e.typed) + " ~ " + e.word);
    edit->SetText(std::string(e.typed) + "*");
    key(VK_RETURN);
    const std::vector<std::string> now = shown(list);
    EXPECT_EQ(std::find(now.begin(), now.end(), e.word) != now.end(), e.alike);
  }
}

TEST_F(DropDownTest, OrderChangesOnlyWhereAllowed) {
  TDropDownFilterList* list = open({"a", "b", "c"});
  std::vector<std::pair<int, int>> moves;
  list->on_move = [&](TDropDownFilterList*, int from, int to) { moves.emplace_back(from, to); };
  filter_list_t* fl = list->filter_list();
  fl->SetItemIndex(1);
  key(VK_UP, {ssCtrl});
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(shown(list), (std::vector<std::string>{"a", "b", "c"}));

  list->set_allow_ch_order(true);
  key(VK_UP, {ssCtrl});
  EXPECT_EQ(shown(list), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(fl->ItemIndex(), 0);
  key(VK_UP, {ssCtrl});  // already first
  list->button_click(4);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
}

// The code told of a move may free the values' list or the whole bar: the
// move reads nothing of them afterwards. A move the program asked for ends
// with the error naming the list it served once that went.
TEST_F(DropDownTest, AMoveWhoseHandlerFreesTheListEndsThere) {
  TDropDownFilterList* list = open({"a", "b", "c"});
  list->set_allow_ch_order(true);
  list->filter_list()->SetItemIndex(0);
  list->on_move = [](TDropDownFilterList* moved, int, int) { delete moved->filter_list(); };
  list->button_click(4);  // move down
  EXPECT_EQ(list->filter_list_if_made(), nullptr);
  list->on_move = nullptr;
  list->DoClose(2);
  pump();

  list = open({"a", "b", "c"});
  list->filter_list()->SetItemIndex(0);
  list->on_move = [this](TDropDownFilterList*, int, int) {
    delete bar;
    bar = nullptr;
  };
  try {
    list->button_click(4);
    ADD_FAILURE() << "the move went on";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.Message.c_str(),
                 "A TDropDownFilterList was freed by code that the library called; the operation cannot go on");
  }
  EXPECT_EQ(bar, nullptr);
}

TEST_F(DropDownTest, ALongListGetsAScrollBarWithinTheAvailableWidth) {
  std::vector<AnsiString> many;
  for (int i = 0; i < 100; ++i) many.push_back("a fairly long value number " + IntToStr(i));
  TDropDownFilterList* list = open(many);
  const int s = GetSystemMetrics(SM_CXHTHUMB);
  EXPECT_EQ(list->Height(), form->ClientHeight() - 1 - list->Top());
  EXPECT_EQ(list->Width(), list->CalcWindowWidth() + s);
  list->DoClose(2);

  // Little room to the right: the width stops at the area's edge.
  bar->SetLeft(250);
  open(many);
  EXPECT_EQ(list->Left(), 250);
  EXPECT_EQ(list->BoundsRect().Right, form->ClientWidth() - 1);
}

TEST_F(DropDownTest, ButtonsOfTheStripFollowTheModes) {
  TDropDownFilterList* list = open({"a", "b"});
  list->set_allow_filter(true);
  list->set_allow_ch_order(true);
  const int left = list->inner_rect().Left;
  EXPECT_EQ(list->button(3)->Left(), left + 48);
  EXPECT_EQ(list->button(7)->Left(), left + 80 + 2);
  list->set_disallow_multiple_checks(true);
  list->set_allow_ch_order(false);
  EXPECT_EQ(list->button(0)->Left(), -100);
  EXPECT_EQ(list->button(3)->Left(), -100);
  EXPECT_EQ(list->button(7)->Left(), left + 48 + 2);  // after the empty slots of 0-2
  EXPECT_EQ(list->button(6)->Left(), list->inner_rect().Right - 16);
  EXPECT_EQ(list->button(5)->Left(), list->inner_rect().Right - 32);
}

}  // namespace

namespace {

TEST_F(DropDownTest, DraggingAnItemMovesItWhereOrderChangesAreAllowed) {
  TDropDownFilterList* list = open({"a", "b", "c", "d"});
  std::vector<std::pair<int, int>> moves;
  list->on_move = [&](TDropDownFilterList*, int from, int to) { moves.emplace_back(from, to); };
  filter_list_t* fl = list->filter_list();
  const int h = fl->ItemHeight();
  auto drag = [&](int from, int to_y) {
    headless::mouse_down(headless::screen_point(fl, 40, from * h + 3));
    headless::mouse_move(headless::screen_point(fl, 40, from * h + 8));
    headless::mouse_move(headless::screen_point(fl, 40, to_y));
    headless::mouse_up(headless::screen_point(fl, 40, to_y));
    pump();
  };
  drag(1, 2 * h + 3);  // (two presses at one point would make a double click)
  EXPECT_TRUE(moves.empty());

  list->set_allow_ch_order(true);
  drag(0, 2 * h + 3);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"b", "c", "a", "d"}));
  drag(1, 3 * h + 3);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"b", "a", "d", "c"}));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}, {1, 3}}));
}

}  // namespace
