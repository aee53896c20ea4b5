/*
 * Checks the drawing done through TCanvas and through GDI calls on its context handle, by looking
 * at the resulting pixels. The fixture gives each test a white 64x48 bitmap and its canvas, and
 * the tests draw, then read pixels back with at(). Canvas and handle calls are mixed on purpose,
 * because pens, brushes and clipping selected in the context act on both. PNG output is checked by
 * decoding the saved file with libpng and by killing a save midway.
 */
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"
#include "tests/support/killed_midway.h"

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(64, 48);
    c = bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 64, 48));
  }
  // The result compares directly with RGB(), which has red in the lowest byte.
  COLORREF at(int x, int y) { return static_cast<COLORREF>(bmp.Pixels()->PixelColor(x, y)); }
  TBitmap bmp;
  // Points at the canvas of bmp, so it must not be used after bmp is gone and is not deleted here.
  TCanvas* c = nullptr;
};

TEST_F(CanvasTest, FillRectCoversRightAndBottomExclusive) {
  c->Brush()->SetColor(clRed);
  // Covers columns 2 to 5 and rows 3 to 7; the checks sit on both sides of the far corner.
  c->FillRect(Rect(2, 3, 6, 8));
  EXPECT_EQ(at(2, 3), RGB(255, 0, 0));
  EXPECT_EQ(at(5, 7), RGB(255, 0, 0));
  EXPECT_EQ(at(6, 7), RGB(255, 255, 255));
  EXPECT_EQ(at(5, 8), RGB(255, 255, 255));
}

TEST_F(CanvasTest, SystemColoursResolveThroughThePalette) {
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(at(1, 1), ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  // The high bit marks a system colour and the low byte is its index, 15 for the button face, so
  // such a value has to pass through ColorToRGB before it is compared with pixels.
  EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0x8000000Fu);
}

TEST_F(CanvasTest, LineLeavesOutItsEndPoint) {
  c->Pen()->SetColor(clBlack);
  c->MoveTo(1, 1);
  // Columns 1 to 9 are painted. The pen still moves to (10, 1), so a following LineTo would start
  // with the pixel left out here.
  c->LineTo(10, 1);
  EXPECT_EQ(at(1, 1), 0u);
  EXPECT_EQ(at(9, 1), 0u);
  EXPECT_EQ(at(10, 1), RGB(255, 255, 255));
  EXPECT_EQ(c->PenPos(), Point(10, 1));
}

TEST_F(CanvasTest, XorPenDrawnTwiceRestores) {
  c->Brush()->SetColor(clBlue);
  c->FillRect(Rect(0, 0, 20, 20));
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetColor(clWhite);
  for (int pass = 0; pass < 2; ++pass) {
    c->MoveTo(0, 5);
    c->LineTo(20, 5);
    // XOR with white flips all colour bits: blue (0, 0, 255) becomes yellow (255, 255, 0), and the
    // second pass flips it back.
    EXPECT_EQ(at(3, 5), pass == 0 ? RGB(255, 255, 0) : RGB(0, 0, 255));
  }
}

TEST_F(CanvasTest, TextWidthEqualsTheWidthDrawTextCovers) {
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  for (const char* text : {"Totals", "W", "Sales 2024 (EUR)", "ÄÖÜ ß"}) {
    int w = c->TextWidth(text);
    // DT_CALCRECT writes the measured size into the rectangle, so it is built afresh for each
    // text; -1 means the text ends at its null character.
    TRect calc = Rect(0, 0, 1000, 0);
    DrawText(c->Handle(), text, -1, &calc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    EXPECT_EQ(calc.Width(), w) << text;
    EXPECT_EQ(calc.Height(), c->TextHeight(text)) << text;
  }
  // What is drawn stays inside the measured box.
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 64, 48));
  // A clear brush leaves the text background alone, so pixels that are not white are glyph ink.
  c->Brush()->SetStyle(bsClear);
  int w = c->TextWidth("HWH"), h = c->TextHeight("HWH");
  TRect r = Rect(4, 4, 60, 40);
  DrawText(c->Handle(), "HWH", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  // Start values outside the 64 columns: with no ink at all max_x stays -1, and the last check of
  // this test fails.
  int min_x = 99, max_x = -1;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      if (at(x, y) != RGB(255, 255, 255)) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        EXPECT_LT(y, 4 + h);
      }
  EXPECT_GE(min_x, 4);
  EXPECT_LT(max_x, 4 + w);
  // Ink must also reach past the middle of the measured width, which rules out a box far too wide
  // for its text.
  EXPECT_GT(max_x, 4 + w / 2);
}

