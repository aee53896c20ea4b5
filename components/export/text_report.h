// The fixed-width text reporter: writes the export model as a plain-text
// table, one line per model row, every column padded to a common width;
// cells spanning columns or rows are one field, and on request box borders
// run around and between the cells (with junctions, corners and crosses
// where lines meet). A container cell shows its nested cells' texts joined
// by bars.
//
// Widths count characters (UTF-8). With oem the output is in code page 437:
// cell texts are converted and borders use its box-drawing characters.
#pragma once

#include "components/export/file_report.h"
#include "components/export/zerva_reporter.h"

class TZervaTextReport : public TZervaStreamReport {
 public:
  explicit TZervaTextReport(bool borders = false, bool oem = false) : borders(borders), oem(oem) {}

  // Empties the stream, writes the table into it and rewinds it; true.
  // Exception "Content does not fit into column!" for a model whose cell
  // texts cannot be fitted; ".\zervaexporttext border number is out of
  // bounds" for one whose row spans reach past the last row (with borders).
  // The model's and the stream's errors pass through.
  bool export_data(const exp_data_t& data) override;

  bool borders;
  bool oem;
};

class TZervaTextFileReport : public TZervaFileReport<TZervaTextReport> {
 public:
  explicit TZervaTextFileReport(const AnsiString& file_name, bool borders = false, bool oem = false)
      : TZervaFileReport<TZervaTextReport>(file_name, borders, oem) {}
};
