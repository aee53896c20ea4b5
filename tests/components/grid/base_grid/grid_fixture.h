// Shared test fixture: a small grid descendant on a top-level window of the
// headless screen. The descendant paints "col,row" in each cell, keeps the
// texts it is given back by the editor, and may take its column widths from
// a table of its own instead of the grid's stored widths.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "components/grid/base_grid/zcustom_grid.h"
#include "components/grid/base_grid/zinplace_edit.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/canvas.h"

class TTestGrid : public TZCustomGrid {
  ZERVA_CLASS(TTestGrid, TZCustomGrid)

  explicit TTestGrid(TComponent* owner) : TZCustomGrid(owner) {}

  // Widths the descendant answers from its own layout (none: the grid's).
  std::vector<int> own_widths;
  std::map<std::pair<int, int>, std::string> texts;
  std::vector<std::string> journal;
  int edit_limit = 0;
  int painted = 0;

  using TZCustomGrid::AdjustSize;
  using TZCustomGrid::CalcDrawInfo;
  using TZCustomGrid::ChangeSize;
  using TZCustomGrid::UpdateScrollPos;

 protected:
  int GetColWidths(int index) override {
    if (index >= 0 && index < static_cast<int>(own_widths.size())) return own_widths[index];
    return TZCustomGrid::GetColWidths(index);
  }
  void DrawCell(int col, int row, const TRect& rect, TZGridDrawState) override {
    ++painted;
    Canvas()->TextOut(rect.Left + 2, rect.Top + 2,
                      (std::to_string(col) + "," + std::to_string(row)).c_str());
  }
  AnsiString GetEditText(int col, int row) override {
    auto it = texts.find({col, row});
    return it == texts.end() ? AnsiString() : AnsiString(it->second.c_str());
  }
  void SetEditText(int col, int row, const AnsiString& value) override {
    texts[{col, row}] = value.c_str();
    journal.push_back("set " + std::to_string(col) + "," + std::to_string(row) + "=" +
                      value.c_str());
  }
  int GetEditLimit() override { return edit_limit; }
  void SizeChanged(int old_cols, int old_rows) override {
    journal.push_back("size " + std::to_string(old_cols) + "x" + std::to_string(old_rows));
    if (fail_size_change) throw EInvalidZGridOperation("refused");
  }

 public:
  bool fail_size_change = false;
};

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TCustomControl(nullptr);
    form->SetBounds(100, 100, 400, 300);
    form->HandleNeeded();
    grid = new TTestGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 330, 250);  // five 64-px columns and ten 24-px rows fit with their lines
    grid->HandleNeeded();
  }
  void TearDown() override {
    FreeAndNil(form);
    headless::reset();
  }
  static void pump() {
    while (DispatchPostedMessage()) {
    }
    PaintInvalidWindows();
  }
  TPoint at(int x, int y) const { return headless::screen_point(grid, x, y); }
  void focus() {
    grid->SetFocus();
    pump();
  }

  TCustomControl* form = nullptr;
  TTestGrid* grid = nullptr;
};
