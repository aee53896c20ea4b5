/*
 * Checks how the exporter lays out a grid as a table of cells and styles, mostly without producing
 * any output format. LayoutGrid plays the grid, with sections, sizes and settings that a test
 * fills in; export_cube_t reads it and hands the finished model to a reporter. Recorder is that
 * reporter: it keeps the styles and a text picture of the rows, which the tests compare. Other
 * tests cover limits that throw before the reporter is called, and one runs the model through the
 * text and CSV reporters.
 */
#include "components/export/export_cube.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "components/export/csv_report.h"
#include "components/export/text_report.h"
#include "components/foundation/zerva_exceptions.h"
#include "fake_grid.h"
#include "platform/classes/memory_stream.h"

namespace {

using namespace export_test;

// A section: its members by level (its level is their count - 1) and
// whether its deepest member is collapsed.
struct Section {
  // The path from the outermost member down; empty for the grand total, which makes its level -1.
  std::vector<int> members;
  bool collapsed = false;
};

// A grid picture for the layout: sections per axis, facts, settings.
struct LayoutGrid : export_grid_t {
  std::vector<Section> axes[2];  // by TDimAxis
  int widths[2] = {0, 0};
  // Data columns per section: data column c belongs to section c / facts and shows fact c % facts.
  int facts = 1;
  bool always_facts = false;
  bool title_on = false;
  bool header_on = false, footer_on = false, above_title = false;
  // Indexed by the footer flag: [false] is the header, [true] the footer. With -1 and no text the
  // band is not exported, while a height alone is enough to export it.
  int heights[2] = {-1, -1};
  AnsiString header = "", footer = "";
  // Style of a data cell; default: the fact's format "f<fact>".
  std::function<style_item_t(int, int)> style_at = [this](int c, int) {
    style_item_t s;
    s.format = "f" + std::to_string(c % facts);
    return s;
  };
  std::function<int(int, int)> status_at = [](int, int) { return 0; };
  std::function<bool(int, int)> valid_at = [](int, int) { return true; };

  // Texts are not read by the layout.
  exp_cell_value_t data_value(int c, int r) const override { return {0, status_at(c, r)}; }
  AnsiString status_text(int, int, int) const override { return "#"; }
  AnsiString fact_label(int) const override { return "F"; }
  AnsiString member_text(TDimAxis, int, int) const override { return "m"; }
  Variant member_value(TDimAxis, int, int) const override { return Variant(0); }
  AnsiString dim_title(TDimAxis, int) const override { return "D"; }
  AnsiString totals_text() const override { return "T"; }
  AnsiString title_text() const override { return "The title"; }
  AnsiString header_text() const override { return header; }
  AnsiString footer_text() const override { return footer; }

