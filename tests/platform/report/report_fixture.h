// A small cross-tab report: a title with "[DATE]", a page footer with
// "[PAGE#]", a master band over a master set and a cross band over a cross
// set, one text object "cross_cell" per cell. A4 portrait, margins of 36.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/report/fr_globals.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"

// Gives each test a running engine, one report and two data sets that merely count records, all
// under a common owner. Build sets the record counts and lays out the page, FillCells installs the
// callbacks that supply widths and texts, and the test then calls PrepareReport. The bands find
// their data sets by the names given in SetUp, and the callbacks read RecNo of both sets to learn
// which cell is being handled. FillCells replaces OnPrintColumn and OnBeforePrint, so a test that
// wraps or changes them must do so afterwards.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frStartEngine();
    owner.reset(new TComponent(nullptr));
    report = new TfrReport(owner.get());
    master_set = new TfrUserDataset(owner.get());
    master_set->SetName("master_dataset");
    cross_set = new TfrUserDataset(owner.get());
    cross_set->SetName("cross_dataset");
  }
  void TearDown() override {
    owner.reset();
    headless::reset_printers();
  }

  // Builds the report for rows x columns cells; cells read "r<row>c<col>".
  void Build(int rows, int columns, int row_height = 20) {
    master_set->SetRangeEndCount(rows);
    cross_set->SetRangeEndCount(columns);
    // Dropping the old pages lets a test call Build again on the same report.
    report->ClearPages();
    TfrPage* page = report->AddPage();
    page->Name = "main_page";
    page->ChangePaper(9, 0, 0, 7, poPortrait);
    page->pgMargins = Rect(36, 36, 36, 36);
    // Read only after paper and margins are set, since both follow from them: 36 and 684 here.
    const int L = page->LeftMargin(), W = page->PrintableWidth();
    auto* title = page->Add<TfrBandView>(btReportTitle);
    title->Name = "report_title";
    title->x = L, title->y = 20, title->dx = W, title->dy = row_height;
    auto* date = page->Add<TfrMemoView>();
    date->Name = "date_cell";
    date->Memo.SetText("[DATE]");
    date->x = L, date->y = 20, date->dx = W, date->dy = row_height;
    date->BandAlign = baLeft;
    auto* footer = page->Add<TfrBandView>(btPageFooter);
    footer->Name = "page_footer";
    footer->x = L, footer->y = 60, footer->dx = W, footer->dy = row_height;
    auto* page_no = page->Add<TfrMemoView>();
    page_no->Name = "page_no";
    page_no->Memo.SetText("[PAGE#]");
    page_no->x = L, page_no->y = 60, page_no->dx = W, page_no->dy = row_height;
    page_no->Alignment = frCenterAlign;
    page_no->BandAlign = baRight;
    auto* cross = page->Add<TfrBandView>(btCrossData);
    cross->Name = "cross_data_band";
    cross->DataSet = "cross_dataset";
    // The width of 5 is only a design value; OnPrintColumn supplies the real column widths.
    cross->x = L, cross->y = 0, cross->dx = 5, cross->dy = row_height;
    auto* master = page->Add<TfrBandView>(btMasterData);
    master->Name = "master_data_band";
    master->DataSet = "master_dataset";
    master->Stretched = true;
    master->x = L, master->y = 100, master->dx = W, master->dy = row_height;
    auto* cell = page->Add<TfrMemoView>();
    cell->Name = "cross_cell";
    cell->Memo.SetText("cross cell");
    // The cell sits where the master band's row and the cross band's column meet, and this
    // position ties it to both.
    cell->x = L, cell->y = 100, cell->dx = 5, cell->dy = row_height;
    cell->FrameTyp = frAllSides;
    cell->WordWrap = false;
    cell->Alignment = frVCenter;
  }

  // Cells get their text and the column width; callers add their own logs.
  void FillCells(std::vector<int> widths) {
    // Kept in a member because the callbacks run long after this call returns. There must be one
    // width per column, as the lookups are not range-checked.
    column_widths = std::move(widths);
    // Columns count from 1 here while RecNo counts from 0, hence the col - 1 below.
    report->OnPrintColumn = [this](int col, int& width) {
      log.push_back("column " + std::to_string(col));
      width = column_widths[static_cast<size_t>(col - 1)];
    };
    report->OnBeforePrint = [this](TStrings* memo, TfrView* view) {
      if (view->Name != "cross_cell") return;
      log.push_back("cell " + std::to_string(master_set->RecNo()) + "," +
                    std::to_string(cross_set->RecNo()));
      memo->SetText("r" + std::to_string(master_set->RecNo()) + "c" +
                    std::to_string(cross_set->RecNo()));
      // The cell gets the same width as its column, so neighbouring cells touch without
      // overlapping.
      view->dx = column_widths[static_cast<size_t>(cross_set->RecNo())];
    };
  }

  TOwnedPtr<TComponent> owner;
  TfrReport* report = nullptr;
  TfrUserDataset* master_set = nullptr;
  TfrUserDataset* cross_set = nullptr;
  std::vector<int> column_widths;
  std::vector<std::string> log;
};
