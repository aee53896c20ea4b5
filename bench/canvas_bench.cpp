// A full repaint of a grid-like page on a 1920x1080 canvas: 60 rows of 30
// cells with a header row, fixed column, cell texts (numbers right-aligned,
// labels with end ellipsis), cell backgrounds, raised header edges and grid
// lines, drawn through TCanvas as a grid's paint pass does. The target is a
// repaint in under 10 ms on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kCols = 30, kRows = 60;
constexpr int kColWidth = kWidth / kCols, kRowHeight = kHeight / kRows;

std::vector<std::string> make_texts() {
  std::vector<std::string> texts;
  const char* labels[] = {"North", "South-East region", "Product A", "Very long salesman name"};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (r == 0)
        texts.push_back("Column " + std::to_string(c));
      else if (c == 0)
        texts.push_back(labels[r % 4]);
      else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d,%03d.%02d", (r * 7919 + c * 104729) % 100,
                      (r * c * 31) % 1000, (r + c) % 100);
        texts.push_back(buf);
      }
    }
  return texts;
}

void paint_page(TCanvas* c, const std::vector<std::string>& texts) {
  HDC dc = c->Handle();
  c->Brush()->SetColor(clWindow);
  c->FillRect(Rect(0, 0, kWidth, kHeight));
  for (int r = 0; r < kRows; ++r)
    for (int col = 0; col < kCols; ++col) {
      TRect cell = Bounds(col * kColWidth, r * kRowHeight, kColWidth - 1, kRowHeight - 1);
      bool fixed = r == 0 || col == 0;
      c->Brush()->SetColor(fixed ? clBtnFace : ((r % 2) ? clWindow : TColor(0xF8F0E8)));
      c->FillRect(cell);
      if (fixed) {
        TRect edge = cell;
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
      }
      c->Font()->SetStyle(r == 0 ? TFontStyles{fsBold} : TFontStyles{});
      c->Font()->SetColor(fixed ? clBtnText : clWindowText);
      c->TextExtent("");  // selects the cell's font into the context
      SetBkMode(dc, TRANSPARENT);
      TRect text = InflateRect(cell, -2, 0);
      UINT align = fixed ? DT_LEFT : DT_RIGHT;
      const std::string& s = texts[static_cast<size_t>(r) * kCols + col];
      DrawText(dc, s.c_str(), static_cast<int>(s.size()), &text,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
    }
  c->Pen()->SetColor(clSilver);
  for (int col = 1; col <= kCols; ++col) {
    c->MoveTo(col * kColWidth - 1, 0);
    c->LineTo(col * kColWidth - 1, kHeight);
  }
  for (int r = 1; r <= kRows; ++r) {
    c->MoveTo(0, r * kRowHeight - 1);
    c->LineTo(kWidth, r * kRowHeight - 1);
  }
}

void BM_GridPageRepaint(benchmark::State& state) {
  TBitmap page;
  page.SetSize(kWidth, kHeight);
  std::vector<std::string> texts = make_texts();
  paint_page(page.Canvas(), texts);  // warms the glyph caches
  if (const char* out = std::getenv("ZERVA_BENCH_PNG")) page.SaveToPng(out);
  for (auto _ : state) {
    paint_page(page.Canvas(), texts);
    benchmark::DoNotOptimize(page.Pixels()->Row(0));
  }
}
BENCHMARK(BM_GridPageRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
