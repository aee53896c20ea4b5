/*
 * Checks what the reports write, mostly the HTML one, by exporting small tables and comparing the
 * resulting text. Each export takes a table, a style list and a grid together, and needs a target
 * stream set beforehand, except for the file reports, which open their own from a path.
 * Memory-backed exports are read back through content(), file exports through a temporary folder.
 * The later tests cover what the stream reports share and how a file report treats its target when
 * an export succeeds or fails.
 */
#include "components/export/html_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/export/csv_report.h"
#include "components/export/file_report.h"
#include "components/export/text_report.h"
#include "components/export/xls_report.h"
#include "components/foundation/zerva_exceptions.h"
#include "fake_grid.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "temp_folder.h"

namespace {

using namespace export_test;

// Reads the whole stream whatever its position. The rewind is needed because writing leaves the
// position at the end, where there would be nothing left to read.
std::string content(TStream* stream) {
  std::string s(static_cast<size_t>(stream->Size()), '\0');
  stream->SetPosition(0);
  stream->ReadBuffer(s.data(), static_cast<int64_t>(s.size()));
  return s;
}

// A page body and CSS written into memory.
struct MemoryHtml {
  // Hands both streams over to the report, which then owns them, and copies their contents out, so
  // callers may keep body or css after this object is gone.
  explicit MemoryHtml(const data_table_t& t, const style_list_t& list, const FakeGrid& grid) {
    report.set_stream(std::make_unique<TMemoryStream>());
    report.set_css_stream(std::make_unique<TMemoryStream>());
    // A non-fatal check, because gtest's ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(report.export_data({&t, &list, &grid}));
    body = content(report.stream());
    css = content(report.css_stream());
  }
  TZervaHTMLReport report;
  std::string body;
  std::string css;
};

// The TD line of a one-cell table.
std::string td_of(const cell_desc_t& c, const FakeGrid& grid) {
  // Cuts from the first "<TD" to the next line break. This works because line breaks inside a
  // cell's text are written as &#13;&#10;, and it suits only cells that fit on one line, so not
  // containers. If there were no cell, substr would throw.
  const std::string body = MemoryHtml(table({{c}}), styles(), grid).body;
  const size_t start = body.find("<TD");
  return body.substr(start, body.find("\r\n", start) - start);
}

// Compares a whole page byte by byte, so any change in line order, indentation or attributes has
// to be made here too.
TEST(HtmlReport, FilePageHasItsExactLinesAndTabs) {
  TempFolder folder;
  FakeGrid grid;
  style_list_t list;
  style_item_t body;
  body.name = "body";
  list.add(body);
  // The list counts one style, so the CSS holds only kvcs0, yet the entry at index 7 can still be
  // filled and read. That is why the data cells show "0.00" and "1.00" and carry class kvcs7
  // without a rule for it.
  list.items[7].format = "0.00";
  // The container opens a nested table, and the cell after it, with nesting 1, is written inside
  // that table. The empty third row produces no TR at all, so five rows here become four in the
  // outer table.
  data_table_t t = table({
      {cell(ck_title, 0, 0, 3, 1, 4)},
      {cell(ck_empty, 0, 0, 1, 1, 0), cell(ck_container, 0, 0, 2, 1, 1),
       cell(ck_dim_title, da_horizontal, 0, 1, 1, 1, 1)},
      {},
      {cell(ck_dim_title, da_vertical, 0, 1, 1, 1), cell(ck_fact_heading, 0, 0, 1, 1, 3),
       cell(ck_fact_heading, 1, 0, 1, 1, 3)},
      {cell(ck_vertical_value, 0, 0), data(0, 0), data(1, 0)},
  });
  grid.title = "Tom & Jerry <1>";
  TFileHTMLReport<TZervaHTMLReport> report(folder.file("page.html"), "chart.png");
  // The head's title comes from the report and the title cell from the grid; setting both shows
  // that each place escapes its text.
  report.title = grid.title;
  ASSERT_TRUE(report.export_data({&t, &list, &grid}));
  // The file is read while the report still exists, so the export itself must have brought
  // everything to disk.
  EXPECT_EQ(read_file(folder.file("page.html")),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
            "<html >\r\n"
            "<head>\r\n"
            "<title>Tom &amp; Jerry &lt;1&gt;</title>\r\n"
            "<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>\r\n"
            "<STYLE type=\"text/css\">\r\n"
            "<!--\r\n"
            "\r\n"
            "/* kvcs0 - body */\r\n"
            ".kvcs0 { background: #FFFFFF; }\r\n"
            ".kvcs0 { color: #000000; }\r\n"
            ".kvcs0 { font: normal; }\r\n"
            ".kvcs0 { text-align: left; }\r\n"
            ".kvcs0 { vertical-align: top; }\r\n"
            ".kvcs0 { font-size: 20; }\r\n"
            "-->\r\n"
            "</STYLE>\r\n"
            "</head>\r\n"
            "<body class=\"kvcs0\">\r\n"
            "\t<TABLE border=1 CELLPADDING=2 CELLSPACING=0>\r\n"
            "\t\t<TR>\r\n"
            "\t\t\t<TD COLSPAN=3 class=\"kvcs4\" NOWRAP>Tom &amp; Jerry &lt;1&gt;</TD>\r\n"
            "\t\t</TR>\r\n"
            "\t\t<TR>\r\n"
            "\t\t\t<TD class=\"kvcs0\" NOWRAP>&nbsp;</TD>\r\n"
            "\t\t\t<TD COLSPAN=2 class=\"kvcs1\" NOWRAP>\r\n"
            "\t\t\t\t<TABLE border=1 FRAME=\"rhs\" CELLPADDING=0 CELLSPACING=0>\r\n"
            "\t\t\t\t\t<TR>\r\n"
            "\t\t\t\t\t\t<TD class=\"kvcs1\">HDim0</TD>\r\n"
            "\t\t\t\t\t</TR>\r\n"
            "\t\t\t\t</TABLE>\r\n"
            "\t\t\t</TD>\r\n"
            "\t\t</TR>\r\n"
            "\t\t<TR>\r\n"
            "\t\t\t<TD class=\"kvcs1\">VDim0</TD>\r\n"
            "\t\t\t<TD class=\"kvcs3\">F0</TD>\r\n"
            "\t\t\t<TD class=\"kvcs3\">F1</TD>\r\n"
            "\t\t</TR>\r\n"
            "\t\t<TR>\r\n"
            "\t\t\t<TD class=\"kvcs2\">v0.0</TD>\r\n"
            "\t\t\t<TD class=\"kvcs7\">0.00</TD>\r\n"
            "\t\t\t<TD class=\"kvcs7\">1.00</TD>\r\n"
            "\t\t</TR>\r\n"
            "\t</TABLE>\r\n"
            "\t<br><br>\r\n"
            "\t<img SRC=\"chart.png\">\r\n"
            "</body>\r\n"
            "</html>\r\n");
}

// A report without a picture or title, and with a style list holding no entries, still gives a
// complete page; the title element is present but empty.
TEST(HtmlReport, WithoutPictureThePageEndsAfterTheTable) {
  TempFolder folder;
  FakeGrid grid;
  const style_list_t none;
  const data_table_t t = table({{cell(ck_title, 0, 0, 1, 1, 4)}});
  TFileHTMLReport<TZervaHTMLReport> report(folder.file("page.html"), "");
  ASSERT_TRUE(report.export_data({&t, &none, &grid}));
  const std::string page = read_file(folder.file("page.html"));
  EXPECT_NE(page.find("<title></title>\r\n<META"), std::string::npos);
  EXPECT_NE(page.find("\t</TABLE>\r\n</body>\r\n</html>\r\n"), std::string::npos);
  EXPECT_EQ(page.find("<br>"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
}

// Outer spaces become &nbsp; while inner ones stay. A space or a hyphen in the text adds NOWRAP,
// so "12-3" gets it and "123" does not. The last case has a tab and line breaks but neither a
// space nor a hyphen, and so may wrap.
TEST(HtmlReport, CellTextsAreEscapedAndSpacedTextsDoNotWrap) {
  FakeGrid grid;
  std::string member;
  // Captures member by reference, so assigning it in the loop changes what the grid answers next.
  grid.member_of = [&](TDimAxis, int, int) { return AnsiString(member); };
  const std::pair<std::string, std::string> cases[] = {
      {" a b ", "<TD class=\"kvcs2\" NOWRAP>&nbsp;a b&nbsp;</TD>"},
      {"12-3", "<TD class=\"kvcs2\" NOWRAP>12-3</TD>"},
      {"123", "<TD class=\"kvcs2\">123</TD>"},
      {"", "<TD class=\"kvcs2\">&nbsp;</TD>"},
      {"<b>&\"'\t\r\n", "<TD class=\"kvcs2\">&lt;b&gt;&amp;&quot;&#39;&#9;&#13;&#10;</TD>"},
  };
  for (const auto& [text, line] : cases) {
    member = text;
    // The table above lists lines without spans. The first four characters are "<TD ", and the
    // expected spans go right after them, ahead of the class.
    EXPECT_EQ(td_of(cell(ck_horizontal_value, 0, 0, 2, 3), grid),
              line.substr(0, 4) + "COLSPAN=2 ROWSPAN=3 " + line.substr(4))
        << text;
  }
}

// Text held as RTF is converted, and the tags that result are not escaped again, while a "<" from
// the text itself is. The footer lacks the backslash before rtf, so it counts as plain text: it is
// escaped whole and gets NOWRAP for its space.
TEST(HtmlReport, HeadersHeldAsRtfAreWrittenAsTheirHtml) {
  FakeGrid grid;
  grid.header = "{\\rtf1 {\\b A<}}";
  EXPECT_EQ(td_of(cell(ck_header, 0, 0, 1, 1, 5), grid), "<TD class=\"kvcs5\"><B>A&lt;</TD>");
  grid.footer = "{rtf <i>}";
  EXPECT_EQ(td_of(cell(ck_footer, 0, 0, 1, 1, 6), grid),
            "<TD class=\"kvcs6\" NOWRAP>{rtf &lt;i&gt;}</TD>");
}

TEST(HtmlReport, CssClassesCarryColoursBoldAndDoubledSize) {
  FakeGrid grid;
  style_list_t list = styles();
  // Blue sits in the high byte, so 0x0000FF must come out as #FF0000. Green, 0x00FF00, reads the
  // same in both orders and would not reveal a swap.
  list.items[1].bk_color = 0x0000FF;  // red in the platform's BGR order
  list.items[1].font_color = 0x00FF00;
  list.items[2].font_color = 0x00FF00;
  // Italic is set only to show that it leaves no trace in the CSS, unlike bold. The size of 12
  // below is written doubled, as 24.
  list.items[3].font_style = exp_fsBold | exp_fsItalic;
  list.items[3].font_size = 12;
  list.items[3].alignment = 2;
  list.items[4].name = "x */ y";
  // The CSS depends on the style list alone, so a table without rows is enough.
  const data_table_t t = table({});
  {
    const std::string css = MemoryHtml(t, list, grid).css;
    EXPECT_EQ(css.substr(0, 2), "\r\n");
    EXPECT_NE(css.find(".kvcs1 { background: #FF0000; }\r\n.kvcs1 { color: #00FF00; }"),
              std::string::npos);
    EXPECT_NE(
        css.find(".kvcs3 { text-align: center; }\r\n.kvcs3 { vertical-align: top; }\r\n"
                 ".kvcs3 { font-weight: bold; }\r\n.kvcs3 { font-size: 24; }\r\n\r\n/* kvcs4"),
        std::string::npos);
    EXPECT_NE(css.find("/* kvcs4 - x * / y */"), std::string::npos);
    EXPECT_EQ(css.find("italic"), std::string::npos);
    // Seven element styles and one data style make kvcs7 the last class, and nothing may follow
    // it.
    EXPECT_TRUE(css.ends_with("\r\n.kvcs7 { font-size: 20; }\r\n"));
  }
  TZervaHTMLReport report;
  // In monochrome, style 2, which has green text on the default white background, turns black.
  // Style 1 has a background colour of its own and keeps both that and its green text.
  report.monochrome = true;
  report.set_stream(std::make_unique<TMemoryStream>());
  report.set_css_stream(std::make_unique<TMemoryStream>());
  report.export_data({&t, &list, &grid});
  const std::string css = content(report.css_stream());
  EXPECT_NE(css.find(".kvcs1 { background: #FF0000; }"), std::string::npos);
  EXPECT_NE(css.find(".kvcs0 { background: #FFFFFF; }\r\n.kvcs0 { color: #000000; }"),
            std::string::npos);
  EXPECT_NE(css.find(".kvcs1 { color: #00FF00; }"), std::string::npos);
  EXPECT_NE(css.find(".kvcs2 { color: #000000; }"), std::string::npos);
}

// A head without CSS content links the style sheet file instead.
struct LinkingReport : TZervaHTMLReport {
  // Calls the header writer directly with a CSS stream that has nothing in it, the case in which a
  // link is written. The flush comes before reading so that the page stream holds the full head.
  std::string head() {
    TMemoryStream page;
    TMemoryStream css;
    write_html_header(&page, &css);
    flush();
    return content(&page);
  }
};

TEST(HtmlReport, WithoutCssTheHeadLinksTheStyleSheetFile) {
  LinkingReport report;
  // The quote checks that the file name is escaped, since it would otherwise end the href
  // attribute.
  report.css_file_name = "a\"b.css";
  EXPECT_TRUE(
      report.head().ends_with("http-equiv=Content-Type>\r\n<link rel=stylesheet type=text/css "
                              "href=\"a&quot;b.css\">\r\n</head>\r\n"));
}

// Every report goes through the same three steps: no stream, a stream but no table, then both. The
// last one must succeed on the same object, so a refused export may not leave it unusable.
TEST(StreamReports, WithoutAStreamOrAModelTheyRaiseInsteadOfWriting) {
  FakeGrid grid;
  const style_list_t list = styles();
  const data_table_t t = table({{cell(ck_title, 0, 0)}});
  TZervaHTMLReport html;
  TZervaXLSReport xls;
  TZervaTextReport text;
  TZervaCSVReport csv;
  for (TZervaStreamReport* report :
       std::initializer_list<TZervaStreamReport*>{&html, &xls, &text, &csv}) {
    EXPECT_THROW(report->export_data({&t, &list, &grid}), EOLAPValueError);
    TMemoryStream out;
    // Passed as a plain pointer, so the stream stays the test's own. The reports outlive it, which
    // is why the pointer is cleared before the end of each pass.
    report->set_stream(&out);
    EXPECT_THROW(report->export_data({nullptr, &list, &grid}), EOLAPValueError);
    EXPECT_TRUE(report->export_data({&t, &list, &grid}));
    EXPECT_GT(out.Size(), 0);
    report->set_stream(nullptr);
  }
}

// A provider whose data cells fail, as a dead grid's would.
struct FailingGrid : FakeGrid {
  FailingGrid() {
    // The return type has to be spelled out: a lambda that only throws would be deduced as void
    // and could not be stored in value_of.
    value_of = [](int, int) -> exp_cell_value_t { throw Exception("cell gone"); };
  }
};

TEST(FileReport, AFailedExportLeavesTheTargetAsItWasAndNothingElse) {
  TempFolder folder;
  const FailingGrid grid;
  const style_list_t list = styles();
  // The title row comes first and succeeds, so the export fails with part of the page already
  // produced.
  const data_table_t t = table({{cell(ck_title, 0, 0)}, {data(0, 0)}});
  write_file(folder.file("kept.html"), "previous");
  {
    TFileHTMLReport<TZervaHTMLReport> report(folder.file("kept.html"), "");
    EXPECT_THROW(report.export_data({&t, &list, &grid}), Exception);
    TFileHTMLReport<TZervaHTMLReport> fresh(folder.file("new.html"), "");
    EXPECT_THROW(fresh.export_data({&t, &list, &grid}), Exception);
  }
  // Listing the folder also proves that no partial or temporary file remains, neither beside the
  // existing target nor for the one that never existed.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.html"});
  EXPECT_EQ(read_file(folder.file("kept.html")), "previous");

  // The parent folder does not exist, so this export fails on creating the file, before any cell
  // matters.
  TFileHTMLReport<TZervaHTMLReport> nowhere(folder.file("missing/page.html"), "");
  EXPECT_THROW(nowhere.export_data({&t, &list, &grid}), EFCreateError);
}

TEST(FileReport, EachExportReplacesTheFileAndTheStreamStaysOpenOnIt) {
  TempFolder folder;
  FakeGrid grid;
  const style_list_t list = styles();
  const data_table_t t = table({{cell(ck_title, 0, 0)}});
  write_file(folder.file("page.html"), "previous");
  TFileHTMLReport<TZervaHTMLReport> report(folder.file("page.html"), "");
  ASSERT_TRUE(report.export_data({&t, &list, &grid}));
  // The same report object exports again after the grid changed, so it must replace its own
  // earlier output as well as the file it first found.
  grid.title = "Second";
  ASSERT_TRUE(report.export_data({&t, &list, &grid}));
  // After a successful export the report still holds its stream, and the file must nevertheless be
  // complete and readable under its final name.
  EXPECT_TRUE(report.owns_stream());
  EXPECT_NE(report.stream(), nullptr);
  EXPECT_NE(read_file(folder.file("page.html")).find(">Second</TD>"), std::string::npos);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"page.html"});
}

}  // namespace
