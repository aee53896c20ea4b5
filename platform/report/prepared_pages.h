// Prepared pages: what preparing a report produces, and what the preview,
// the printer and the PDF and PNG writers show. Each page is a list of
// positioned text boxes with their final text (variables substituted),
// font, fill, frame sides and alignment, in engine units from the paper's
// top left corner. Plain values: inspect them, copy them.
#pragma once

#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/geometry.h"
#include "platform/rtl/ansi_string.h"

struct TfrPreparedBox {
  AnsiString Name;  // the report object it came from
  TRect Bounds;
  std::vector<AnsiString> Lines;
  AnsiString FontName = "Arial";
  int FontSize = 10;  // points
  TFontStyles FontStyle;
  TColor FontColor = clBlack;
  TColor FillColor = clNone;  // clNone: transparent
  int FrameTyp = 0;           // frLeft | frTop ... (report_objects.h)
  int Alignment = 0;          // frLeftAlign ... plus frVCenter
  bool WordWrap = false;
  int GapX = 2, GapY = 1;

  // The lines joined with "\n".
  AnsiString Text() const;
};

struct TfrPreparedPage {
  int Width = 0;  // engine units
  int Height = 0;
  TRect Margins;  // Left, Top, Right, Bottom distances, engine units
  int PaperSize = 0;
  int PaperWidth = 0;  // tenths of a millimetre, portrait
  int PaperHeight = 0;
  int Orientation = 0;
  int Bin = 0;
  std::vector<TfrPreparedBox> Boxes;

  // The boxes whose text contains text (exact match of the bytes).
  std::vector<const TfrPreparedBox*> FindText(const AnsiString& text) const;
  const TfrPreparedBox* FindBox(const AnsiString& name) const;
};

class TfrPreparedPages {
 public:
  int Count() const { return static_cast<int>(pages_.size()); }
  TfrPreparedPage& operator[](int index) { return pages_[static_cast<size_t>(index)]; }
  const TfrPreparedPage& operator[](int index) const { return pages_[static_cast<size_t>(index)]; }
  void Add(TfrPreparedPage page) { pages_.push_back(std::move(page)); }
  void Clear() { pages_.clear(); }
  auto begin() const { return pages_.begin(); }
  auto end() const { return pages_.end(); }

 private:
  std::vector<TfrPreparedPage> pages_;
};

// The lines a box shows: its lines, each wrapped to the box's inner width
// with the box's font when WordWrap is on (at spaces, or inside a word
// that is wider than the box). Widths are measured with the canvas fonts.
std::vector<AnsiString> BoxDisplayLines(const TfrPreparedBox& box);
// The font engine's request for a box's font at scale.
struct TFontRequest;
TFontRequest BoxFontRequest(const TfrPreparedBox& box, double scale = 1.0);
// The font of a box at scale (1.0: one engine unit is one pixel).
void AssignBoxFont(const TfrPreparedBox& box, TFont& font, double scale);
