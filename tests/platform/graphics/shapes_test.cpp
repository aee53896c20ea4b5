/*
 * Draws shapes, lines, edges and brush patterns on a small bitmap canvas and checks single pixels,
 * mostly one on the outline, one inside and one just outside. The fixture paints the bitmap white
 * first, so a white pixel means that nothing was drawn there or that the background showed
 * through. Drawing goes through the canvas pen and brush, or through GDI calls on the canvas
 * handle. The two colour tests need no bitmap: they convert names to colours and back.
 */
#include <gtest/gtest.h>

#include "platform/classes/integer_consts.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color_ident.h"
#include "platform/graphics/gdi.h"

namespace {

class ShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(40, 40);
    c = bmp.Canvas();
    // The brush stays white after SetUp, so a test that wants a visible fill has to set its own
    // colour.
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 40, 40));
  }
  COLORREF at(int x, int y) { return static_cast<COLORREF>(bmp.Pixels()->PixelColor(x, y)); }
  TBitmap bmp;
  TCanvas* c = nullptr;
};

TEST_F(ShapesTest, RectangleFramesWithThePenAndFillsWithTheBrush) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clRed);
  c->Rectangle(2, 2, 10, 8);
  EXPECT_EQ(at(2, 2), 0u);
  // Right and bottom are exclusive: the rectangle covers x 2 to 9 and y 2 to 7, so (9, 7) is the
  // frame's last corner and (10, 8) is untouched.
  EXPECT_EQ(at(9, 7), 0u);
  EXPECT_EQ(at(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(at(10, 8), RGB(255, 255, 255));
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(20, 20, 30, 30);
  EXPECT_EQ(at(25, 25), RGB(255, 255, 255));
  EXPECT_EQ(at(20, 25), 0u);
}

TEST_F(ShapesTest, EllipseAndPolygonStayInsideTheirBounds) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clBlue);
  c->Ellipse(0, 0, 20, 12);
  EXPECT_EQ(at(10, 6), RGB(0, 0, 255));
  EXPECT_EQ(at(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(at(10, 0), 0u);  // top of the outline
  EXPECT_EQ(at(10, 12), RGB(255, 255, 255));
  c->Polygon({{20, 39}, {30, 21}, {39, 39}});
  // At y 33 the slanted sides stand at about x 23 and x 36, so x 30 is inside. At y 22 the left
  // side is near x 29, which puts x 21 outside.
  EXPECT_EQ(at(30, 33), RGB(0, 0, 255));
  EXPECT_EQ(at(21, 22), RGB(255, 255, 255));
}

TEST_F(ShapesTest, WidePenAndDottedPen) {
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetWidth(3);
  c->MoveTo(0, 10);
  c->LineTo(20, 10);
  // A width of 3 is centred on the line: one row above y 10, the row itself and one below.
  for (int y : {9, 10, 11}) EXPECT_EQ(at(5, y), 0u) << y;
  EXPECT_EQ(at(5, 12), RGB(255, 255, 255));
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psDot);
  c->MoveTo(0, 20);
  c->LineTo(30, 20);
  int on = 0;
  for (int x = 0; x < 30; ++x) on += at(x, 20) == 0;
  // The limits are loose on purpose of the check: both dots and gaps must appear among the 30
  // pixels, whatever the exact pattern.
  EXPECT_GT(on, 5);
  EXPECT_LT(on, 25);
}

