/*
 * Checks DrawText flag by flag: alignment, line breaking, ellipsis, prefixes, clipping and
 * measuring. Expected values come from TextWidth and TextHeight of the same canvas, so the tests
 * do not depend on exact glyph sizes. Drawn text is judged by ink(), the box around all pixels
 * that are not white, while DT_CALCRECT results are read from the rectangle. Since ink() sees
 * everything on the bitmap, tests call SetUp() again to wipe it between drawings.
 */
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"

namespace {

class DrawTextTest : public ::testing::Test {
 protected:
  // Also called from within tests to clear the picture. It does not reset the canvas font.
  void SetUp() override {
    bmp.SetSize(200, 100);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, 200, 100));
    dc = bmp.Canvas()->Handle();
    bmp.Pixels()->Log().Enabled = true;
    // The height of one text line, the unit for the expected heights.
    line = bmp.Canvas()->TextHeight("X");
  }
  int width(const char* s) { return bmp.Canvas()->TextWidth(s); }
  // Columns and rows holding ink, as a box.
  TRect ink() {
    // An inverted box stands for no ink, so Right is then -1. Otherwise Right and Bottom lie one
    // past the last inked pixel, as in other rectangles.
    TRect box{1000, 1000, -1, -1};
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if (bmp.Pixels()->At(x, y) != 0xFFFFFF)
          box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                 std::max(box.Bottom, y + 1)};
    return box;
  }
  TBitmap bmp;
  HDC dc = nullptr;
  int line = 0;
};

TEST_F(DrawTextTest, AlignmentPlacesTheLine) {
  struct Case {
    const char* name;
    UINT flags;
    int left_min, left_max;  // where the ink may start
  };
  // The rectangle used below is 100 wide, from 10 to 110. The ink may start up to 2 pixels late,
  // because a glyph can have blank space on its left.
  int w = width("Amount");
  for (const Case& c :
       {Case{"left", DT_LEFT, 10, 12}, Case{"right", DT_RIGHT, 110 - w, 110 - w + 2},
        Case{"center", DT_CENTER, 10 + (100 - w) / 2, 10 + (100 - w) / 2 + 2}}) {
    // Ink of the previous case would otherwise widen the box.
    SetUp();
    TRect r = Rect(10, 10, 110, 60);
    DrawText(dc, "Amount", -1, &r, DT_SINGLELINE | DT_NOPREFIX | c.flags);
    TRect box = ink();
    EXPECT_GE(box.Left, c.left_min) << c.name;
    EXPECT_LE(box.Left, c.left_max) << c.name;
  }
}

TEST_F(DrawTextTest, VerticalCentreAndBottomAndTheirHeights) {
  TRect r = Rect(0, 0, 200, 41);
  // The result is the distance from the rectangle's top to the bottom of the text, not the text
  // height: a line of 13 would give (41 - 13) / 2 + 13 = 27.
  EXPECT_EQ(DrawText(dc, "Mid", -1, &r, DT_SINGLELINE | DT_VCENTER), (41 - line) / 2 + line);
  TRect box = ink();
  EXPECT_GE(box.Top, (41 - line) / 2);
  EXPECT_LE(box.Bottom, (41 - line) / 2 + line);
  SetUp();
  EXPECT_EQ(DrawText(dc, "Low", -1, &r, DT_SINGLELINE | DT_BOTTOM), 41);
  EXPECT_GE(ink().Top, 41 - line);
  SetUp();
  EXPECT_EQ(DrawText(dc, "Top", -1, &r, DT_SINGLELINE), line);
}

TEST_F(DrawTextTest, WordBreakAndLineBreaksCountLines) {
  int w = width("alpha beta");
  // Exactly wide enough for the first two words, so "gamma" has to wrap; measuring then sets
  // Bottom, which starts at 0.
  TRect r = Rect(0, 0, w, 0);
  EXPECT_EQ(DrawText(dc, "alpha beta gamma", -1, &r, DT_WORDBREAK | DT_CALCRECT), 2 * line);
  EXPECT_EQ(r.Bottom, 2 * line);
  EXPECT_EQ(r.Right, w);
  r = Rect(0, 0, 200, 0);
  // The pair \r\n counts as one break, otherwise this would be four lines.
  EXPECT_EQ(DrawText(dc, "one\r\ntwo\nthree", -1, &r, DT_CALCRECT), 3 * line);
  // One line only: line breaks are dropped.
  r = Rect(0, 0, 200, 0);
  EXPECT_EQ(DrawText(dc, "one\r\ntwo", -1, &r, DT_SINGLELINE | DT_CALCRECT), line);
  EXPECT_EQ(r.Width(), width("onetwo"));
  // A word wider than the rectangle stays whole.
  r = Rect(0, 0, 5, 0);
  DrawText(dc, "Supercalifragilistic", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r.Bottom, line);
  EXPECT_EQ(r.Width(), width("Supercalifragilistic"));
}