  // A background per index lets a test see which element a style came from: 0x106 is element 6.
  style_item_t element_style(int index) const override {
    style_item_t s;
    s.bk_color = 0x100 + index;
    return s;
  }
  bool title_visible() const override { return title_on; }
  bool use_on_export(bool f) const override { return f ? footer_on : header_on; }
  int band_height(bool f) const override { return heights[f]; }
  bool header_above_title() const override { return above_title; }
  bool facts_heading_always_visible() const override { return always_facts; }
  int visible_fact_count() const override { return facts; }
  int axis_width(TDimAxis a) const override { return widths[a]; }
  int axis_length(TDimAxis a) const override { return static_cast<int>(axes[a].size()); }
  int drill_down_level(TDimAxis a) const override {
    int deepest = -1;
    for (const Section& s : axes[a])
      deepest = std::max(deepest, static_cast<int>(s.members.size()) - 1);
    return deepest;
  }
  int section_level(TDimAxis a, int s) const override {
    return static_cast<int>(axes[a][static_cast<size_t>(s)].members.size()) - 1;
  }
  bool section_collapsed(TDimAxis a, int s) const override {
    return axes[a][static_cast<size_t>(s)].collapsed;
  }
  // Length of the member path that two sections share: {0, 0} and {0, 1} give 1, {0, 0} and {0}
  // also give 1, and the grand total, having no members, gives 0.
  int coincidence(TDimAxis a, int x, int y) const override {
    const auto& p = axes[a][static_cast<size_t>(x)].members;
    const auto& q = axes[a][static_cast<size_t>(y)].members;
    int n = 0;
    while (n < static_cast<int>(std::min(p.size(), q.size())) &&
           p[static_cast<size_t>(n)] == q[static_cast<size_t>(n)])
      ++n;
    return n;
  }
  TOLAPFieldType level_type(TDimAxis a, int level) const override {
    return a == da_vertical && level == 0 ? oft_Integer : oft_String;
  }
  bool cell_valid(int c, int r) const override { return valid_at(c, r); }
  style_item_t cell_style(int c, int r) const override { return style_at(c, r); }
};

// The model as text, one line per row: kind letter, col,row, spans when not
// 1x1, style, "^" for nested cells, value type when not a string.
std::string picture(const exp_data_t& data) {
  static const std::map<int, char> letters = {{ck_data, 'D'},           {ck_container, 'C'},
                                              {ck_fact_heading, 'F'},   {ck_horizontal_value, 'H'},
                                              {ck_vertical_value, 'V'}, {ck_totals, 'S'},
                                              {ck_header, 'h'},         {ck_footer, 'f'},
                                              {ck_title, 't'},          {ck_dim_title, 'd'},
                                              {ck_empty, 'e'}};
  // A column member of section 2 at level 0, three columns wide and with style 2, reads
  // "H2,0[3x1]s2".
  std::string out;
  for (int r = 0; r < data.table->count(); ++r) {
    const exp_row_t& row = data.table->item(r);
    for (int i = 0; i < row.count(); ++i) {
      const cell_desc_t& c = row.item(i);
      out += i ? " " : "";
      out += letters.at(c.kind);
      // Totals cells are printed without a place, so the pictures do not check their column and
      // row.
      if (c.kind != ck_totals) out += std::to_string(c.col) + "," + std::to_string(c.row);
      if (c.col_span != 1 || c.row_span != 1)
        out += "[" + std::to_string(c.col_span) + "x" + std::to_string(c.row_span) + "]";
      out += "s" + std::to_string(c.style);
      if (c.nesting) out += "^";
      if (c.value_type == oft_Float) out += "/f";
      if (c.value_type == oft_Integer) out += "/i";
    }
    out += "\n";
  }
  return out;
}

// Remembers what it was given.
struct Recorder : TZervaOLAPReporter {
  bool export_data(const exp_data_t& data) override {
    ++calls;
    text = picture(data);
    // A copy, because data only points at the styles and the cube is already destroyed when a test
    // looks at the recorder.
    styles = *data.styles;
    return true;
  }
  int calls = 0;
  std::string text;
  style_list_t styles;
};

// Two horizontal levels: (A,x) (A,y) A (B,x) B total; one vertical level:
// p q total.
LayoutGrid two_level_columns() {
  LayoutGrid g;
  g.widths[da_horizontal] = 2;
  g.widths[da_vertical] = 1;
  g.axes[da_horizontal] = {{{0, 0}}, {{0, 1}}, {{0}}, {{1, 0}}, {{1}}, {{}}};
  g.axes[da_vertical] = {{{0}}, {{1}}, {{}}};
  return g;
}

std::string layout(const LayoutGrid& g, Recorder& recorder) {
  export_cube_t cube(&recorder);
  EXPECT_TRUE(cube.Export(g));
  return recorder.text;
}

std::string layout(const LayoutGrid& g) {
  Recorder recorder;
  return layout(g, recorder);
}

// The first header row holds the titles, then comes one row per level. The corner takes all header
// rows but the last, 3 - 1 = 2, and the vertical title d0,0 stands in that last one. A merged
// column member carries the number of the last section in its run: group A covers sections 0 to 2
// and reads H2,0[3x1]. The grand total spans both levels, so the third row has no cell for it.
TEST(ExportLayout, OneFactWithoutHeadingsPutsVerticalTitlesUnderATwoRowCorner) {
  EXPECT_EQ(layout(two_level_columns()),
            "e0,0[1x2]s0 C0,0[6x1]s1 d1,0s1^ d1,1s1^\n"
            "H2,0[3x1]s2 H4,0[2x1]s2 S[1x2]s2\n"
            "d0,0s1 H0,1s2 H1,1s2 Ss2 H3,1s2 Ss2\n"
            "V0,0s2/i D0,0s7/f D1,0s7/f D2,0s7/f D3,0s7/f D4,0s7/f D5,0s7/f\n"
            "V0,1s2/i D0,1s7/f D1,1s7/f D2,1s7/f D3,1s7/f D4,1s7/f D5,1s7/f\n"
            "Ss2 D0,2s7/f D1,2s7/f D2,2s7/f D3,2s7/f D4,2s7/f D5,2s7/f\n");
}

TEST(ExportLayout, AlwaysVisibleFactHeadingsAddARowUnderAThreeRowCorner) {
  LayoutGrid g = two_level_columns();
  // The heading row makes four header rows, so the corner grows to 4 - 1 = 3 and the vertical
  // title moves down beside the headings.
  g.always_facts = true;
  g.axes[da_vertical] = {{{0}}};
  EXPECT_EQ(layout(g),
            "e0,0[1x3]s0 C0,0[6x1]s1 d1,0s1^ d1,1s1^\n"
            "H2,0[3x1]s2 H4,0[2x1]s2 S[1x2]s2\n"
            "H0,1s2 H1,1s2 Ss2 H3,1s2 Ss2\n"
            "d0,0s1 F0,0s3 F0,0s3 F0,0s3 F0,0s3 F0,0s3 F0,0s3\n"
            "V0,0s2/i D0,0s7/f D1,0s7/f D2,0s7/f D3,0s7/f D4,0s7/f D5,0s7/f\n");
}

TEST(ExportLayout, WithoutHorizontalDimensionsOneHeaderRowOfTitlesAndFacts) {
  LayoutGrid g;
  g.widths[da_vertical] = 1;
  g.facts = 2;
  // One section without members stands for the whole axis. It gives one column per fact, and the
  // two formats give two styles, 7 and 8.
  g.axes[da_horizontal] = {{{}}};
  g.axes[da_vertical] = {{{0}}, {{}}};
  EXPECT_EQ(layout(g),
            "d0,0s1 F0,0s3 F1,0s3\n"
            "V0,0s2/i D0,0s7/f D1,0s8/f\n"
            "Ss2 D0,1s7/f D1,1s8/f\n");
}

TEST(ExportLayout, WithoutVerticalDimensionsOneDataRowAndNoCorner) {
  LayoutGrid g;
  g.widths[da_horizontal] = 1;
  g.axes[da_horizontal] = {{{0}}, {{1}}, {{}}};
  g.axes[da_vertical] = {{{}}};
  EXPECT_EQ(layout(g),
            "C0,0[3x1]s1 d1,0s1^\n"
            "H0,0s2 H1,0s2 Ss2\n"
            "D0,0s7/f D1,0s7/f D2,0s7/f\n");
}

TEST(ExportLayout, MergedRunsAndCollapsedMembersOnTheColumns) {
  LayoutGrid g;
  g.widths[da_horizontal] = 2;
  g.facts = 2;
  // Sections 0 and 1 share member 0, so it spans 2 sections * 2 facts = 4 columns. The collapsed
  // section 2 has no deeper member and spans both levels instead, as [2x2].
  g.axes[da_horizontal] = {{{0, 0}}, {{0, 1}}, {{1}, true}, {{2, 0}}};
  g.axes[da_vertical] = {{{}}};
  const std::string rows = layout(g);
  EXPECT_EQ(rows.substr(rows.find('\n') + 1),
            "H1,0[4x1]s2 H2,0[2x2]s2 H3,0[2x1]s2\n"
            "H0,1[2x1]s2 H1,1[2x1]s2 H3,1[2x1]s2\n"
            "F0,0s3 F1,0s3 F0,0s3 F1,0s3 F0,0s3 F1,0s3 F0,0s3 F1,0s3\n"
            "D0,0s7/f D1,0s8/f D2,0s7/f D3,0s8/f D4,0s7/f D5,0s8/f D6,0s7/f D7,0s8/f\n");
}

TEST(ExportLayout, RowGroupsSpanTheirRowsAndSubtotalsSpanTheDeeperLevels) {
  LayoutGrid g;
  g.widths[da_vertical] = 3;
  g.axes[da_horizontal] = {{{}}};
  // A totals label starts in the column after its own level and spans the rest, 3 - 1 - level: the
  // subtotal of {0} has level 0 and spans 2, the grand total has level -1 and spans 3. A collapsed
  // member also covers its own column, so V1,3 at level 1 spans 3 - 1 = 2. Rows 0 to 4 begin with
  // member 0, hence V0,0[1x5]; unlike on the columns, a merged cell here carries the first section
  // of its run.
  g.axes[da_vertical] = {{{0, 0, 0}}, {{0, 0, 1}}, {{0, 0}}, {{0, 1}, true},
                         {{0}},       {{1, 0, 0}}, {{}}};
  // An invalid cell becomes an empty one with style 0, as e0,1 shows, but keeps the float type.
  g.valid_at = [](int, int r) { return r != 1; };
  EXPECT_EQ(layout(g),
            "d0,0s1 d0,1s1 d0,2s1 F0,0s3\n"
            "V0,0[1x5]s2/i V1,0[1x3]s2 V2,0s2 D0,0s7/f\n"
            "V2,1s2 e0,1s0/f\n"
            "Ss2 D0,2s7/f\n"
            "V1,3[2x1]s2 D0,3s7/f\n"
            "S[2x1]s2 D0,4s7/f\n"
            "V0,5s2/i V1,5s2 V2,5s2 D0,5s7/f\n"
            "S[3x1]s2 D0,6s7/f\n");
}

TEST(ExportLayout, TitleHeaderAndFooterRowsInBothOrders) {
  LayoutGrid g;
  g.widths[da_horizontal] = 1;
  g.axes[da_horizontal] = {{{0}}};
  g.axes[da_vertical] = {{{}}};
  g.title_on = g.header_on = g.footer_on = true;
  g.header = "Head";
  g.heights[true] = 20;  // a footer without text but with a height
  Recorder recorder;
  EXPECT_EQ(layout(g, recorder),
            "h0,0s5\n"
            "t0,0s4\n"
            "C0,0s1 d1,0s1^\n"
            "H0,0s2\n"
            "D0,0s7/f\n"
            "f0,0s6\n");
  EXPECT_EQ(recorder.title, "The title");
  EXPECT_EQ(recorder.styles.items[4].name, "title");
  EXPECT_EQ(recorder.styles.items[6].bk_color, 0x106);
  g.above_title = true;
  EXPECT_EQ(layout(g).substr(0, 14), "t0,0s4\nh0,0s5\n");
}

TEST(ExportLayout, AHeaderWithoutTextOrHeightIsNotExported) {
  LayoutGrid g;
  g.widths[da_vertical] = 1;
  g.axes[da_horizontal] = {{{}}};
  g.axes[da_vertical] = {{{0}}};
  g.header_on = true;
  Recorder recorder;
  EXPECT_EQ(layout(g, recorder), "d0,0s1 F0,0s3\nV0,0s2/i D0,0s7/f\n");
  // Seven element styles and one data style. The header that is not exported keeps its slot,
  // without a name and in the window colour, so the data styles still start at 7.
  EXPECT_EQ(recorder.styles.count, 8);
  EXPECT_EQ(recorder.styles.items[5].name, "");
  EXPECT_EQ(recorder.styles.items[5].bk_color, exp_clWindow);
  EXPECT_EQ(recorder.styles.items[3].name, "fact heading");
}

TEST(ExportLayout, DataStylesAreSharedNamedInOrderAndTheBodyStyleIsReused) {
  LayoutGrid g;
  g.widths[da_horizontal] = 1;
  g.facts = 4;
  g.axes[da_horizontal] = {{{0}}};
  g.axes[da_vertical] = {{{}}};
  // Facts 0 to 2 give "0.", "0.0" and "0.00", three new styles numbered from 7 on. Fact 3 looks
  // like element 0, so its cell uses style 0 and the count stays at 7 + 3 = 10.
  g.style_at = [&g](int c, int) {
    if (c == 3) return g.element_style(0);  // looks like the body
    style_item_t s;
    s.format = "0." + std::string(static_cast<size_t>(c), '0');
    return s;
  };
  // A non-zero status makes the cell a text, so D2 has no "/f" in the picture.
  g.status_at = [](int c, int) { return c == 2 ? 5 : 0; };
  Recorder recorder;
  const std::string rows = layout(g, recorder);
  EXPECT_EQ(rows.substr(rows.rfind("D0")), "D0,0s7/f D1,0s8/f D2,0s9 D3,0s0/f\n");
  ASSERT_EQ(recorder.styles.count, 10);
  EXPECT_EQ(recorder.styles.items[7].name, "style07");
  EXPECT_EQ(recorder.styles.items[9].name, "style09");
  EXPECT_EQ(recorder.styles.items[9].format, "0.00");
}

TEST(ExportLayout, TooManyStylesFailBeforeTheReporterRuns) {
  LayoutGrid g;
  g.widths[da_horizontal] = 1;
  // Each fact has its own format, so 250 of them need styles 7 to 256, one more than the highest
  // index that fits, 255.
  g.facts = 250;
  g.axes[da_horizontal] = {{{0}}};
  g.axes[da_vertical] = {{{}}};
  Recorder recorder;
  export_cube_t cube(&recorder);
  try {
    cube.Export(g);
    ADD_FAILURE();
  } catch (const EOLAPOutOfRange& e) {
    EXPECT_EQ(std::string(e.Message), "Style index is out of range (256).");
  }
  EXPECT_EQ(recorder.calls, 0);
}

TEST(ExportLayout, ColumnAndRowCountsMustFitSixteenBits) {
  // Returns the message of the range error, or an empty string when the export succeeds. The
  // column count is sections * facts + levels: 40000 * 2 = 80000 is too many, and so is 65535 + 1
  // with one row level.
  const auto error_of = [](int sections, int facts, int rows, int levels) -> std::string {
    LayoutGrid g;
    g.widths[da_horizontal] = 1;
    g.widths[da_vertical] = levels;
    g.facts = facts;
    g.axes[da_horizontal].assign(static_cast<size_t>(sections), Section{{0}});
    g.axes[da_vertical].assign(static_cast<size_t>(rows),
                               Section{levels ? std::vector<int>{0} : std::vector<int>{}});
    g.valid_at = [](int, int) { return false; };
    Recorder recorder;
    try {
      export_cube_t(&recorder).Export(g);
    } catch (const EOLAPOutOfRange& e) {
      EXPECT_EQ(recorder.calls, 0);
      return std::string(e.Message);
    }
    return "";
  };
  EXPECT_EQ(error_of(65535, 1, 1, 0), "");
  EXPECT_EQ(error_of(65536, 1, 1, 0),
            "Value '65536' of parameter 'Column Count' in method export_cube is out of range.");
  EXPECT_EQ(error_of(40000, 2, 1, 0),
            "Value '80000' of parameter 'Column Count' in method export_cube is out of range.");
  EXPECT_EQ(error_of(65535, 1, 1, 1),
            "Value '65536' of parameter 'Column Count' in method export_cube is out of range.");
  // C = 3 (level row, band, fact headings? no: one fact) -> 2 + Nv.
  EXPECT_EQ(error_of(1, 1, 65533, 1), "");
  // The title row and the level row count too, so 65533 sections made 65535 rows and one more
  // makes 65536.
  EXPECT_EQ(error_of(1, 1, 65534, 1),
            "Value '65536' of parameter 'Row Count' in method export_cube is out of range.");
}

// The layout's model through the text and CSV reporters: the corner, the
// nested titles, merged members and subtotals come out as one table.
TEST(ExportLayout, ItsModelsReadWellAsTextAndCsv) {
  LayoutGrid g = two_level_columns();
  g.title_on = true;
  const auto run = [&g](TZervaStreamReport&& report) {
    report.set_stream(std::make_unique<TMemoryStream>());
    export_cube_t(&report).Export(g);
    std::string out(static_cast<size_t>(report.stream()->Size()), '\0');
    report.stream()->ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
    return out;
  };
  EXPECT_EQ(run(TZervaTextReport(true)),
            "+-------------------+\r\n"
            "|The title          |\r\n"
            "+-+-+-+-------------+\r\n"
            "| |D|D|             |\r\n"
            "| +-+-+----+-----+--+\r\n"
            "| |m       |m    |T |\r\n"
            "+-+--+--+--+--+--+  |\r\n"
            "|D|m |m |T |m |T |  |\r\n"
            "+-+--+--+--+--+--+--+\r\n"
            "|m|f0|f0|f0|f0|f0|f0|\r\n"
            "+-+--+--+--+--+--+--+\r\n"
            "|m|f0|f0|f0|f0|f0|f0|\r\n"
            "+-+--+--+--+--+--+--+\r\n"
            "|T|f0|f0|f0|f0|f0|f0|\r\n"
            "+-+--+--+--+--+--+--+\r\n");
  // Covered places become empty fields, so the m that is three columns wide is followed by two of
  // them. The place under the grand total is the last in its line and is dropped.
  EXPECT_EQ(run(TZervaCSVReport()),
            "The title\r\n"
            ";D;D\r\n"
            ";m;;;m;;T\r\n"
            "D;m;m;T;m;T\r\n"
            "m;f0;f0;f0;f0;f0;f0\r\n"
            "m;f0;f0;f0;f0;f0;f0\r\n"
            "T;f0;f0;f0;f0;f0;f0\r\n");
}

TEST(ExportLayout, NoReporterBuildsNothing) {
  // A missing reporter is answered with false, not with an exception as the range errors are.
  export_cube_t cube(nullptr);
  EXPECT_FALSE(cube.Export(two_level_columns()));
}

}  // namespace
