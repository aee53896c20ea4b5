// The separator-delimited reporter: writes the export model as one line per
// model row and one field per grid column, fields joined by a separator.
// A cell spanning n columns is its text and n - 1 empty fields; a column
// covered by a cell from a row above is an empty field; empty fields at the
// end of a line are cut. A field that holds the separator, a double quote or
// a line break is quoted (quotes doubled), so every text reads back whole.
#pragma once

#include "components/export/file_report.h"
#include "components/export/zerva_reporter.h"

class TZervaCSVReport : public TZervaStreamReport {
 public:
  explicit TZervaCSVReport(bool oem = false, char separator = ';')
      : oem(oem), separator(separator) {}

  // Writes the table into the stream (emptied first) and rewinds it; true.
  // A model without rows leaves the stream untouched. The model's and the
  // stream's errors pass through.
  bool export_data(const exp_data_t& data) override;

  // Lines in code page 437 instead of UTF-8.
  bool oem;
  char separator;
};

class TZervaCSVFileReport : public TZervaFileReport<TZervaCSVReport> {
 public:
  explicit TZervaCSVFileReport(const AnsiString& file_name, bool oem = false, char separator = ';')
      : TZervaFileReport<TZervaCSVReport>(file_name, oem, separator) {}
};
