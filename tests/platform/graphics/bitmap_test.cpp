/*
 * Checks how TBitmap loads BMP files, draws itself, scales and resizes, using pictures built in
 * memory. Rows of pixel values become the bytes of a BMP file in make_bmp, load passes them
 * through a memory stream into a TBitmap, and the tests read single pixels back through Pixels().
 * Broken input is such a file with bytes overwritten or cut off. Two colour orders meet here: rows
 * and palettes hold 0xRRGGBB, while PixelColor is compared with RGB(), which keeps red in the
 * lowest byte.
 */
#include "platform/graphics/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/classes/memory_stream.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/graphics_error.h"

namespace {

// Stores the low 16 bits, low byte first as BMP fields need, and drops the rest. The vector must
// already reach past at + 1, since indexing neither grows nor checks it.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// A BMP file of rows given top to bottom: palette indices for 4 and 8 bits,
// 0xRRGGBB values for 24 bits.
std::vector<uint8_t> make_bmp(int bpp, const std::vector<uint32_t>& palette,
                              const std::vector<std::vector<uint32_t>>& rows) {
  // The first row sets the width, so there must be at least one row and no later row may be
  // shorter.
  int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  // BMP rows are padded to whole 32-bit words: 5 pixels of 4 bits give (20 + 31) / 32 = 1 word or
  // 4 bytes, 3 pixels of 24 bits give 103 / 32 = 3 words or 12 bytes.
  size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  // File header, info header and 4 bytes per palette entry come before the pixels; with four
  // colours they start at 54 + 16 = 70.
  size_t offset = 14 + 40 + palette.size() * 4;
  // The zero fill is relied on: fields not written below, such as the compression at 30, must read
  // 0, and the 4-bit pixels are OR-ed in.
  std::vector<uint8_t> b(offset + stride * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(b.size()));
  put32(b, 10, static_cast<uint32_t>(offset));
  put32(b, 14, 40);
  put32(b, 18, static_cast<uint32_t>(w));
  // A positive height declares the rows as stored bottom-up, which the row loop below has to
  // match.
  put32(b, 22, static_cast<uint32_t>(h));
  put16(b, 26, 1);
  put16(b, 28, static_cast<uint32_t>(bpp));
  put32(b, 46, static_cast<uint32_t>(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) {
    // Palette entries are stored blue, green, red; the fourth byte stays 0.
    b[54 + i * 4] = palette[i] & 0xFF;
    b[54 + i * 4 + 1] = (palette[i] >> 8) & 0xFF;
    b[54 + i * 4 + 2] = (palette[i] >> 16) & 0xFF;
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.data() + offset + stride * (h - 1 - y);  // bottom-up
    for (int x = 0; x < w; ++x) {
      uint32_t v = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      // Two 4-bit pixels share a byte, the left one in the high half: indices 1 and 2 give 0x12.
      // An index above 15 would spill into its neighbour.
      if (bpp == 4)
        row[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
      else if (bpp == 8)
        row[x] = static_cast<uint8_t>(v);
      else {
        row[x * 3] = v & 0xFF;
        row[x * 3 + 1] = (v >> 8) & 0xFF;
        row[x * 3 + 2] = (v >> 16) & 0xFF;
      }
    }
  }
  return b;
}

void load(TBitmap& bmp, const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end, so without this the loader would find nothing to read.
  s.SetPosition(0);
  bmp.LoadFromStream(&s);
}

const std::vector<uint32_t> kPalette = {0xFF00FF, 0xFF0000, 0x00FF00, 0x0000FF};

TEST(Bitmap, FourBitBmpDrawsWithItsBottomLeftColourTransparent) {
  TBitmap glyph;
  load(glyph, make_bmp(4, kPalette,
                       {{1, 1, 0, 0, 3},  //
                        {0, 2, 2, 0, 3},  //
                        {0, 0, 0, 0, 3}}));
  EXPECT_EQ(glyph.Width(), 5);
  EXPECT_EQ(glyph.Height(), 3);
  EXPECT_EQ(glyph.PixelFormat(), pf4bit);
  // The bottom-left pixel has index 0, which is 0xFF00FF in kPalette.
  EXPECT_EQ(glyph.TransparentColor(), TColor(RGB(255, 0, 255)));

  TBitmap target;
  target.SetSize(10, 10);
  target.Canvas()->Brush()->SetColor(clWhite);
  target.Canvas()->FillRect(Rect(0, 0, 10, 10));
  glyph.SetTransparent(true);
  // Glyph pixel (x, y) lands at (x + 2, y + 2), so (4, 2) below shows glyph pixel (2, 0), whose
  // index 0 is the transparent colour.
  target.Canvas()->Draw(2, 2, &glyph);
  auto at = [&](int x, int y) { return target.Pixels()->PixelColor(x, y); };
  EXPECT_EQ(at(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(at(4, 2), RGB(255, 255, 255));  // transparent
  EXPECT_EQ(at(3, 3), RGB(0, 255, 0));
  EXPECT_EQ(at(6, 4), RGB(0, 0, 255));
  EXPECT_EQ(at(2, 4), RGB(255, 255, 255));

  // Opaque drawing copies every pixel.
  glyph.SetTransparent(false);
  target.Canvas()->Draw(2, 2, &glyph);
  EXPECT_EQ(at(4, 2), RGB(255, 0, 255));
}

TEST(Bitmap, EightBitAndTwentyFourBitLoad) {
  TBitmap a;
  load(a, make_bmp(8, {0x000000, 0x102030, 0xFFFFFF}, {{1, 2}, {2, 1}}));
  EXPECT_EQ(a.PixelFormat(), pf8bit);
  EXPECT_EQ(a.Pixels()->PixelColor(0, 0), RGB(0x10, 0x20, 0x30));
  // Column 0 of the second row has index 2, white; a loader that kept the file's bottom-up order
  // would show index 1 here.
  EXPECT_EQ(a.Pixels()->PixelColor(0, 1), RGB(255, 255, 255));
  TBitmap b;
  load(b, make_bmp(24, {}, {{0x123456, 0x000000, 0xABCDEF}}));
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Pixels()->PixelColor(2, 0), RGB(0xAB, 0xCD, 0xEF));
}

TEST(Bitmap, BadFilesRaiseAndLeaveThePictureAlone) {
  // The file is 78 bytes long: 70 before the pixels and two rows of 4. Each case below changes a
  // copy of it in one way.
  std::vector<uint8_t> good = make_bmp(4, kPalette, {{1, 2}, {3, 0}});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"not_bm", good});
  cases.back().bytes[0] = 'X';
  // 75 bytes remain, so only the padding of the last stored row is missing, and even that must
  // raise.
  cases.push_back({"cut_short", std::vector<uint8_t>(good.begin(), good.end() - 3)});
  cases.push_back({"odd_depth", good});
  // Offset 28 is the bit depth.
  put16(cases.back().bytes, 28, 3);
  cases.push_back({"huge_width", good});
  put32(cases.back().bytes, 18, 0x7FFFFFFF);
  cases.push_back({"negative_width", good});
  // Read as a signed number this width is -16.
  put32(cases.back().bytes, 18, 0xFFFFFFF0);
  cases.push_back({"palette_too_big", good});
  put32(cases.back().bytes, 46, 100000);
  cases.push_back({"compressed", good});
  // Offset 30 is the compression field, where 0 means plain pixels.
  put32(cases.back().bytes, 30, 2);
  cases.push_back({"offset_past_end", good});
  put32(cases.back().bytes, 10, 0xFFFFFFF0);
  cases.push_back({"bad_header_size", good});
  put32(cases.back().bytes, 14, 7);
  for (const Case& c : cases) {
    TBitmap bmp;
    // A size unlike the file's 2x2 lets the width check below tell an untouched picture from a
    // half-loaded one.
    bmp.SetSize(3, 3);
    EXPECT_THROW(load(bmp, c.bytes), EInvalidGraphic) << c.name;
    EXPECT_EQ(bmp.Width(), 3) << c.name;
  }
}

// Damaged files end in EInvalidGraphic or a picture, never a crash or an
// unbounded allocation (the sanitizer build checks both).
TEST(Bitmap, DamagedFilesNeverCrash) {
  std::vector<uint8_t> seed = make_bmp(8, {0, 0xFFFFFF, 0x808080}, {{0, 1, 2, 1, 0}, {2, 2, 1, 0, 0}, {1, 0, 2, 2, 1}});
  // The fixed seed repeats the same 2000 files on each run, so a failure can be reproduced.
  std::mt19937 rng(20261214);
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> b = seed;
    size_t n = 1 + rng() % 6;
    // One to six bytes of the 90-byte file are overwritten, in headers, palette or pixels alike.
    for (size_t k = 0; k < n; ++k) b[rng() % b.size()] = static_cast<uint8_t>(rng());
    // About one file in four is also shortened, to between 0 and 89 bytes.
    if (rng() % 4 == 0) b.resize(rng() % b.size());
    TBitmap bmp;
    try {
      load(bmp, b);
      // Reached only if loading succeeded. An exception of a type other than EInvalidGraphic is
      // not caught below and fails the test.
      EXPECT_GT(bmp.Width(), 0);
    } catch (const EInvalidGraphic&) {
    }
  }
}

TEST(Bitmap, StretchDrawScalesAndMaskedFrameDrawingCopiesOneFrame) {
  // A strip of three 2x2 frames: red, green, blue; the key colour in the
  // corner of each frame.
  TBitmap strip;
  strip.SetSize(6, 2);
  const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 2; ++y) strip.Pixels()->Row(y)[x] = colours[x / 2];
  // Row 1 is the bottom row, so frame 0's key pixel is also the strip's bottom-left one, the pixel
  // that gave the transparent colour in the 4-bit test.
  for (int f = 0; f < 3; ++f) strip.Pixels()->Row(1)[f * 2] = 0xFF00FF;

