/*
 * Checks the grid's counts, sizes, scroll positions, hit tests and streaming without simulated
 * keys or mouse. The tests call setters or send scroll messages through Perform, then read back
 * counts, cell rectangles and the first visible cell. Refusals are read as text through
 * grid_operation_error_of. The expected numbers rest on the fixture's geometry: a cell takes its
 * size plus one pixel of line, so nine 25-pixel data rows fit below the fixed row in 250 pixels.
 */
#include <gtest/gtest.h>

#include <functional>

#include "grid_fixture.h"
#include "platform/classes/memory_stream.h"

namespace {

// Gives the message of an EInvalidZGridOperation, or an empty string when f raises nothing. Other
// exception types pass through and fail the test.
template <class F>
std::string grid_operation_error_of(F&& f) {
  try {
    f();
  } catch (const EInvalidZGridOperation& e) {
    return e.Message.c_str();
  }
  return "";
}

TEST_F(GridTest, CountsBelowOneBecomeOneAndBadFixedCountsRaise) {
  grid->SetColCount(0);
  EXPECT_EQ(grid->ColCount(), 1);
  EXPECT_EQ(grid->FixedCols(), 0);
  grid->SetColCount(5);
  grid->SetFixedCols(1);

  struct Case {
    const char* name;
    std::function<void()> action;
    const char* message;
  };
  const Case cases[] = {
      {"fixed cols = count", [&] { grid->SetFixedCols(grid->ColCount()); }, SFixedColTooBig},
      {"fixed rows = count", [&] { grid->SetFixedRows(grid->RowCount()); }, SFixedRowTooBig},
      {"negative fixed", [&] { grid->SetFixedCols(-1); }, SIndexOutOfRange},
      {"width past the end", [&] { grid->SetColWidths(5, 10); }, SIndexOutOfRange},
      {"height before the start", [&] { grid->SetRowHeights(-1, 10); }, SIndexOutOfRange},
      {"current cell outside", [&] { grid->SetCol(9); }, SIndexOutOfRange},
      {"selection outside",
       [&] {
         // Rows run from 0 to 4, so a bottom of 5 is one past the end.
         grid->SetSelection({1, 1, 2, 5});
       },
       SIndexOutOfRange},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_operation_error_of(c.action), c.message) << c.name;
  // The cases share one grid, so this also checks that no refused call left a change behind.
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(grid->Col(), 1);
}

// The fixture's SizeChanged override throws here; the grid must put the counts back and still let
// the exception reach the caller.
TEST_F(GridTest, AFailingSizeChangeRestoresTheOldCounts) {
  grid->fail_size_change = true;
  EXPECT_EQ(grid_operation_error_of([&] { grid->SetRowCount(20); }), "refused");
  EXPECT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(grid->ColCount(), 5);
  grid->fail_size_change = false;

  grid->SetColWidths(1, 10);  // stored widths exist from now on and must grow with the count
  // Three fixed columns differ from the initial one, so the check below tells a restored value
  // from a reset one.
  grid->SetFixedCols(3);
  EXPECT_EQ(grid_operation_error_of([&] { grid->SetColCount(MaxGridExtents + 1); }), SGridTooLarge);
  EXPECT_EQ(grid->ColCount(), 5);
  EXPECT_EQ(grid->FixedCols(), 3);
  EXPECT_EQ(grid->ColWidths(1), 10);
  EXPECT_EQ(grid->ColWidths(4), 64);
}

TEST_F(GridTest, ShrinkingKeepsTheCurrentCellAndFirstRowInsideTheTable) {
  grid->SetRowCount(100);
  // Row 80 becomes the last of nine full rows, which puts the first at 80 - 8 = 72.
  grid->SetRow(80);
  EXPECT_EQ(grid->TopRow(), 72);
  grid->SetRowCount(30);
  EXPECT_EQ(grid->Row(), 29);
  EXPECT_EQ(grid->TopRow(), 21);  // nine rows still show, the last one fully
  EXPECT_EQ(grid->VisibleRowCount(), 9);
}

TEST_F(GridTest, InsertingAndDeletingRowsKeepsTheCurrentCellOnItsContent) {
  grid->SetRowCount(10);
  grid->SetRowHeights(3, 40);
  grid->SetRow(5);
  // Three rows go in before row 2 and push the later ones down: the current row from 5 to 8, the
  // 40-pixel height from row 3 to 6.
  grid->AdjustSize(2, 3, true);
  EXPECT_EQ(grid->RowCount(), 13);
  EXPECT_EQ(grid->Row(), 8);
  EXPECT_EQ(grid->RowHeights(6), 40);
  EXPECT_EQ(grid->RowHeights(3), 24);
  // Rows 6 to 8 go. The current cell was on 8 and lands on 6, the index where the deletion began.
  grid->AdjustSize(6, -3, true);  // takes the current row with it
  EXPECT_EQ(grid->RowCount(), 10);
  EXPECT_EQ(grid->Row(), 6);
  EXPECT_EQ(grid->RowHeights(6), 24);
  // Row 0 is fixed, and five rows from 8 would reach past the last row, 9; both calls are refused.
  EXPECT_EQ(grid_operation_error_of([&] { grid->AdjustSize(0, -1, true); }), STooManyDeleted);
  EXPECT_EQ(grid_operation_error_of([&] { grid->AdjustSize(8, -5, true); }), STooManyDeleted);
  EXPECT_EQ(grid->RowCount(), 10);
}

// A descendant whose widths come from its own layout: hidden columns of
// width 0 and a stored array that says something else.
class OwnWidthsTest : public GridTest {
 protected:
  // The base SetUp must run first because it creates the grid. Code that read the stored 500 for
  // column 3 instead of asking GetColWidths would show up in the results.
  void SetUp() override {
    GridTest::SetUp();
    grid->SetColCount(10);
    grid->SetColWidths(3, 500);  // stored, but not what the descendant answers
    grid->own_widths = {30, 100, 0, 50, 80, 40, 0, 0, 60, 70};
  }
};

TEST_F(OwnWidthsTest, HitTestsAndCellRectanglesUseTheDescendantsWidths) {
  EXPECT_EQ(grid->ColWidths(3), 50);
  EXPECT_EQ(grid->MouseCoord(35, 5).X, 1);
  EXPECT_EQ(grid->MouseCoord(140, 30), (TZGridCoord{3, 1}));  // column 2 has no width
  EXPECT_EQ(grid->MouseCoord(5, 300), (TZGridCoord{-1, -1}));
  // A hidden column still adds its line pixel: 31 + 101 + 1 = 133.
  EXPECT_EQ(grid->CellRect(3, 1), Rect(133, 25, 183, 49));
  EXPECT_TRUE(grid->CellRect(9, 1).IsEmpty());  // beyond the client area
  // Columns 1 to 7 end by pixel 308, the hidden ones counted; column 8 would need 368 of the 330.
  EXPECT_EQ(grid->VisibleColCount(), 7);

  TZGridDrawInfo info;
  grid->CalcDrawInfo(info);
  // Counting back from 9 in the 299 pixels beside the fixed column, columns 9 to 4 take 256 and
  // column 3 would make 307.
  EXPECT_EQ(grid->CalcMaxTopLeft({9, 4}, info), (TZGridCoord{4, 1}));
  EXPECT_EQ(grid->CalcMaxTopLeft({7, 4}, info).X, 1);
  // 180 pixels show column 3 alone after the fixed one; the hidden column 2
  // before it is no first column of its own.
  grid->CalcDrawInfoXY(info, 180, 250);
  // Of the 149 pixels left, columns 3 and 2 take 52 and column 1 would make 153, so the count back
  // ends on hidden column 2 and the answer moves on to 3.
  EXPECT_EQ(grid->CalcMaxTopLeft({3, 4}, info).X, 3);
}

TEST_F(OwnWidthsTest, ScrollingStepsOverHiddenColumnsAndStopsAtTheLastPage) {
  grid->Perform(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(grid->LeftCol(), 3);
  grid->Perform(WM_HSCROLL, SB_LINEUP);
  EXPECT_EQ(grid->LeftCol(), 1);
  grid->Perform(WM_HSCROLL, SB_BOTTOM);
  EXPECT_EQ(grid->LeftCol(), 4);
  grid->Perform(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(grid->LeftCol(), 4);
  // First columns 1 to 4 are spread over positions 0 to 127, so the last page sits at 127.
  EXPECT_EQ(GetScrollPos(grid->Handle(), SB_HORZ), 127);
  grid->Perform(WM_HSCROLL, SB_THUMBPOSITION | (100 << 16));
  EXPECT_EQ(grid->LeftCol(), 3);  // 1 + 100 * 3 / 127
  grid->Perform(WM_HSCROLL, SB_THUMBPOSITION | (64 << 16));
  EXPECT_EQ(grid->LeftCol(), 1);  // 1 + 64 * 3 / 127 = 2 is hidden: stepped over towards the move
}

TEST_F(OwnWidthsTest, ColWidthsAreStreamedAsTheDescendantAnswersThem) {
  TMemoryStream stream;
  stream.WriteComponent(grid);
  stream.SetPosition(0);
  TTestGrid copy(nullptr);
  stream.ReadComponent(&copy);
  ASSERT_EQ(copy.ColCount(), 10);
  // The copy has no own_widths and answers from what it read, so column 3 must be 50, not 500.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(copy.ColWidths(i), grid->ColWidths(i)) << i;

  // Without stored widths nothing is written.
  TMemoryStream plain;
  TTestGrid fresh(nullptr);
  plain.WriteComponent(&fresh);
  // The length is passed explicitly because a zero byte in binary data would end a C string early.
  AnsiString bytes(static_cast<const char*>(plain.Memory()), static_cast<size_t>(plain.Size()));
  EXPECT_EQ(bytes.find("ColWidths"), AnsiString::npos);
}

TEST_F(GridTest, WhenEveryCellFitsTheScrollBarsStayAtZero) {
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, &si));
  EXPECT_EQ(si.nMax, 0);
  grid->UpdateScrollPos();  // maximum first row = fixed rows: no division
  EXPECT_EQ(GetScrollPos(grid->Handle(), SB_VERT), 0);

  grid->SetRowCount(100);
  si.fMask = SIF_ALL;
  GetScrollInfo(grid->Handle(), SB_VERT, &si);
  EXPECT_EQ(si.nMax, 127);
  grid->SetTopRow(46);  // half of 1 .. 91
  // (46 - 1) * 127 / (91 - 1) is 63.5, cut to 63.
  EXPECT_EQ(GetScrollPos(grid->Handle(), SB_VERT), 63);
}

// A single column leaves no other first column to go to, so scrolling changes a pixel offset
// inside it and LeftCol stays 0.
TEST_F(GridTest, ASingleColumnScrollsByPixels) {
  grid->SetFixedCols(0);
  grid->SetColCount(1);
  grid->SetColWidths(0, 500);
  grid->Perform(WM_HSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(grid->ColOffset(), 170);  // 500 - 330 at most
  grid->Perform(WM_HSCROLL, SB_TOP);
  EXPECT_EQ(grid->ColOffset(), 0);
  grid->Perform(WM_HSCROLL, SB_THUMBPOSITION | (40 << 16));
  EXPECT_EQ(grid->ColOffset(), 40);
  // At offset 40 the cell would span -40 to 460; only the part inside the client area is answered.
  EXPECT_EQ(grid->CellRect(0, 1), Rect(0, 25, 330, 49));
  grid->Perform(WM_HSCROLL, SB_BOTTOM);
  EXPECT_EQ(grid->CellRect(0, 1), Rect(0, 25, 330, 49));  // ends exactly at the client edge
  EXPECT_EQ(grid->LeftCol(), 0);
}

TEST_F(GridTest, MovingAndDeletingColumnsCarryTheirWidthsAndTheCurrentCell) {
  grid->SetColWidths(1, 11);
  grid->SetColWidths(2, 22);
  grid->SetCol(2);
  // Column 2 is taken out and put back at 4, so the old columns 3 and 4 slide down to 2 and 3.
  grid->MoveColumn(2, 4);
  EXPECT_EQ(grid->ColWidths(4), 22);
  EXPECT_EQ(grid->ColWidths(2), 64);
  EXPECT_EQ(grid->Col(), 4);
  grid->DeleteColumn(1);
  EXPECT_EQ(grid->ColCount(), 4);
  EXPECT_EQ(grid->ColWidths(3), 22);
  EXPECT_EQ(grid->Col(), 3);
}

}  // namespace