TEST_F(CanvasTest, TextOutFillsTheCellWithTheBrushUnlessClear) {
  c->Brush()->SetColor(clYellow);
  c->TextOut(2, 2, "i");
  // (2, 2) is the corner of the text cell, a spot the letter itself does not ink, so its colour
  // shows whether the background was filled.
  EXPECT_EQ(at(2, 2), RGB(255, 255, 0));
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 64, 48));
  c->Brush()->SetStyle(bsClear);
  c->TextOut(2, 2, "i");
  EXPECT_EQ(at(2, 2), RGB(255, 255, 255));
}

TEST_F(CanvasTest, PatInvertTwiceRestoresThePixels) {
  c->Brush()->SetColor(clGreen);
  c->FillRect(Rect(0, 0, 32, 32));
  c->Pen()->SetColor(clRed);
  c->MoveTo(0, 0);
  c->LineTo(32, 32);
  // Copies the whole picture from row 0 on, which relies on the rows lying one after another, 64
  // values each with no gap.
  std::vector<uint32_t> before(bmp.Pixels()->Row(0), bmp.Pixels()->Row(0) + 64 * 48);

  // The resize-feedback brush: an 8x8 checker pattern.
  const uint8_t rows[16] = {0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA,
                            0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA};
  // One-bit rows are padded to 16 bits, so each row takes two bytes and only the first of each
  // pair counts; 0x55 and 0xAA alternate to form the checker.
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pattern);
  HDC dc = c->Handle();
  HGDIOBJ old = SelectObject(dc, brush);
  // The strip covers columns 5 to 7 and rows 0 to 39, so it crosses green, the red diagonal and
  // the white below row 31.
  PatBlt(dc, 5, 0, 3, 40, PATINVERT);
  std::vector<uint32_t> once(bmp.Pixels()->Row(0), bmp.Pixels()->Row(0) + 64 * 48);
  // Without this check a PatBlt that did nothing would pass the final comparison.
  EXPECT_NE(once, before);
  PatBlt(dc, 5, 0, 3, 40, PATINVERT);
  // The old brush goes back first, because a GDI object must not be deleted while it is selected
  // in a context.
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteObject(pattern);
  std::vector<uint32_t> twice(bmp.Pixels()->Row(0), bmp.Pixels()->Row(0) + 64 * 48);
  EXPECT_EQ(twice, before);
}

TEST_F(CanvasTest, DstInvertAndPatCopy) {
  HDC dc = c->Handle();
  // Turns the white 4x4 corner black without using a brush.
  PatBlt(dc, 0, 0, 4, 4, DSTINVERT);
  EXPECT_EQ(at(1, 1), 0u);
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(40, 40, 41, 41));  // selects the red brush
  PatBlt(dc, 0, 0, 2, 2, PATCOPY);
  EXPECT_EQ(at(1, 1), RGB(255, 0, 0));
  // PATCOPY covered only columns and rows 0 and 1, so (2, 2) keeps the black from the inversion.
  EXPECT_EQ(at(2, 2), 0u);
}

TEST_F(CanvasTest, ExcludeClipRectKeepsLaterFillsOut) {
  HDC dc = c->Handle();
  // A hole in the middle cannot be described by one rectangle, hence COMPLEXREGION; the bounding
  // box read below is still the whole bitmap.
  EXPECT_EQ(ExcludeClipRect(dc, 10, 10, 20, 20), COMPLEXREGION);
  c->Brush()->SetColor(clBlack);
  c->FillRect(Rect(0, 0, 64, 48));
  EXPECT_EQ(at(15, 15), RGB(255, 255, 255));
  EXPECT_EQ(at(9, 15), 0u);
  EXPECT_EQ(at(20, 20), 0u);
  TRect box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(0, 0, 64, 48));
}

