/*
 * Checks the editor that the grid lays over its current cell: when it appears, what text it holds,
 * and which keys it keeps or passes on. Texts come from the fixture's map through GetEditText and
 * return through SetEditText, which also writes the journal. That lets a test tell loading a cell,
 * which leaves the journal empty, from sending an edit back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "grid_fixture.h"
#include "platform/controls/clipboard.h"
#include "platform/controls/win_const.h"

namespace {

class EditorTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // Cells (1, 1) and (1, 2) are column, row pairs, so the two texts lie one above the other and
    // Down goes from one to the other.
    grid->texts = {{{1, 1}, "abc"}, {{1, 2}, "next"}};
    focus();
  }
  // Editing with the editor always shown over the current cell.
  void always_show() {
    grid->SetOptions(grid->Options() + TZGridOptions{goEditing, goAlwaysShowEditor});
    pump();
    ASSERT_NE(grid->InplaceEditor(), nullptr);
  }
  // Asks the grid anew on each call, so a test can use it before and after the editor appears.
  TZInplaceEdit* editor() { return grid->InplaceEditor(); }
};

TEST_F(EditorTest, TheEditorCoversTheCurrentCellWithItsText) {
  always_show();
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_TRUE(editor()->Visible());
  EXPECT_EQ(editor()->BoundsRect(), grid->CellRect(1, 1));
  EXPECT_EQ(editor()->Text(), "abc");
  EXPECT_EQ(editor()->SelLength(), 3);
  EXPECT_TRUE(editor()->Focused());
  EXPECT_TRUE(grid->journal.empty());  // loading the text sends nothing back

  // A picture is written only when the environment variable names a file for it.
  if (const char* shot = std::getenv("ZERVA_GRID_EDITOR_SNAPSHOT")) {
    pump();
    window_dc::surface_of(form)->SaveToPng(shot, Rect(0, 0, 340, 130));
  }
}

TEST_F(EditorTest, ArrowKeysSendTheTextBackForTheOldCellAndLoadTheNewOne) {
  always_show();
  // The whole text is selected after loading, so typing replaces "abc". The grid has the new text
  // before the cell is left.
  headless::type_text("xy");
  EXPECT_EQ(grid->texts[std::make_pair(1, 1)], "xy");
  // Cleared so that the first entry below comes from the key press, not from typing.
  grid->journal.clear();
  headless::press_key(VK_DOWN);
  EXPECT_EQ(grid->Row(), 2);
  ASSERT_FALSE(grid->journal.empty());
  EXPECT_EQ(grid->journal.front(), "set 1,1=xy");
  EXPECT_EQ(editor()->Text(), "next");
  EXPECT_EQ(editor()->BoundsRect(), grid->CellRect(1, 2));

  // Right and End go to the grid only from the end of the text.
  editor()->SetSelStart(1);
  // From caret 1, Right goes to 2 and End to 4 inside "next"; only the second Right, at the end,
  // moves the grid.
  headless::press_key(VK_RIGHT);
  headless::press_key(VK_END);
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(editor()->SelStart(), 4);
  headless::press_key(VK_RIGHT);
  EXPECT_EQ(grid->Col(), 2);
}

TEST_F(EditorTest, ReturnAlternatesBetweenSelectAllAndCaretAtTheEnd) {
  always_show();
  // Loading left everything selected, so the first Return puts the caret at the end.
  headless::press_key(VK_RETURN);
  EXPECT_EQ(editor()->SelStart(), 3);
  EXPECT_EQ(editor()->SelLength(), 0);
  headless::press_key(VK_RETURN);
  EXPECT_EQ(editor()->SelStart(), 0);
  EXPECT_EQ(editor()->SelLength(), 3);
  EXPECT_EQ(editor()->Text(), "abc");
}

TEST_F(EditorTest, AnEditLimitOfMinusOneRefusesTypingCuttingAndPasting) {
  // Set before the editor is shown, so that the first cell is already loaded under this limit.
  grid->edit_limit = -1;
  always_show();
  EXPECT_EQ(editor()->Text(), "abc");
  headless::type_text("z");
  headless::press_key(VK_BACK);
  headless::press_key(VK_DELETE);
  Clipboard()->SetAsText("pasted");
  editor()->Perform(WM_PASTE);
  // Cutting and clearing need a selection to act on. The clipboard still holding "pasted" shows
  // that the cut copied nothing.
  editor()->SelectAll();
  editor()->Perform(WM_CUT);
  editor()->Perform(WM_CLEAR);
  EXPECT_EQ(editor()->Text(), "abc");
  EXPECT_EQ(Clipboard()->AsText(), "pasted");
  EXPECT_TRUE(grid->journal.empty());

  grid->edit_limit = 0;  // the next cell may be edited again
  headless::press_key(VK_DOWN);
  headless::type_text("q");
  EXPECT_EQ(editor()->Text(), "q");
}

TEST_F(EditorTest, TypingOnTheGridStartsTheEditorWithThatCharacter) {
  grid->SetOptions(grid->Options() + TZGridOptions{goEditing});
  headless::type_text("k");
  pump();
  EXPECT_TRUE(grid->EditorMode());
  ASSERT_NE(editor(), nullptr);
  // The character replaces the cell's "abc" instead of being added to it, and is sent back at
  // once.
  EXPECT_EQ(editor()->Text(), "k");
  EXPECT_EQ(grid->texts[std::make_pair(1, 1)], "k");

  headless::press_key(VK_ESCAPE);  // escape goes to the grid; Return there ends editing
  headless::press_key(VK_RETURN);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_FALSE(editor()->Visible());
  EXPECT_TRUE(grid->Focused());
}

TEST_F(EditorTest, ClickingTheCurrentCellTwiceCountsAsADoubleClick) {
  grid->SetOptions(grid->Options() + TZGridOptions{goEditing});
  int double_clicks = 0;
  grid->OnDblClick = [&](TObject*) { ++double_clicks; };
  // The point (70, 30) lies in cell (1, 1), which starts at (65, 25).
  headless::click(at(70, 30));  // the current cell: the editor appears under the mouse
  ASSERT_NE(editor(), nullptr);
  EXPECT_TRUE(editor()->Visible());
  headless::click(at(70, 30));  // lands on the editor
  // The two clicks reach different windows, yet the grid must report them as one double click.
  EXPECT_EQ(double_clicks, 1);
}

}  // namespace
