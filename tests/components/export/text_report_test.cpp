/*
 * Checks the text report by exporting small tables and comparing the complete output, line ends
 * included. A fake grid supplies the cell texts, table and cell helpers build the model, and
 * text_of runs the export into a memory stream and reads it back. The expected strings pin down
 * column widths, spans, rules, alignment and the code page variant. Broken models must raise an
 * Exception with a fixed message, and the last test also covers the variant that writes a file.
 */
#include "components/export/text_report.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_grid.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "temp_folder.h"

namespace {

using namespace export_test;

// Member cells whose texts a test sets by section: member(n) shows texts[n].
struct TextReportGrid : FakeGrid {
  std::vector<std::string> texts;
  TextReportGrid() {
    // The callback holds this object's address, so a copied grid would go on reading the texts of
    // the original. An index past the end throws from at().
    member_of = [this](TDimAxis, int s, int) {
      return AnsiString(texts.at(static_cast<size_t>(s)));
    };
  }
};

// n travels as the cell's section number, which the grid's callback uses as the index into texts.
cell_desc_t member(int n, int col_span = 1, int row_span = 1, int style = 2, int nesting = 0) {
  return cell(ck_horizontal_value, n, 0, col_span, row_span, style, nesting);
}

std::string text_of(const data_table_t& t, const FakeGrid& grid, bool borders, bool oem = false,
                    const style_list_t& list = styles()) {
  TZervaTextReport report(borders, oem);
  report.set_stream(std::make_unique<TMemoryStream>());
  EXPECT_TRUE(report.export_data({&t, &list, &grid}));
  TStream& s = *report.stream();
  // The export must leave the stream rewound; the read below starts from there without a seek.
  EXPECT_EQ(s.Position(), 0);
  std::string out(static_cast<size_t>(s.Size()), '\0');
  s.ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
  return out;
}

TEST(TextReport, WithoutBordersOnlyContentLinesPaddedWithSpaces) {
  TextReportGrid grid;
  grid.texts = {"a", "bb", "ccc", "d"};
  // Each column is as wide as its longest text, here 3 and 2, with one blank where a border would
  // stand: 1 + 3 + 1 + 2 + 1 makes 8 characters.
  EXPECT_EQ(text_of(table({{member(0), member(1)}, {member(2), member(3)}}), grid, false),
            " a   bb \r\n"
            " ccc d  \r\n");
}

TEST(TextReport, BordersDrawPlainOrCodePageBoxes) {
  TextReportGrid grid;
  grid.texts = {"a", "b", "c", "d"};
  const data_table_t t = table({{member(0), member(1)}, {member(2), member(3)}});
  EXPECT_EQ(text_of(t, grid, true),
            "+-+-+\r\n"
            "|a|b|\r\n"
            "+-+-+\r\n"
            "|c|d|\r\n"
            "+-+-+\r\n");
  // The literals are split after \xB3 because a following a, b, c or d would be taken as another
  // hex digit.
  EXPECT_EQ(text_of(t, grid, true, true),
            "\xDA\xC4\xC2\xC4\xBF\r\n"
            "\xB3"
            "a\xB3"
            "b\xB3\r\n"
            "\xC3\xC4\xC5\xC4\xB4\r\n"
            "\xB3"
            "c\xB3"
            "d\xB3\r\n"
            "\xC0\xC4\xC1\xC4\xD9\r\n");
}

TEST(TextReport, CodePageOutputConvertsTextsAndCountsCharacters) {
  TextReportGrid grid;
  grid.texts = {"\u00E9t\u00E9", "x", "\u20AC", "y"};
  const data_table_t t = table({{member(0), member(1)}, {member(2), member(3)}});
  EXPECT_EQ(text_of(t, grid, false), " \u00E9t\u00E9 x \r\n \u20AC   y \r\n");
  // The accented word is five bytes in UTF-8 but three characters, and the column is three wide in
  // both outputs. The euro sign has no code in this page and becomes a question mark.
  EXPECT_EQ(text_of(t, grid, false, true), " \x82t\x82 x \r\n ?   y \r\n");
}

TEST(TextReport, ASpanTooNarrowWidensItsColumnsTheFirstTakingTheOddCharacter) {
  TextReportGrid grid;
  grid.texts = {"abcdefgh", "a", "b"};
  // Eight characters over two columns and the blank between them leave 7 to share, so the columns
  // get 4 and 3.
  EXPECT_EQ(text_of(table({{member(0, 2)}, {member(1), member(2)}}), grid, false),
            " abcdefgh \r\n"
            " a    b   \r\n");
}

TEST(TextReport, ARowSpanLeavesNoRuleUnderItsCellAndKeepsItsSides) {
  TextReportGrid grid;
  grid.texts = {"A", "b", "c"};
  // The second row lists only its own cell, because the first column is already taken by the span
  // from above.
  EXPECT_EQ(text_of(table({{member(0, 1, 2), member(1)}, {member(2)}}), grid, true),
            "+-+-+\r\n"
            "|A|b|\r\n"
            "| +-+\r\n"
            "| |c|\r\n"
            "+-+-+\r\n");
}

TEST(TextReport, AlignmentComesFromTheCellStyleWithCentringLeaningRight) {
  TextReportGrid grid;
  grid.texts = {"abcde", "ab"};
  style_list_t list = styles(2);
  list.items[2].alignment = exp_taCenter;  // an element style is not 0: it counts
  list.items[7].alignment = exp_taRightJustify;
  list.items[0].alignment = exp_taRightJustify;  // style 0 always left
  const auto one = [&](int style) {
    // The first line is 9 characters with its line end, so this leaves only the line under test.
    return text_of(table({{member(0)}, {member(1, 1, 1, style)}}), grid, false, false, list)
        .substr(9);
  };
  // The column is 5 wide and "ab" leaves 3 blanks: centring puts 2 on the left and 1 on the right.
  EXPECT_EQ(one(2), "   ab  \r\n");
  EXPECT_EQ(one(7), "    ab \r\n");
  EXPECT_EQ(one(0), " ab    \r\n");
  EXPECT_EQ(one(9), " ab    \r\n") << "a style past the list's count is left";
}

TEST(TextReport, AContainerShowsItsNestedTextsBetweenBars) {
  TextReportGrid grid;
  grid.texts = {"", "x", "y", "a", "b"};
  const data_table_t t =
      table({{cell(ck_container, 0, 0, 2, 1, 1), member(1, 1, 1, 1, 1), member(2, 1, 1, 1, 1)},
             {member(3), member(4)}});
  EXPECT_EQ(text_of(t, grid, true),
            "+-+-+\r\n"
            "|x|y|\r\n"
            "+-+-+\r\n"
            "|a|b|\r\n"
            "+-+-+\r\n");
}

TEST(TextReport, BadModelsFailWithTheirMessages) {
  TextReportGrid grid;
  grid.texts = {"a", "b"};
  try {
    // The cell claims two rows in a table of one, so its lower border lies outside the grid.
    text_of(table({{member(0, 1, 2)}}), grid, true);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message), ".\\zervaexporttext border number is out of bounds\n");
  }
  // Texts that grow between measuring and writing.
  int calls = 0;
  // The first call, made while measuring, gives a column one character wide; the later text of
  // four cannot fit.
  grid.member_of = [&](TDimAxis, int, int) { return AnsiString(++calls > 1 ? "long" : "s"); };
  try {
    text_of(table({{member(0)}}), grid, false);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message), "Content does not fit into column!");
  }
}

TEST(TextReport, NoRowsEmptyTheStreamAndTheFileVariantDefaultsToNoBorders) {
  FakeGrid grid;
  const style_list_t list = styles();
  const data_table_t none = table({});
  TZervaTextReport report;
  auto stream = std::make_unique<TMemoryStream>();
  // Old bytes in the stream show that an export without rows empties it and does not leave it as
  // it was.
  stream->WriteBuffer("old", 3);
  report.set_stream(std::move(stream));
  EXPECT_TRUE(report.export_data({&none, &list, &grid}));
  EXPECT_EQ(report.stream()->Size(), 0);

  TempFolder folder;
  TZervaTextFileReport file(folder.file("grid.txt"));
  const data_table_t t = table({{cell(ck_title, 0, 0)}});
  EXPECT_TRUE(file.export_data({&t, &list, &grid}));
  // The report object is still alive here, so the export itself must have put the text on disk.
  EXPECT_EQ(read_file(folder.file("grid.txt")), " Title \r\n");
}

}  // namespace
