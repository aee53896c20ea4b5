// The standard controls' behaviour: scroll information, owner-data list
// boxes, text boxes, combo boxes, check boxes and radio groups.
#include <gtest/gtest.h>

#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/label.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/list_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/window_system.h"

namespace {

// Gives each test a shown form at 50,50, so client and screen coordinates differ and a click has
// to go through screen_point. TearDown frees the form and its controls before it resets the
// headless state.
class StandardControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(new TForm(nullptr));
    form->SetBounds(50, 50, 400, 300);
    form->Show();
  }
  void TearDown() override {
    form.reset();
    headless::reset();
  }
  // The form is both owner and parent of the new control, so it is freed with the form and a test
  // need not delete it.
  template <class T>
  T* add(int left, int top, int width, int height) {
    T* c = new T(form.get());
    c->SetParent(form.get());
    c->SetBounds(left, top, width, height);
    return c;
  }

  TOwnedPtr<TForm> form;
};

// Watches the scroll information the bar's window is sent.
struct TScrollInfoWatch {
  // Keeps the control's old window procedure and installs proc in its place. The destructor puts
  // the old one back, so a watch must end before its control does; as a local in a test it ends
  // before TearDown.
  explicit TScrollInfoWatch(TControl* c) : control(c), previous(c->WindowProc()) {
    c->SetWindowProc(TWndMethod(this, &TScrollInfoWatch::proc));
  }
  ~TScrollInfoWatch() { control->SetWindowProc(previous); }
  // Notes which parts each SBM_SETSCROLLINFO carries, then passes every message on, as the control
  // would otherwise stop handling its messages.
  void proc(TMessage& m) {
    if (m.Msg == SBM_SETSCROLLINFO) masks.push_back(reinterpret_cast<const SCROLLINFO*>(m.LParam)->fMask);
    previous(m);
  }
  TControl* control;
  TWndMethod previous;
  std::vector<UINT> masks;
};

// Each setter should send only the part it changed, so the masks are single flags and not SIF_ALL.
// GetScrollInfo then shows that the window has kept the values.
TEST_F(StandardControlsTest, ScrollBarSendsItsRangeAndPositionToTheWindow) {
  auto* bar = add<TScrollBar>(0, 0, 200, 17);
  bar->HandleNeeded();
  TScrollInfoWatch watch(bar);
  bar->SetMax(500);
  bar->SetPosition(40);
  bar->SetPageSize(50);
  EXPECT_EQ(watch.masks, (std::vector<UINT>{SIF_RANGE, SIF_POS, SIF_PAGE}));

  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(bar->Handle(), SB_CTL, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 500);
  EXPECT_EQ(info.nPage, 50u);
  EXPECT_EQ(info.nPos, 40);
  // A maximum below the minimum of 0 is refused and the old range stays.
  EXPECT_THROW(bar->SetMax(-5), EInvalidOperation);
  EXPECT_EQ(bar->Max(), 500);
}

