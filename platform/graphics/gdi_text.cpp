// Text output and measurement of gdi.h.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/gdi.h"

namespace {

// A negative count means zero-terminated text. Otherwise exactly count bytes are taken, zero bytes
// included. Null gives an empty string whatever the count.
std::string text_of(const char* text, int count) {
  if (!text) return {};
  if (count < 0) return std::string(text);
  return std::string(text, static_cast<size_t>(count));
}

// Draws one line of text at (x, y) (context coordinates, y the top of the
// cell) within limit (buffer coordinates); with an underline at glyph
// index underline_at (-1: none) besides the font's own decorations.
void draw_line(HDC dc, int x, int y, const std::string& text, const TRect* limit,
               int underline_at = -1) {
  TFontInstance& font = dc->FontInstance();
  thread_local std::vector<char32_t> codes;  // reused, so drawing a text allocates nothing
  font.Decode(text, codes);
  // The width must be known before any glyph is drawn, because the background cell is painted
  // first.
  int width = 0;
  for (char32_t c : codes) width += font.Advance(c);
  // From here on all positions are in buffer coordinates, the same as limit.
  TPoint o = dc->Origin();
  TRect cell{x + o.x, y + o.y, x + o.x + width, y + o.y + font.CellHeight()};
  // Without a limit, a rectangle reaching 2^30 pixels each way stands in, so one code path serves
  // clipped and unclipped text.
  TRect reach = limit ? *limit : TRect{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
  // Painted before the glyphs, which it would otherwise cover.
  if (dc->BkMode == OPAQUE)
    dc->PaintRect(IntersectRect(cell, reach), dc->SolidPaint(dc->BkColor, 0xF0));
  uint32_t ink = PixelOf(dc->TextColor);
  int pen_x = cell.Left, baseline = cell.Top + font.Ascent();
  int mark_x = -1, mark_w = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    const TGlyph& g = font.Glyph(codes[i]);
    // underline_at counts decoded glyphs, not bytes. The mark takes the glyph's full advance as
    // its width.
    if (static_cast<int>(i) == underline_at) mark_x = pen_x, mark_w = g.Advance;
    dc->BlendGlyph(g, pen_x + g.Left, baseline - g.Top, ink, reach);
    pen_x += g.Advance;
  }
  TPaint line = dc->SolidPaint(dc->TextColor, 0xF0);
  int thick = font.LineThickness();
  const LOGFONT& lf = dc->Font();
  if (lf.lfUnderline) {
    int uy = baseline + font.UnderlineOffset();
    dc->PaintRect(IntersectRect({cell.Left, uy, cell.Right, uy + thick}, reach), line);
  }
  if (lf.lfStrikeOut) {
    int sy = baseline - font.StrikeOffset();
    dc->PaintRect(IntersectRect({cell.Left, sy, cell.Right, sy + thick}, reach), line);
  }
  // With an underlined font the whole line already has this stroke, so the single mark would add
  // nothing.
  if (mark_x >= 0 && !lf.lfUnderline) {
    int uy = baseline + font.UnderlineOffset();
    dc->PaintRect(IntersectRect({mark_x, uy, mark_x + mark_w, uy + thick}, reach), line);
  }
}

void record_text(HDC dc, const TRect& r, const std::string& text, UINT flags) {
  // Leaves before the text is copied, so drawing without a log does not pay for it.
  if (!dc->Recording()) return;
  TDrawOp op;
  op.Kind = TDrawOpKind::Text;
  op.Rect = r;
  op.Text = text;
  op.Flags = flags;
  dc->Record(std::move(op));
}

// One line of DrawText: its text and the glyph index to underline (-1: none).
struct Line {
  std::string text;
  int mark = -1;
};

// Removes the '&' prefixes: "&&" stays a single '&', "&x" marks x.
Line strip_prefix(const std::string& s) {
  Line out;
  int glyphs = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // A lone '&' at the very end has nothing to mark and stays as text. With several prefixes the
    // last one wins. "Save &As" becomes "Save As" with mark 5, the glyphs counted before the 'A'.
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&') out.mark = glyphs;
    }
    out.text += s[i];
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so mark agrees with the glyph index
    // that draw_line compares it with.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++glyphs;
  }
  return out;
}