TEST_F(ShapesTest, FocusRectTwiceRestoresAndDrawEdgeAdjusts) {
  // Copies all 1600 pixels from row 0 on, which needs the rows to lie one after another in memory.
  std::vector<uint32_t> before(bmp.Pixels()->Row(0), bmp.Pixels()->Row(0) + 40 * 40);
  c->DrawFocusRect(Rect(2, 2, 30, 20));
  EXPECT_NE(at(2, 2), RGB(255, 255, 255));
  c->DrawFocusRect(Rect(2, 2, 30, 20));
  EXPECT_EQ(std::vector<uint32_t>(bmp.Pixels()->Row(0), bmp.Pixels()->Row(0) + 40 * 40), before);

  TRect r = Rect(0, 0, 20, 20);
  DrawEdge(c->Handle(), &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  // A raised edge has an outer and an inner line of one pixel, so BF_ADJUST moves each side in by
  // 2.
  EXPECT_EQ(r, Rect(2, 2, 18, 18));
  EXPECT_EQ(at(0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(at(19, 19), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(at(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(at(18, 18), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(at(10, 10), GetSysColor(COLOR_BTNFACE));
  r = Rect(0, 20, 20, 40);
  DrawEdge(c->Handle(), &r, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
  EXPECT_EQ(at(19, 30), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(at(0, 30), RGB(255, 255, 255));  // left side not asked for
}

TEST_F(ShapesTest, HatchedBrushLeavesItsBackgroundWhenTransparent) {
  c->Brush()->SetColor(clRed);
  c->Brush()->SetStyle(bsCross);
  c->FillRect(Rect(0, 0, 16, 16));  // a non-solid brush makes the background transparent
  // (7, 3) lies on a hatch line, (3, 3) in a gap where the fixture's white remains.
  EXPECT_EQ(at(7, 3), RGB(255, 0, 0));
  EXPECT_EQ(at(3, 3), RGB(255, 255, 255));
}

TEST(ColorIdent, NamesRoundTripAndStreamAsTColor) {
  EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(ColorToString(TColor(0x123456)), "$00123456");
  EXPECT_EQ(StringToColor("clRed"), clRed);
  EXPECT_EQ(StringToColor("clbtnface"), clBtnFace);
  // A TColor holds blue in the high byte and red in the low one, so $00FF0000 is blue and 255 is
  // red.
  EXPECT_EQ(StringToColor("$00FF0000"), clBlue);
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("clNoSuch"), EConvertError);
  EXPECT_THROW(StringToColor("$"), EConvertError);
  const TPropInfo* p = GetPropInfo(TFont::StaticClass(), "Color");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->PropType->Name, "TColor");
}

// Every colour name the platform declares reads, the aliases of another
// colour too (as the reader of forms converts identifiers); the primary
// name is the one written.
TEST(ColorIdent, AliasesReadAndThePrimaryNameIsWritten) {
  const TIdentToInt to_color = FindIdentToInt(TColorTypeInfo());
  ASSERT_NE(to_color, nullptr);
  const struct {
    const char* alias;
    TColor color;
    const char* written;
  } aliases[] = {{"clLtGray", clLtGray, "clSilver"}, {"clDkGray", clDkGray, "clGray"}, {"cldkgray", clDkGray, "clGray"}};
  for (const auto& a : aliases) {
    int color = 0;
    EXPECT_TRUE(to_color(a.alias, color)) << a.alias;
    EXPECT_EQ(color, a.color) << a.alias;
    EXPECT_EQ(StringToColor(a.alias), a.color) << a.alias;
    EXPECT_EQ(ColorToString(a.color), a.written) << a.alias;
  }
}

}  // namespace

namespace {

TEST_F(ShapesTest, BrushTakesAPatternBrushHandle) {
  // Rows of a monochrome bitmap are padded to 16 bits, so 8 rows take 16 bytes.
  const uint8_t rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pattern);
  c->Brush()->SetHandle(brush);
  DeleteObject(brush);  // the canvas brush keeps its own copy
  DeleteObject(pattern);
  // The monochrome pattern has no colours of its own, so these must be set before the fill.
  SetTextColor(c->Handle(), RGB(0, 0, 0));
  SetBkColor(c->Handle(), RGB(255, 255, 255));
  c->FillRect(Rect(0, 0, 8, 8));
  // Set bits take the background colour, clear bits the text colour.
  EXPECT_EQ(at(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(at(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(at(0, 1), RGB(0, 0, 0));
  c->Brush()->SetColor(clRed);  // a colour replaces the handle's pattern
  c->FillRect(Rect(0, 0, 8, 8));
  EXPECT_EQ(at(1, 0), RGB(255, 0, 0));
  EXPECT_NE(c->Brush()->Handle(), nullptr);
}

}  // namespace