  TBitmap target;
  target.SetSize(8, 8);
  target.Canvas()->Brush()->SetColor(clWhite);
  target.Canvas()->FillRect(Rect(0, 0, 8, 8));
  // The width stays 6 and the height doubles, so target row 3 shows strip row 1 with its key
  // pixels, copied like any other colour.
  target.Canvas()->StretchDraw(Rect(0, 0, 6, 4), &strip);
  EXPECT_EQ(target.Pixels()->PixelColor(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(target.Pixels()->PixelColor(5, 0), RGB(0, 0, 255));
  EXPECT_EQ(target.Pixels()->PixelColor(0, 3), RGB(255, 0, 255));

  // The white fill removes the stretched strip, so white pixels below prove that nothing was drawn
  // there.
  target.Canvas()->FillRect(Rect(0, 0, 8, 8));
  HDC mask = CreateCompatibleDC(nullptr);
  SelectObject(mask, strip.MaskHandle());
  // Frame 1 (green), doubled in size.
  TransparentStretchBlt(target.Canvas()->Handle(), 0, 0, 4, 4, strip.Canvas()->Handle(), 2, 0, 2, 2,
                        mask, 2, 0);
  DeleteDC(mask);
  // Each source pixel covers 2x2 target pixels: (3, 0) comes from strip (3, 0), and (0, 3) from
  // the key pixel at strip (2, 1).
  EXPECT_EQ(target.Pixels()->PixelColor(3, 0), RGB(0, 255, 0));
  EXPECT_EQ(target.Pixels()->PixelColor(0, 3), RGB(255, 255, 255));  // the key stays out
  EXPECT_EQ(target.Pixels()->PixelColor(3, 3), RGB(0, 255, 0));
  EXPECT_EQ(target.Pixels()->PixelColor(5, 0), RGB(255, 255, 255));
}

TEST(Bitmap, ResizeKeepsTheTopLeftAndRejectsBadSizes) {
  TBitmap bmp;
  EXPECT_TRUE(bmp.Empty());
  bmp.SetSize(4, 4);
  bmp.Canvas()->Brush()->SetColor(clRed);
  bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
  // Wider and lower at once: columns 0 to 3 of the first two rows survive, and the new columns 4
  // to 7 are white.
  bmp.SetSize(8, 2);
  EXPECT_EQ(bmp.Pixels()->PixelColor(3, 1), RGB(255, 0, 0));
  EXPECT_EQ(bmp.Pixels()->PixelColor(6, 1), RGB(255, 255, 255));
  bmp.Canvas()->FillRect(Rect(0, 0, 8, 2));  // the canvas follows the new size
  EXPECT_EQ(bmp.Pixels()->PixelColor(7, 1), RGB(255, 0, 0));
  // Bad sizes raise EInvalidGraphicOperation, unlike bad files, which raise EInvalidGraphic.
  EXPECT_THROW(bmp.SetSize(-1, 5), EInvalidGraphicOperation);
  EXPECT_THROW(bmp.SetSize(100000, 5), EInvalidGraphicOperation);
}

}  // namespace