TEST_F(DrawTextTest, EllipsisCutsToTheWidth) {
  const char* text = "A long product description";
  int full = width(text);
  for (UINT flag : {DT_END_ELLIPSIS, DT_WORD_ELLIPSIS}) {
    TRect r = Rect(0, 0, full / 2, 20);
    DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | flag | DT_CALCRECT);
    EXPECT_LE(r.Width(), full / 2);
    // A lower bound as well: the cut may waste less than one wide letter plus the dots, so a
    // result that drops too much text fails.
    EXPECT_GT(r.Width(), full / 2 - width("W..."));
  }
  // Cuts fall between characters, whatever their byte length; a malformed
  // byte measures as a replacement character.
  for (const char* wide : {"ÄÖÜßÄÖÜßÄÖÜßÄÖÜß",
                           "abc\xC3\xC3\xC3\xC3\xC3\xC3\xC3\xC3"
                           "def"}) {
    // In the second text each 0xC3 starts a two-byte UTF-8 character that is never completed. Its
    // literal is split before "def" because those letters are hex digits and would join the
    // escape.
    TRect r = Rect(0, 0, width(wide) / 2, 20);
    DrawText(dc, wide, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(r.Width(), width(wide) / 2);
    EXPECT_GT(r.Width(), 0);
  }
  // Text that fits is left alone.
  TRect r = Rect(0, 0, full, 20);
  // The width equals the text exactly, the edge case where no ellipsis may appear yet.
  DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_EQ(r.Width(), full);
  SetUp();
  r = Rect(0, 0, full / 2, 20);
  DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  EXPECT_LE(ink().Right, full / 2);
}

TEST_F(DrawTextTest, PrefixesAndNoPrefix) {
  TRect r = Rect(0, 0, 200, 0);
  DrawText(dc, "&File && Edit", -1, &r, DT_SINGLELINE | DT_CALCRECT);
  // A single & is a prefix mark and takes no width, while && stands for one visible &.
  EXPECT_EQ(r.Width(), width("File & Edit"));
  r = Rect(0, 0, 200, 0);
  DrawText(dc, "&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  EXPECT_EQ(r.Width(), width("&File"));
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
  TRect r = Rect(10, 10, 20, 30);
  // The rectangle is 10 pixels wide, too narrow for six letters, so the ink would pass column 20
  // without clipping.
  DrawText(dc, "WWWWWW", -1, &r, DT_SINGLELINE);
  EXPECT_LE(ink().Right, 20);
  SetUp();
  DrawText(dc, "WWWWWW", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(ink().Right, 20);
}

TEST_F(DrawTextTest, CalcRectDrawsNothingAndTheLogRecordsTheText) {
  TRect r = Rect(0, 0, 200, 40);
  DrawText(dc, "Totals", -1, &r, DT_SINGLELINE | DT_CALCRECT);
  // -1 is the empty box from ink(), so measuring painted nothing.
  EXPECT_EQ(ink().Right, -1);
  // Drops entries logged so far, so that the two drawings below are the only matches.
  bmp.Pixels()->Log().Clear();
  bmp.Canvas()->Font()->SetStyle({fsBold});
  bmp.Canvas()->TextOut(3, 4, "Totals");  // selects the bold font
  r = Rect(5, 6, 100, 30);
  DrawText(dc, "Totals", -1, &r, DT_SINGLELINE | DT_RIGHT);
  auto found = bmp.Pixels()->Log().FindText("Totals");
  ASSERT_EQ(found.size(), 2u);
  // TextOut is logged with its text cell. The width is measured in bold here, as the canvas font
  // was changed above.
  EXPECT_EQ(found[0]->Rect, Rect(3, 4, 3 + width("Totals"), 4 + line));
  // DrawText is logged with the rectangle it was given, not with the place where the right-aligned
  // text ends up.
  EXPECT_EQ(found[1]->Rect, Rect(5, 6, 100, 30));
  EXPECT_EQ(found[1]->Flags, DT_SINGLELINE | DT_RIGHT);
  // The log keeps the requested face name, not that of the font file which draws it.
  EXPECT_EQ(found[1]->FontName, "MS Sans Serif");
  EXPECT_EQ(found[1]->FontWeight, FW_BOLD);
  // The context's own clip box, the whole bitmap, even though DrawText clips to its rectangle.
  EXPECT_EQ(found[1]->ClipBox, Rect(0, 0, 200, 100));
}

}  // namespace
