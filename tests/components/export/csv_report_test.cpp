/*
 * Checks the CSV reporter by giving it small hand-built tables and comparing the exact bytes it
 * writes. A cell made by member carries an index, the grid turns that index into a text, and
 * csv_of runs the export into a memory stream and reads it back. The expected strings fix the
 * rules for spans, nested cells, quoting, trailing empty fields and code page conversion. The last
 * test covers a table without rows and the variant that writes a file.
 */
#include "components/export/csv_report.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_grid.h"
#include "platform/classes/memory_stream.h"
#include "temp_folder.h"

namespace {

using namespace export_test;

struct CsvTextGrid : FakeGrid {
  std::vector<std::string> texts;
  CsvTextGrid() {
    // Looks the text up at call time, so a test can set texts after construction; an index outside
    // them throws.
    member_of = [this](TDimAxis, int s, int) {
      return AnsiString(texts.at(static_cast<size_t>(s)));
    };
  }
};

cell_desc_t member(int n, int col_span = 1, int row_span = 1, int nesting = 0) {
  return cell(ck_horizontal_value, n, 0, col_span, row_span, 2, nesting);
}

std::string csv_of(const data_table_t& t, const FakeGrid& grid, bool oem = false,
                   char separator = ';') {
  const style_list_t list = styles();
  TZervaCSVReport report(oem, separator);
  report.set_stream(std::make_unique<TMemoryStream>());
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
  EXPECT_TRUE(report.export_data({&t, &list, &grid}));
  TStream& s = *report.stream();
  std::string out(static_cast<size_t>(s.Size()), '\0');
  s.ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
  return out;
}

TEST(CsvReport, FieldsSpansAndCoveredColumns) {
  CsvTextGrid grid;
  grid.texts = {"a", "b", "c", "", "text", "x", "R", "y", "z"};
  EXPECT_EQ(csv_of(table({{member(0), member(1), member(2)}}), grid), "a;b;c\r\n");
  // Empty fields at the end of a line are dropped with their separators: "a;b;" becomes "a;b".
  EXPECT_EQ(csv_of(table({{member(0), member(1), member(3)}}), grid), "a;b\r\n");
  EXPECT_EQ(csv_of(table({{member(4, 3), member(5)}}), grid), "text;;;x\r\n");
  // "R" spans two rows, so the second line keeps its column as an empty field and the next cells
  // move right.
  EXPECT_EQ(csv_of(table({{member(6, 1, 2), member(0), member(1)}, {member(7), member(8)}}), grid),
            "R;a;b\r\n;y;z\r\n");
  EXPECT_EQ(csv_of(table({{member(0), member(6, 1, 2), member(1)}, {member(7), member(8)}}), grid),
            "a;R;b\r\ny;;z\r\n");
  EXPECT_EQ(csv_of(table({{member(0)}, {member(3), member(3)}}), grid), "a\r\n\r\n");
}

TEST(CsvReport, AContainerWritesItsNestedCellsAsFields) {
  CsvTextGrid grid;
  grid.texts = {"", "H1", "H2", "H3", "v"};
  // The container writes no field of its own, only its nested cells do, so five cells give four
  // fields.
  EXPECT_EQ(csv_of(table({{member(4), cell(ck_container, 0, 0, 2, 1, 1), member(1, 1, 1, 1),
                           member(2, 1, 1, 1), member(3, 1, 1, 1)},
                          {member(4), member(4), member(4), member(4)}}),
                   grid),
            "v;H1;H2;H3\r\nv;v;v;v\r\n");
}

TEST(CsvReport, FieldsThatWouldBreakTheLineAreQuoted) {
  CsvTextGrid grid;
  grid.texts = {"a;b", "say \"hi\"", "two\r\nlines", "ends;", "plain"};
  EXPECT_EQ(csv_of(table({{member(0), member(1), member(2), member(4), member(3)}}), grid),
            "\"a;b\";\"say \"\"hi\"\"\";\"two\r\nlines\";plain;\"ends;\"\r\n");
  // Quoting depends on the separator in use: with a comma, a semicolon is plain text.
  EXPECT_EQ(csv_of(table({{member(0), member(4)}}), grid, false, ','), "a;b,plain\r\n");
}

TEST(CsvReport, CodePageOutputConvertsTheWholeLine) {
  CsvTextGrid grid;
  grid.texts = {"\u00E9", "\u00FC"};
  EXPECT_EQ(csv_of(table({{member(0), member(1)}}), grid, true), "\x82;\x81\r\n");
}

TEST(CsvReport, NoRowsLeaveTheStreamAloneAndTheFileVariantUsesSemicolons) {
  FakeGrid grid;
  const style_list_t list = styles();
  const data_table_t none = table({});
  TZervaCSVReport report;
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer("old", 3);
  report.set_stream(std::move(stream));
  EXPECT_TRUE(report.export_data({&none, &list, &grid}));
  EXPECT_EQ(report.stream()->Size(), 3);

  TempFolder folder;
  TZervaCSVFileReport file(folder.file("grid.csv"));
  const data_table_t t = table({{cell(ck_title, 0, 0), cell(ck_totals, 0, 0)}});
  EXPECT_TRUE(file.export_data({&t, &list, &grid}));
  EXPECT_EQ(read_file(folder.file("grid.csv")), "Title;Totals\r\n");
}

}  // namespace