// Each case starts from the position the last one left: 10 + 2 = 12, + 25 = 37, - 2 = 35, track to
// 70, - 25 = 45, top 0. One more page up would give -25 and is held at 0.
TEST_F(StandardControlsTest, ScrollRequestsMoveThroughOnScroll) {
  auto* bar = add<TScrollBar>(0, 0, 200, 17);
  bar->SetParams(10, 0, 100);
  bar->SetSmallChange(2);
  bar->SetLargeChange(25);
  std::vector<int> seen;
  struct TSink {
    std::vector<int>* seen;
    // pos refers to the proposed position. It is recorded as it arrives, so the last entry is 100,
    // but the bar takes what it holds on return, 90.
    void on_scroll(TObject*, TScrollCode code, int& pos) {
      seen->push_back(pos);
      if (code == scBottom) pos = 90;  // the handler may change the target
    }
  } sink{&seen};
  bar->OnScroll = TScrollEvent(&sink, &TSink::on_scroll);
  const struct {
    TScrollCode code;
    int pos;
    int expected;
  } cases[] = {{scLineDown, 0, 12}, {scPageDown, 0, 37}, {scLineUp, 0, 35}, {scTrack, 70, 70},
               {scPageUp, 0, 45},   {scTop, 0, 0},       {scPageUp, 0, 0},  {scBottom, 0, 90}};
  for (const auto& c : cases) {
    bar->Scroll(c.code, c.pos);
    EXPECT_EQ(bar->Position(), c.expected) << static_cast<int>(c.code);
  }
  EXPECT_EQ(seen.back(), 100);
  // The reflected notification does the same.
  bar->Perform(CN_HSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(bar->Position(), 88);
}

// The list knows only a count, so a repaint should ask for the visible rows and not for all 1000.
// A height of 164 is ten rows of 16 plus 2 pixels of border above and below, which gives items 0
// to 9.
TEST_F(StandardControlsTest, OwnerDataListBoxDrawsOnlyVisibleItems) {
  auto* list = add<TListBox>(10, 10, 150, 164);
  list->SetStyle(lbVirtualOwnerDraw);
  list->SetItemHeight(16);
  list->SetCount(1000);
  std::vector<int> drawn;
  struct TSink {
    std::vector<int>* drawn;
    void draw(TWinControl*, int index, TRect, TOwnerDrawState) { drawn->push_back(index); }
  } sink{&drawn};
  list->OnDrawItem = TDrawItemEvent(&sink, &TSink::draw);
  list->Repaint();
  ASSERT_EQ(drawn.size(), 10u);
  EXPECT_EQ(drawn.front(), 0);
  EXPECT_EQ(drawn.back(), 9);

  drawn.clear();
  list->SetTopIndex(500);
  list->Repaint();
  ASSERT_EQ(drawn.size(), 10u);
  EXPECT_EQ(drawn.front(), 500);

  // Scrolling is bounded by the count; the bar's range is the item range.
  list->SetTopIndex(5000);
  // The last full page starts at 1000 - 10 = 990, so a request for 5000 stops there.
  EXPECT_EQ(list->TopIndex(), 990);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list->Handle(), SB_VERT, &info));
  EXPECT_EQ(info.nMax, 999);
  EXPECT_EQ(info.nPage, 10u);
  EXPECT_EQ(info.nPos, 990);
  // y is 51; less the border of 2 that is 49, and 49 / 16 gives row 3, so the item is 990 + 3 =
  // 993.
  EXPECT_EQ(list->ItemAtPos({5, 2 + 16 * 3 + 1}, true), 993);
}