TEST_F(CanvasTest, SaveDCAndRestoreDCRestoreClipping) {
  HDC dc = c->Handle();
  int saved = SaveDC(dc);
  EXPECT_EQ(IntersectClipRect(dc, 5, 5, 10, 10), SIMPLEREGION);
  EXPECT_EQ(c->ClipRect(), Rect(5, 5, 10, 10));
  int inner = SaveDC(dc);
  // Takes away exactly the rectangle that was left, so the clip region becomes empty.
  ExcludeClipRect(dc, 5, 5, 10, 10);
  TRect box;
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
  // Going back to the inner level brings back the 5..10 clip, not the full bitmap; the outer level
  // is still saved.
  EXPECT_TRUE(RestoreDC(dc, inner));
  EXPECT_EQ(c->ClipRect(), Rect(5, 5, 10, 10));
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(c->ClipRect(), Rect(0, 0, 64, 48));
  EXPECT_FALSE(RestoreDC(dc, saved));  // nothing saved any more
  c->Brush()->SetColor(clBlack);
  c->FillRect(Rect(0, 0, 64, 48));
  EXPECT_EQ(at(0, 0), 0u);
}

// A picture save killed midway leaves the old file and nothing of its own.
TEST_F(CanvasTest, AKilledPngSaveLeavesOnlyTheOldFile) {
  // Must be a writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/canvas_png_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path path = std::filesystem::path(folder) / "picture.png";
  // The temporary stream closes at the end of this statement, so the old contents are on disk
  // before the save starts.
  std::ofstream(path, std::ios::binary) << "old contents";
  EXPECT_TRUE(test_support::killed_midway(100, [&] { c->SaveToPng(path.string()); }));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  // Comparing the full listing also catches a leftover temporary file under another name.
  EXPECT_EQ(names, std::vector<std::string>{"picture.png"});
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
  std::filesystem::remove_all(folder);
}

TEST_F(CanvasTest, PngDecodesToTheSizeAndColours) {
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 32, 48));
  c->Brush()->SetColor(TColor(RGB(10, 20, 30)));
  c->FillRect(Rect(32, 0, 64, 48));
  // The process id keeps test processes running at the same time from sharing a file.
  std::string path = ::testing::TempDir() + "canvas_png_" + std::to_string(getpid()) + ".png";
  c->SaveToPng(path);

  png_image image;
  // libpng's simplified API wants the structure zeroed and the version set before reading starts.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format chosen just above: 64 * 48 * 3 = 9216 bytes.
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  std::remove(path.c_str());
  EXPECT_EQ(image.width, 64u);
  EXPECT_EQ(image.height, 48u);
  auto px = [&](int x, int y) {
    // Rows are packed without gaps, so (63, 47) starts at (47 * 64 + 63) * 3 = 9213, the last
    // three bytes.
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * 64 + x) * 3];
    return RGB(p[0], p[1], p[2]);
  };
  EXPECT_EQ(px(0, 0), RGB(255, 0, 0));
  // Three different channel values would expose swapped red and blue.
  EXPECT_EQ(px(63, 47), RGB(10, 20, 30));
}

TEST_F(CanvasTest, SecondCanvasOnTheSameContextDrawsIntoTheSamePixels) {
  {
    TCanvas temp;
    temp.SetHandle(c->Handle());
    temp.Brush()->SetColor(clRed);
    temp.FillRect(Rect(0, 0, 4, 4));
  }  // the borrowed context survives the second canvas
  EXPECT_EQ(at(1, 1), RGB(255, 0, 0));
  // The second canvas used its own brush on the shared context, so this fill also shows that the
  // first canvas gets its own brush back into use.
  c->Brush()->SetColor(clBlue);
  c->FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(at(1, 1), RGB(0, 0, 255));
}

TEST(CanvasWithoutContext, DrawingRaises) {
  TCanvas canvas;
  EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), Exception);
}

}  // namespace