// Breaks a paragraph into lines no wider than width at spaces; a word wider
// than the width stays whole on its own line.
void wrap(TFontInstance& font, const std::string& para, int width, std::vector<std::string>& out) {
  std::string line;
  size_t i = 0;
  // Tells "no word yet" from "an empty first word", which keeps a leading space in the line.
  bool any = false;
  // The <= lets an empty paragraph through once, giving one empty line, and keeps a trailing
  // space.
  while (i <= para.size()) {
    size_t end = para.find(' ', i);
    if (end == std::string::npos) end = para.size();
    std::string word = para.substr(i, end - i);
    std::string candidate = line.empty() && !any ? word : line + " " + word;
    // The first word is taken without measuring. The space at a break is dropped: if "one two"
    // measures 40 and "one two six" 60, a width of 50 gives "one two" and "six".
    if (any && font.TextWidth(candidate) > width) {
      out.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    any = true;
    i = end + 1;
  }
  out.push_back(line);
}

// The longest start of s that fits width with "..." after it (advances
// add up, so one pass over the glyphs finds it).
std::string with_ellipsis(TFontInstance& font, const std::string& s, int width) {
  if (font.TextWidth(s) <= width) return s;
  std::vector<char32_t> codes;
  // Byte offsets of the glyphs in s, so the cut never falls inside a multi-byte character.
  std::vector<size_t> starts;
  font.Decode(s, codes, &starts);
  // With width 50, dots of 9 and glyphs of 10, the room is 41 and four glyphs stay. If not even
  // the dots fit, room is negative and the result is "..." alone, wider than asked.
  int room = width - font.TextWidth("...");
  size_t keep = 0;
  int used = 0;
  while (keep < codes.size() && used + font.Advance(codes[keep]) <= room)
    used += font.Advance(codes[keep++]);
  return s.substr(0, keep < starts.size() ? starts[keep] : s.size()) + "...";
}

std::string expand_tabs(const std::string& s) {
  std::string out;
  int column = 0;
  for (char c : s) {
    if (c == '\t') {
      // Adds at least one space, then goes on to the next multiple of 8: from column 2 it adds 6,
      // from column 8 it adds 8.
      do out += ' ';
      while (++column % 8 != 0);
      continue;
    }
    out += c;
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
  }
  return out;
}

}  // namespace

// With no rectangle there is nothing to clip to or fill, so only the context's BkMode decides
// whether a background is painted.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  return ExtTextOut(dc, x, y, 0, nullptr, text, count, nullptr);
}

// The last parameter, the Win32 array of character spacings, is ignored; glyphs keep the font's
// own advances.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* r, const char* text, int count,
                const int*) {
  if (!dc || !dc->Surface()) return false;
  std::string s = text_of(text, count);
  TRect limit;
  const TRect* lim = nullptr;
  // r comes in context coordinates, while draw_line expects its limit in buffer coordinates.
  if (r && (options & ETO_CLIPPED)) {
    limit = OffsetRect(*r, dc->Origin().x, dc->Origin().y);
    lim = &limit;
  }
  if (r && (options & ETO_OPAQUE))
    dc->PaintRect(OffsetRect(*r, dc->Origin().x, dc->Origin().y),
                  dc->SolidPaint(dc->BkColor, 0xF0));
  // The opaque rectangle has already been filled, so draw_line must not paint its own cell over
  // it. The caller's mode is put back afterwards.
  int keep = dc->BkMode;
  if (r && (options & ETO_OPAQUE)) dc->BkMode = TRANSPARENT;
  draw_line(dc, x, y, s, lim);
  dc->BkMode = keep;
  TFontInstance& font = dc->FontInstance();
  record_text(dc, r ? *r : TRect{x, y, x + font.TextWidth(s), y + font.CellHeight()}, s, options);
  return true;
}