TEST_F(StandardControlsTest, ListBoxSelectsByMouseAndKeys) {
  // 84 pixels hold five rows of 16 between the borders, fewer than the seven items, so the list
  // has to scroll.
  auto* list = add<TListBox>(10, 10, 150, 84);
  for (const char* s : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"}) list->Items()->Add(s);
  int clicks = 0;
  struct TSink {
    int* clicks;
    void click(TObject*) { ++*clicks; }
  } sink{&clicks};
  list->OnClick = TNotifyEvent(&sink, &TSink::click);
  headless::click(headless::screen_point(list, 10, 2 + 16 + 3));
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_TRUE(list->Focused());
  // Down at the last item and Up at the first leave the index alone. Page down from 0 goes to 4,
  // one less than the five visible rows.
  const struct {
    uint16_t key;
    int expected;
  } keys[] = {{VK_DOWN, 2}, {VK_END, 6}, {VK_DOWN, 6}, {VK_HOME, 0}, {VK_UP, 0}, {VK_NEXT, 4}};
  for (const auto& k : keys) {
    headless::press_key(k.key);
    EXPECT_EQ(list->ItemIndex(), k.expected) << k.key;
  }
  EXPECT_EQ(clicks, 6);  // only real moves click
  EXPECT_GE(list->ItemIndex(), list->TopIndex());
  EXPECT_LT(list->ItemIndex(), list->TopIndex() + list->VisibleRows());
  list->Items()->Clear();
  EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(StandardControlsTest, CheckListBoxTogglesWithClickAndSpace) {
  auto* list = add<TCheckListBox>(10, 10, 150, 100);
  list->Items()->Add("one");
  list->Items()->Add("two");
  int checks = 0;
  struct TSink {
    int* checks;
    void on_check(TObject*) { ++*checks; }
  } sink{&checks};
  list->OnClickCheck = TNotifyEvent(&sink, &TSink::on_check);
  headless::click(headless::screen_point(list, 8, 2 + 16 + 5));  // on the box
  EXPECT_TRUE(list->Checked(1));
  headless::click(headless::screen_point(list, 60, 2 + 5));  // on the text: selects only
  EXPECT_FALSE(list->Checked(0));
  headless::press_key(VK_SPACE);
  EXPECT_TRUE(list->Checked(0));
  // Space leaves a disabled item as it is and fires nothing, so checks stays at 2: one from the
  // click on the box, one from the first Space.
  list->SetItemEnabled(0, false);
  headless::press_key(VK_SPACE);
  EXPECT_TRUE(list->Checked(0));
  EXPECT_EQ(checks, 2);
  EXPECT_THROW(list->SetChecked(2, true), EListError);
}

// OnChange fires for changes by code and by key alike, and the new text is already in place when
// the handler reads it. Typing over the selected "abc" gives "x" and then "xy", with no empty text
// between.
TEST_F(StandardControlsTest, EditTypingHonoursSelectionLimitsAndReportsChanges) {
  auto* edit = add<TEdit>(10, 10, 120, 21);
  std::vector<AnsiString> changes;
  struct TSink {
    TEdit* edit;
    std::vector<AnsiString>* changes;
    void change(TObject*) { changes->push_back(edit->Text()); }
  } sink{edit, &changes};
  edit->OnChange = TNotifyEvent(&sink, &TSink::change);
  edit->SetText("abc");
  edit->SetFocus();  // AutoSelect selects all
  EXPECT_EQ(edit->SelLength(), 3);
  headless::type_text("xy");
  EXPECT_EQ(edit->Text(), "xy");
  headless::press_key(VK_HOME);
  headless::type_text("1");
  headless::press_key(VK_END);
  headless::type_text("\b");
  EXPECT_EQ(edit->Text(), "1x");
  edit->SetMaxLength(3);
  // Two characters are there and three are allowed, so p is taken, while q and r are dropped
  // without an event.
  headless::type_text("pqr");
  EXPECT_EQ(edit->Text(), "1xp");
  edit->SetReadOnly(true);
  headless::type_text("z\b");
  EXPECT_EQ(edit->Text(), "1xp");
  EXPECT_EQ(changes, (std::vector<AnsiString>{"abc", "x", "xy", "1xy", "1x", "1xp"}));
}

TEST_F(StandardControlsTest, MemoKeepsLinesAndTextTogether) {
  auto* memo = add<TMemo>(10, 10, 200, 100);
  memo->Lines()->Add("first");
  memo->Lines()->Add("second");
  EXPECT_EQ(memo->Text(), "first\r\nsecond");
  memo->SetText("a\r\nb\r\nc");
  EXPECT_EQ(memo->Lines()->Count(), 3);
  memo->SetFocus();
  headless::press_key(VK_END);
  headless::type_text("\rd");
  // Enter opens a fourth line, index 3, which needs the caret to be at the end of "c".
  EXPECT_EQ(memo->Lines()->Strings(3), "d");
}

// Setting ItemIndex in code changes the text silently, while a choice by key or mouse fires
// OnChange first and OnSelect second. The vector keeps both in the order they come.
TEST_F(StandardControlsTest, ComboBoxChoicesFireEventsCodeDoesNot) {
  auto* combo = add<TComboBox>(10, 10, 120, 21);
  for (const char* s : {"North", "South", "East", "West"}) combo->Items()->Add(s);
  combo->SetStyle(csDropDownList);
  std::vector<AnsiString> events;
  struct TSink {
    TComboBox* combo;
    std::vector<AnsiString>* events;
    void change(TObject*) { events->push_back("change " + combo->Text()); }
    void select(TObject*) { events->push_back("select " + combo->Text()); }
  } sink{combo, &events};
  combo->OnChange = TNotifyEvent(&sink, &TSink::change);
  combo->OnSelect = TNotifyEvent(&sink, &TSink::select);
  combo->SetItemIndex(2);
  EXPECT_EQ(combo->Text(), "East");
  EXPECT_TRUE(events.empty());

  combo->SetFocus();
  headless::press_key(VK_DOWN);
  // The search starts after West, the last item, and wraps round to North.
  headless::type_text("n");  // the next item starting with n
  headless::click(headless::screen_point(combo, 110, 10));
  EXPECT_TRUE(combo->DroppedDown());
  headless::press_key(VK_DOWN);
  headless::press_key(VK_RETURN);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(events, (std::vector<AnsiString>{"change West", "select West", "change North", "select North",
                                             "change South", "select South"}));

  // The open list is a window below the box; a click there chooses.
  headless::click(headless::screen_point(combo, 110, 10));
  TCustomControl* list = combo->ListWindow();
  ASSERT_TRUE(list && list->Showing());
  EXPECT_EQ(list->ClientOrigin().y, combo->ClientToScreen({0, combo->Height()}).y);
  // One pixel of border, two whole rows and 3 pixels more lands in the third row, East.
  headless::click(headless::screen_point(list, 10, 1 + 2 * combo->ItemHeight() + 3));
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(combo->Text(), "East");

  // An editable box takes typed text; an item's text selects it.
  combo->SetStyle(csDropDown);
  combo->SelectAll();
  headless::type_text("West");
  EXPECT_EQ(combo->ItemIndex(), 3);
  headless::type_text("x");
  // "Westx" matches no item, so the index is dropped but the text stays.
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "Westx");
}

TEST_F(StandardControlsTest, CheckBoxAndRadioGroups) {
  auto* check = add<TCheckBox>(10, 10, 100, 17);
  int clicks = 0;
  struct TSink {
    int* clicks;
    void click(TObject*) { ++*clicks; }
  } sink{&clicks};
  check->OnClick = TNotifyEvent(&sink, &TSink::click);
  headless::click(headless::screen_point(check, 5, 5));
  EXPECT_TRUE(check->Checked());
  check->SetChecked(true);  // no change, no click
  check->SetAllowGrayed(true);
  check->SetChecked(false);
  headless::click(headless::screen_point(check, 5, 5));
  EXPECT_EQ(check->State(), cbGrayed);
  // Three changes of state count: the first click, SetChecked(false) in code, and the click from
  // unchecked to grayed.
  EXPECT_EQ(clicks, 3);

  auto* a = add<TRadioButton>(10, 40, 100, 17);
  auto* b = add<TRadioButton>(10, 60, 100, 17);
  // The form owns all three radio buttons, but c sits in another parent. The parent makes the
  // group, so clicking b clears a and leaves c checked.
  auto* other_parent = new TForm(form.get());
  auto* c = new TRadioButton(form.get());
  c->SetParent(other_parent);
  a->SetChecked(true);
  c->SetChecked(true);
  headless::click(headless::screen_point(b, 5, 5));
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(c->Checked());
}

TEST_F(StandardControlsTest, LabelSizesToItsTextKeepingItsAlignedEdge) {
  auto* label = add<TLabel>(10, 10, 200, 30);
  label->SetCaption("Dimension:");
  const TSize text = control_paint::measure(label->Font(), "Dimension:");
  EXPECT_EQ(label->BoundsRect(), Bounds(10, 10, text.cx, text.cy));
  // From here the right edge is the fixed one: a shorter caption moves Left instead.
  label->SetAlignment(taRightJustify);
  const int right = label->Left() + label->Width();
  label->SetCaption("Dim:");
  EXPECT_EQ(label->Left() + label->Width(), right);
  label->Font()->SetSize(14);
  EXPECT_GT(label->Height(), text.cy);
  label->SetAutoSize(false);
  label->SetCaption("A much longer caption than before");
  EXPECT_EQ(label->Left() + label->Width(), right);
}

TEST_F(StandardControlsTest, ScrollBoxBringsAChildIntoView) {
  auto* box = add<TScrollBox>(10, 10, 100, 80);
  // Without a border the client area is the full 100 by 80, which the sums below count on.
  box->SetBorderStyle(bsNone);
  auto* far = new TEdit(form.get());
  far->SetParent(box);
  far->SetBounds(150, 200, 40, 21);
  box->UpdateScrollRanges();
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(box->Handle(), SB_VERT, &info));
  // The child's bottom is 200 + 21 = 221 and positions start at 0, so the last one is 220.
  EXPECT_EQ(info.nMax, 220);
  EXPECT_EQ(info.nPage, 80u);
  box->AutoScrollInView(far);
  // Scrolls just far enough to show the whole child: 150 + 40 - 100 = 90 across and 200 + 21 - 80
  // = 141 down, which leaves it at 60,59.
  EXPECT_EQ(far->BoundsRect(), Bounds(60, 59, 40, 21));
  EXPECT_EQ(box->ScrollPos(), Point(90, 141));
  box->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(far->Top(), 200);
}

