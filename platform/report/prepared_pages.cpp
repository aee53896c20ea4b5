/*
 * Gives prepared boxes their text, font and display lines. BoxDisplayLines asks BoxFontRequest for
 * the font, which goes through AssignBoxFont, so drawing and measuring share one rule for the
 * size; wrap_line then cuts by the advances of that font.
 */
#include "platform/report/prepared_pages.h"

#include <cmath>

#include "platform/graphics/font_engine.h"

AnsiString TfrPreparedBox::Text() const {
  AnsiString s;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i) s += "\n";
    s += Lines[i];
  }
  return s;
}

std::vector<const TfrPreparedBox*> TfrPreparedPage::FindText(const AnsiString& text) const {
  // The pointers lead into Boxes and hold only until that list changes. An empty text matches
  // every box.
  std::vector<const TfrPreparedBox*> found;
  for (const TfrPreparedBox& b : Boxes)
    if (b.Text().find(text) != std::string::npos) found.push_back(&b);
  return found;
}

const TfrPreparedBox* TfrPreparedPage::FindBox(const AnsiString& name) const {
  for (const TfrPreparedBox& b : Boxes)
    if (b.Name == name) return &b;
  return nullptr;
}

void AssignBoxFont(const TfrPreparedBox& box, TFont& font, double scale) {
  font.SetName(box.FontName);
  // Points become pixels at 96 per inch: size 10 gives 13, and at scale 0.5 a height of 7.
  const int pixels = MulDiv(std::abs(box.FontSize), 96, 72);
  // A negative height asks for the em size instead of the cell height; at least 1, since 0 would
  // mean a default size.
  font.SetHeight(-std::max(1, static_cast<int>(std::lround(pixels * scale))));
  font.SetStyle(box.FontStyle);
  font.SetColor(box.FontColor);
}

TFontRequest BoxFontRequest(const TfrPreparedBox& box, double scale) {
  TFont font;
  AssignBoxFont(box, font, scale);
  TFontRequest r;
  r.Name = font.Name();
  r.Height = font.Height();
  r.Weight = box.FontStyle.Contains(fsBold) ? 700 : 400;
  r.Italic = box.FontStyle.Contains(fsItalic);
  return r;
}

namespace {

// Splits line into pieces no wider than width: at the last blank that
// fits, else after the last character that fits (at least one).
void wrap_line(TFontInstance& face, const AnsiString& line, int width,
               std::vector<AnsiString>& out) {
  std::vector<char32_t> codes;
  // Byte offset of each decoded character, so that cuts fall between characters and not inside
  // one.
  std::vector<size_t> starts;
  face.Decode(line, codes, &starts);
  size_t first = 0;  // code index where the current piece starts
  while (first < codes.size()) {
    int w = 0;
    size_t i = first;
    size_t blank = std::string::npos;
    for (; i < codes.size(); ++i) {
      const int a = face.Advance(codes[i]);
      // The first character is taken even if too wide; otherwise the loop would not advance. With
      // advances of 10 and width 50, "ab cdef" overflows at "e", is cut at the blank, and gives
      // "ab" and "cdef".
      if (w + a > width && i > first) break;
      if (codes[i] == U' ') blank = i;
      w += a;
    }
    if (i == codes.size()) {
      out.push_back(line.substr(starts[first]));
      return;
    }
    // The blank that does not fit is the best cut; else the last one that did.
    size_t cut = codes[i] == U' ' ? i : blank != std::string::npos && blank > first ? blank : i;
    out.push_back(line.substr(starts[first], starts[cut] - starts[first]));
    // Blanks at a cut belong to neither piece, and a line ending in them yields no empty last
    // piece.
    first = cut;
    while (first < codes.size() && codes[first] == U' ') ++first;
  }
}

}  // namespace

std::vector<AnsiString> BoxDisplayLines(const TfrPreparedBox& box) {
  if (!box.WordWrap) return box.Lines;
  TFontInstance& face = ResolveFont(BoxFontRequest(box));
  const int width = std::max(1, box.Bounds.Width() - 2 * box.GapX);
  std::vector<AnsiString> out;
  for (const AnsiString& line : box.Lines) {
    // wrap_line yields nothing for an empty line, which must still take up its height.
    if (line.empty()) {
      out.push_back(line);
      continue;
    }
    wrap_line(face, line, width, out);
  }
  return out;
}