// Works in stages: expand tabs, split into raw lines, strip prefixes and shorten, then measure or
// draw. Returns the text height, or 0 without a context or rectangle.
int DrawText(HDC dc, const char* text, int count, TRect* r, UINT format) {
  if (!dc || !r) return 0;
  const std::string given = text_of(text, count);
  std::string s = (format & DT_EXPANDTABS) ? expand_tabs(given) : given;
  TFontInstance& font = dc->FontInstance();
  int width = r->Width();
  bool single = (format & DT_SINGLELINE) != 0;

  std::vector<std::string> raw;
  // Line breaks are removed without a space in their place: "ab\ncd" becomes "abcd". There is
  // exactly one line, which the vertical alignment below relies on.
  if (single) {
    std::string one;
    for (char c : s)
      if (c != '\r' && c != '\n') one += c;
    raw.push_back(one);
  } else {
    // Text ending in '\n' yields a last empty line, which counts towards the height. A '\r' before
    // the break is dropped.
    size_t start = 0;
    while (true) {
      size_t nl = s.find('\n', start);
      std::string para = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!para.empty() && para.back() == '\r') para.pop_back();
      if (format & DT_WORDBREAK)
        wrap(font, para, width, raw);
      else
        raw.push_back(para);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }

  std::vector<Line> lines;
  for (const std::string& l : raw) {
    Line line = (format & DT_NOPREFIX) ? Line{l, -1} : strip_prefix(l);
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
      std::string cut = with_ellipsis(font, line.text, width);
      // The marked glyph may have been cut away, so a shortened line loses its mark.
      if (cut != line.text) line.mark = -1;
      line.text = cut;
    }
    lines.push_back(std::move(line));
  }

  int line_height = font.CellHeight();
  int total = line_height * static_cast<int>(lines.size());
  int top = r->Top;
  if (single && (format & DT_VCENTER))
    top = r->Top + (r->Height() - line_height) / 2;
  else if (single && (format & DT_BOTTOM))
    top = r->Bottom - line_height;

  // Only measures: nothing is drawn or recorded. Left and Top stay, Right and Bottom are moved to
  // fit the text.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, font.TextWidth(l.text));
    r->Right = r->Left + widest;
    r->Bottom = r->Top + total;
    return total;
  }

  TRect limit = OffsetRect(*r, dc->Origin().x, dc->Origin().y);
  for (size_t i = 0; i < lines.size(); ++i) {
    // A centred line wider than the rectangle starts left of it, and a right-aligned one does too;
    // the limit cuts off the excess unless DT_NOCLIP is set.
    int lw = font.TextWidth(lines[i].text);
    int x = r->Left;
    if (format & DT_CENTER)
      x = r->Left + (width - lw) / 2;
    else if (format & DT_RIGHT)
      x = r->Right - lw;
    draw_line(dc, x, top + static_cast<int>(i) * line_height, lines[i].text,
              (format & DT_NOCLIP) ? nullptr : &limit, lines[i].mark);
  }
  // The log gets the caller's text, before tabs, prefixes and ellipsis were handled, as one entry
  // for the whole call.
  record_text(dc, *r, given, format);
  // The height then counts from r->Top to the bottom of the text: a 16-pixel line centred in a
  // height of 30 starts 7 down and returns 23.
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return top - r->Top + total;
  return total;
}

// Measures the text as a single line with no '&' handling. The height is that of the font's cell,
// even for empty text.
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, TSize* size) {
  if (!dc || !size) return false;
  TFontInstance& font = dc->FontInstance();
  *size = {font.TextWidth(text_of(text, count)), font.CellHeight()};
  return true;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  if (!dc || !tm) return false;
  TFontInstance& font = dc->FontInstance();
  const LOGFONT& lf = dc->Font();
  *tm = TEXTMETRIC{};
  tm->tmHeight = font.CellHeight();
  tm->tmAscent = font.Ascent();
  tm->tmDescent = font.Descent();
  // The part of the cell beyond the em size: cell 16 and em 13 give 3. Clamped so that a cell
  // smaller than the em gives 0.
  tm->tmInternalLeading = std::max(0, font.CellHeight() - font.EmPixels());
  tm->tmAveCharWidth = font.AveCharWidth();
  tm->tmMaxCharWidth = font.MaxCharWidth();
  tm->tmWeight = lf.lfWeight;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  tm->tmCharSet = lf.lfCharSet;
  tm->tmPitchAndFamily = lf.lfPitchAndFamily;
  return true;
}

// Returns the full length with its terminating zero even when name is null or too short, so a
// caller can ask for the size first. A count of 5 copies at most 4 bytes.
int GetTextFace(HDC dc, int count, char* name) {
  if (!dc) return 0;
  std::string face = dc->FontInstance().FamilyName();
  if (name && count > 0) {
    size_t n = std::min(face.size(), static_cast<size_t>(count - 1));
    std::memcpy(name, face.data(), n);
    name[n] = '\0';
  }
  return static_cast<int>(face.size()) + 1;
}