TEST_F(StandardControlsTest, ToolBarLaysOutButtonsAndGroupsChecks) {
  auto* bar = new TToolBar(form.get());
  bar->SetParent(form.get());
  // Left is set before the parent, so the bar already has the wanted place when the button joins
  // it.
  auto button = [&](int left, TToolButtonStyle style) {
    auto* b = new TToolButton(form.get());
    b->SetLeft(left);
    b->SetStyle(style);
    b->SetGrouped(true);
    b->SetParent(bar);
    return b;
  };
  TToolButton* first = button(0, tbsCheck);
  TToolButton* second = button(100, tbsCheck);
  TToolButton* divider = button(first->Left() + 1, tbsDivider);  // placed between them
  EXPECT_EQ(bar->Align(), alTop);
  EXPECT_EQ(bar->Width(), form->ClientWidth());
  EXPECT_LT(first->Left(), divider->Left());
  EXPECT_LT(divider->Left(), second->Left());
  headless::click(headless::screen_point(first, 3, 3));
  headless::click(headless::screen_point(second, 3, 3));
  // A group keeps one button down, and the divider between the two does not split it.
  EXPECT_FALSE(first->Down());
  EXPECT_TRUE(second->Down());
}

// A page control deleted (not freed) takes its pages with it as a freed one
// does, and the form they belong to keeps none of them.
TEST_F(StandardControlsTest, PageControlGoesWithItsPagesFreedOrDeleted) {
  for (const bool by_delete : {false, true}) {
    SCOPED_TRACE(by_delete ? "deleted" : "freed");
    auto* pages = add<TPageControl>(10, 10, 200, 150);
    for (const char* caption : {"One", "Two", "Three"}) {
      auto* page = new TTabSheet(form.get());
      page->SetCaption(caption);
      page->SetPageControl(pages);
    }
    pages->SetActivePage(pages->Pages(1));
    const int before = form->ComponentCount();
    if (by_delete)
      delete pages;
    else
      pages->Free();
    // The form owns the three sheets as well as the page control, so four components must go.
    EXPECT_EQ(form->ComponentCount(), before - 4);
  }
}

}  // namespace
