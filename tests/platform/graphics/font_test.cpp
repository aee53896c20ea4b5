#include "platform/graphics/font.h"

#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"

namespace {

TEST(Font, SizeAndHeightAt96Dpi) {
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  struct Case {
    int size, height;
  };
  for (Case k : {Case{8, -11}, Case{10, -13}, Case{9, -12}, Case{12, -16}, Case{0, 0}}) {
    f.SetSize(k.size);
    EXPECT_EQ(f.Height(), k.height) << k.size;
    EXPECT_EQ(f.Size(), k.size) << k.size;
  }
}

TEST(Font, OnChangeFiresOnlyForRealChangesAndOnceForAssign) {
  TFont f;
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  f.SetName("MS Sans Serif");
  f.SetSize(8);
  f.SetColor(clWindowText);
  f.SetStyle({});
  EXPECT_EQ(changes, 0);
  f.SetName("Arial");
  f.SetSize(10);
  f.SetStyle({fsBold});
  f.SetColor(clRed);
  f.SetCharset(SYMBOL_CHARSET);
  f.SetPitch(fpFixed);
  EXPECT_EQ(changes, 6);
  TFont g;
  g.SetName("Times New Roman");
  g.SetStyle({fsItalic, fsUnderline});
  f.Assign(&g);
  EXPECT_EQ(changes, 7);
  EXPECT_EQ(f.Name(), "Times New Roman");
  EXPECT_EQ(f.Style(), (TFontStyles{fsItalic, fsUnderline}));
  EXPECT_EQ(f.Height(), -11);
}

TEST(Font, MetricsOfTheDefaultFont) {
  TBitmap bmp;
  bmp.SetSize(10, 10);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(bmp.Canvas()->Handle(), &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11);
  EXPECT_EQ(bmp.Canvas()->TextHeight("Xg"), tm.tmHeight);
  EXPECT_GT(tm.tmAveCharWidth, 0);
}

TEST(Font, BoldIsWiderAndBiggerIsWider) {
  TBitmap bmp;
  TCanvas* c = bmp.Canvas();
  int plain = c->TextWidth("Grand total");
  c->Font()->SetStyle({fsBold});
  EXPECT_GT(c->TextWidth("Grand total"), plain);
  c->Font()->SetStyle({});
  c->Font()->SetSize(16);
  EXPECT_GT(c->TextWidth("Grand total"), plain);
}

TEST(Font, SymbolFacesMapTheirCodesOntoGlyphs) {
  TBitmap bmp;
  TCanvas* c = bmp.Canvas();
  c->Font()->SetName("Marlett");
  int triangle = c->TextWidth("6");
  c->Font()->SetName("Arial");
  EXPECT_NE(triangle, c->TextWidth("6"));
  // Single-byte codes of a symbol face are not UTF-8 and still measure.
  c->Font()->SetName("Symbol");
  EXPECT_GT(c->TextWidth("\xAF"), 0);
  EXPECT_GT(c->TextWidth("\xD6"), 0);
  c->Font()->SetName("Windings");
  c->Font()->SetCharset(SYMBOL_CHARSET);
  EXPECT_GT(c->TextWidth("\xA4"), 0);
}

}  // namespace
