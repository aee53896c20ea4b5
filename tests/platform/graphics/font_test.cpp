/*
 * Checks fonts at three levels: the TFont properties and their change notice, text measured
 * through a bitmap's canvas, and the engine that maps a requested face to an installed font file.
 * Requests name Windows faces, which the engine serves with DejaVu fonts, so these must be
 * installed under the path used below. Width checks mostly compare two measurements instead of
 * fixed numbers.
 */
#include "platform/graphics/font.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/font_engine.h"
#include "platform/graphics/gdi.h"

namespace {

TEST(Font, SizeAndHeightAt96Dpi) {
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  struct Case {
    int size, height;
  };
  // Height is minus size * 96 / 72, rounded to nearest: 8 gives 10.67 and so -11, 10 gives 13.33
  // and so -13. The way back must round too: 11 * 72 / 96 = 8.25 gives 8 and 13 gives 9.75, so 10.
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
  // These four calls set the values a new font already has, so no notice may fire.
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
  // Several properties differ, yet listeners get a single notice.
  f.Assign(&g);
  EXPECT_EQ(changes, 7);
  EXPECT_EQ(f.Name(), "Times New Roman");
  EXPECT_EQ(f.Style(), (TFontStyles{fsItalic, fsUnderline}));
  // The second font kept its default size 8, so its height of -11 replaces the -13 of size 10.
  EXPECT_EQ(f.Height(), -11);
}

TEST(Font, MetricsOfTheDefaultFont) {
  TBitmap bmp;
  bmp.SetSize(10, 10);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(bmp.Canvas()->Handle(), &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // Internal leading is the cell height minus the em height, which is 11 pixels for the default
  // size.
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
  // Bold is taken off again so that the next comparison depends on size alone.
  c->Font()->SetStyle({});
  c->Font()->SetSize(16);
  EXPECT_GT(c->TextWidth("Grand total"), plain);
}

TEST(Font, SymbolFacesMapTheirCodesOntoGlyphs) {
  TBitmap bmp;
  TCanvas* c = bmp.Canvas();
  c->Font()->SetName("Marlett");
  // In Marlett the code of "6" selects a symbol, so its width must differ from the digit in Arial.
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

namespace {

TEST(FontEngine, FaceNamesAndStylesPickTheDejaVuFiles) {
  struct Case {
    const char* name;
    int weight;
    bool italic;
    uint8_t pitch;
    const char* file;
  };
  // The rows also fix which rule wins: names ignore case, an unknown face falls back on its pitch,
  // and a known one such as Marlett keeps its own file even when fixed pitch is asked for.
  for (const Case& c : {Case{"MS Sans Serif", 400, false, 0, "DejaVuSans.ttf"},
                        Case{"Arial", 700, false, 0, "DejaVuSans-Bold.ttf"},
                        Case{"arial", 400, true, 0, "DejaVuSans-Oblique.ttf"},
                        Case{"Tahoma", 700, true, 0, "DejaVuSans-BoldOblique.ttf"},
                        Case{"Times New Roman", 400, false, 0, "DejaVuSerif.ttf"},
                        Case{"Times New Roman", 400, true, 0, "DejaVuSerif-Italic.ttf"},
                        Case{"Times New Roman", 700, true, 0, "DejaVuSerif-BoldItalic.ttf"},
                        Case{"Courier New", 400, false, 0, "DejaVuSansMono.ttf"},
                        Case{"Unknown Face", 400, false, FIXED_PITCH, "DejaVuSansMono.ttf"},
                        Case{"Marlett", 400, false, FIXED_PITCH, "DejaVuSans.ttf"}}) {
    // The request holds face name, height, weight, italic and pitch; a negative height means em
    // pixels.
    std::string file = FontFileFor({c.name, -11, c.weight, c.italic, c.pitch});
    EXPECT_EQ(file, std::string("/usr/share/fonts/truetype/dejavu/") + c.file) << c.name;
    // Every face the mapping names is installed and renders.
    EXPECT_GT(ResolveFont({c.name, -11, c.weight, c.italic, c.pitch}).TextWidth("Ag"), 0) << c.file;
  }
}

TEST(FontEngine, TextFaceNamesTheFaceThatDraws) {
  TBitmap bmp;
  HDC dc = bmp.Canvas()->Handle();
  struct Case {
    const char* name;
    const char* face;
  };
  for (Case c : {Case{"Arial", "DejaVu Sans"}, Case{"Times New Roman", "DejaVu Serif"},
                 Case{"Courier New", "DejaVu Sans Mono"}}) {
    bmp.Canvas()->Font()->SetName(c.name);
    // GetTextFace reads the font selected in the context, and setting the name alone does not
    // select it.
    bmp.Canvas()->TextWidth("x");  // selects the font
    char buf[64];
    // The returned length counts the terminating null: "DejaVu Sans" gives 11 + 1 = 12.
    EXPECT_EQ(GetTextFace(dc, sizeof buf, buf), static_cast<int>(std::strlen(c.face)) + 1);
    EXPECT_STREQ(buf, c.face);
  }
  char small[5];
  GetTextFace(dc, sizeof small, small);
  // A short buffer gets as much as fits, here four characters and the null.
  EXPECT_STREQ(small, "Deja");
}

TEST(FontEngine, PositiveHeightIsTheCellHeight) {
  for (int h : {13, 20, 31}) {
    TFontInstance& f = ResolveFont({"Arial", h, 400, false, 0});
    // One pixel of rounding is allowed. The em must be smaller than the requested height, because
    // a positive height covers ascent and descent together.
    EXPECT_NEAR(f.CellHeight(), h, 1) << h;
    EXPECT_LT(f.EmPixels(), h) << h;
  }
  // Extreme requests stay bounded.
  EXPECT_LE(ResolveFont({"Arial", -100000, 400, false, 0}).EmPixels(), 1000);
  // Height 0 must still give a usable size of at least one pixel.
  EXPECT_GE(ResolveFont({"Arial", 0, 400, false, 0}).EmPixels(), 1);
}

}  // namespace
