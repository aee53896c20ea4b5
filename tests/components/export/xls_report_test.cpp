/*
 * Exports small tables to a temporary folder and compares pieces of the HTML page that is read
 * back. A FakeGrid supplies the cell contents through functions that a test replaces, so the
 * expected attribute or class can be worked out from the test alone. page_of does the round trip,
 * and td_line and classes_of cut out the part to compare. Tests that look at the report object
 * afterwards, or that expect the export to fail, build the report themselves.
 */
#include "components/export/xls_report.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "components/export/file_report.h"
#include "fake_grid.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format_settings.h"
#include "temp_folder.h"

namespace {

using namespace export_test;

// A spreadsheet page written to a file and read back.
std::string page_of(const data_table_t& t, const FakeGrid& grid,
                    const style_list_t& list = styles()) {
  // Declared before the report, so it is destroyed after it and the folder outlives the object
  // that writes into it.
  TempFolder folder;
  TFileHTMLReport<TZervaXLSReport> report(folder.file("sheet.xls"), "");
  EXPECT_TRUE(report.export_data({&t, &list, &grid}));
  return read_file(folder.file("sheet.xls"));
}

// The TD line of the first cell of the last row.
std::string td_line(const std::string& page) {
  // The last row is searched from the end, then its first cell forwards. The returned line stops
  // before the line break. A page without a row makes both searches give npos, and substr then
  // throws std::out_of_range.
  const size_t start = page.rfind("<TR>");
  const size_t td = page.find("<TD", start);
  return page.substr(td, page.find("\r\n", td) - td);
}

// The class names of the CSS comments, in order.
std::vector<std::string> classes_of(const std::string& page) {
  std::vector<std::string> out;
  // The name starts three characters after the comment opens and runs to the next space, so a
  // comment starting with kvcs5 and a space yields "kvcs5".
  for (size_t at = page.find("/* "); at != std::string::npos; at = page.find("/* ", at + 1))
    out.push_back(page.substr(at + 3, page.find(' ', at + 3) - at - 3));
  return out;
}

TEST(XlsReport, ElementClassesComeFirstThenPairsInOrderOfUse) {
  FakeGrid grid;
  // The integer cell needs a numeric member value; the grid's default texts would make the export
  // throw.
  grid.member_value_of = [](TDimAxis, int, int) { return Variant(5); };
  const std::string page =
      page_of(table({{cell(ck_vertical_value, 0, 0, 1, 1, 2, 0, oft_Integer), data(0, 0, 8),
                      data(1, 0, 7), data(2, 0, 8), cell(ck_empty, 3, 0, 1, 1, 0, 0, oft_Float)}}),
              grid, styles(2));
  // The six element classes come first, from kvcs5 down to kvcs0. The five cells then add four
  // pairs, because the third data cell uses style 8 again and its pair is already listed.
  EXPECT_EQ(classes_of(page),
            (std::vector<std::string>{"kvcs5", "kvcs4", "kvcs3", "kvcs2", "kvcs1", "kvcs0",
                                      "kvcs2_int", "kvcs8_dbl", "kvcs7_dbl", "kvcs0_dbl"}));
  EXPECT_NE(page.find(".kvcs5 { font-size: 20; }\r\n.kvcs5 { mso-number-format: \"\\@\"; }\r\n"),
            std::string::npos);
  EXPECT_NE(page.find(".kvcs2_int { mso-number-format: General; }"), std::string::npos);
  EXPECT_NE(page.find(".kvcs7_dbl { mso-number-format: Standard; }"), std::string::npos);
  EXPECT_NE(page.find("<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\r\n"),
            std::string::npos);
  // An empty cell still gets its pair class, but no x:num attribute.
  EXPECT_NE(page.find("<TD class=\"kvcs0_dbl\" NOWRAP></TD>"), std::string::npos);
}

TEST(XlsReport, NumbersTravelInTheAttributeWithAPointInEveryLocale) {
  FakeGrid grid;
  grid.value_of = [](int, int) { return exp_cell_value_t{2.5, 0}; };
  // The text setlocale returns may be overwritten by the next call, so it is copied before the
  // locale changes.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8");
  FormatSettings().DecimalSeparator = ',';
  const std::string page = page_of(table({{data(0, 0)}}), grid);
  // Both settings are process-wide and are put back before the checks, because GTEST_SKIP leaves
  // the test at once.
  FormatSettings().DecimalSeparator = '.';
  std::setlocale(LC_ALL, saved.c_str());
  // 2.5 is written with six decimals and a point, although the format settings, and the C locale
  // where installed, ask for a comma.
  EXPECT_EQ(td_line(page), "<TD class=\"kvcs7_dbl\" x:num=2.500000></TD>");
  if (!german)
    GTEST_SKIP() << "de_DE.UTF-8 is not installed; only the format settings used a comma";
}

TEST(XlsReport, ValueAttributeAndContentsFollowTheValueType) {
  FakeGrid grid;
  grid.value_of = [](int, int) { return exp_cell_value_t{0, 4}; };
  // The value 1 selects the date. The date cells pass 1 as their third argument where the other
  // member cells pass 0.
  grid.member_value_of = [](TDimAxis, int s, int) -> Variant {
    if (s == 1) return Variant(TDateTime(45000.0));
    return Variant(1234);
  };
  grid.header = "{\\rtf1 x}";
  struct Case {
    cell_desc_t cell;
    std::string td;
  };
  // A string type puts the text between the tags and leaves the style class without a suffix.
  // Integer and date types put the number into x:num and leave the contents empty. The header
  // shows the plain text of its RTF, and its width of 2 becomes COLSPAN=2.
  const Case cases[] = {
      {cell(ck_data, 0, 0, 1, 1, 7, 0, oft_String), "<TD class=\"kvcs7\">#S4</TD>"},
      {cell(ck_vertical_value, 0, 0, 1, 1, 2, 0, oft_Integer),
       "<TD class=\"kvcs2_int\" x:num=1234></TD>"},
      {cell(ck_vertical_value, 0, 0, 1, 1, 2, 0, oft_String), "<TD class=\"kvcs2\">v0.0</TD>"},
      {cell(ck_vertical_value, 0, 1, 1, 1, 2, 0, oft_Date),
       "<TD class=\"kvcs2_date\" x:num=45000></TD>"},
      {cell(ck_header, 0, 0, 2, 1, 5), "<TD COLSPAN=2 class=\"kvcs5\">x</TD>"},
  };
  for (const Case& c : cases) EXPECT_EQ(td_line(page_of(table({{c.cell}}), grid)), c.td) << c.td;
  EXPECT_NE(page_of(table({{cell(ck_vertical_value, 0, 1, 1, 1, 2, 0, oft_Date)}}), grid)
                .find(".kvcs2_date { mso-number-format: \"Short Date\"; }"),
            std::string::npos);
}

TEST(XlsReport, EachExportStartsAFreshPairList) {
  FakeGrid grid;
  const style_list_t list = styles(2);
  const data_table_t first = table({{data(0, 0, 8)}});
  const data_table_t second = table({{data(0, 0, 7)}});
  TempFolder folder;
  TFileHTMLReport<TZervaXLSReport> report(folder.file("sheet.xls"), "");
  report.export_data({&first, &list, &grid});
  report.export_data({&second, &list, &grid});
  // Six element classes and one pair make 7. Had the pair of the first export been kept, there
  // would be 8 and kvcs8 would show up in the page.
  ASSERT_EQ(report.additional_styles().size(), 7u);
  EXPECT_EQ(report.additional_styles().back().style, 7);
  EXPECT_EQ(read_file(folder.file("sheet.xls")).find("kvcs8"), std::string::npos);
}

TEST(XlsReport, AValueThatIsNoNumberFailsTheExportAndLeavesNoFile) {
  FakeGrid grid;  // member values are texts
  const style_list_t list = styles();
  const data_table_t t = table({{cell(ck_vertical_value, 0, 0, 1, 1, 2, 0, oft_Integer)}});
  TempFolder folder;
  TFileHTMLReport<TZervaXLSReport> report(folder.file("sheet.xls"), "");
  EXPECT_THROW(report.export_data({&t, &list, &grid}), EVariantTypeCastError);
  // Listing the whole folder also catches a partly written file under another name.
  EXPECT_TRUE(folder.names().empty());
}

TEST(XlsReport, NumberFormatsByValueType) {
  EXPECT_EQ(std::string(mso_number_format(oft_DateTime)), "\"d\\/m\\/yyyy\\\\ h\\:mm\"");
  EXPECT_EQ(std::string(mso_number_format(oft_Time)), "\"Short Time\"");
  EXPECT_EQ(std::string(mso_number_format(oft_Currency)), "Currency");
  // A type without a format gives an empty text rather than null, from which a std::string could
  // not be built.
  EXPECT_EQ(std::string(mso_number_format(static_cast<TOLAPFieldType>(11))), "");
}

}  // namespace
