// The font engine: outline faces rendered by FreeType from the DejaVu files
// that Debian's fonts-dejavu-core and fonts-dejavu-extra packages install,
// never from whatever else a machine has, so every machine measures and
// draws the same pixels.
//
// A request (face name, height, weight, italic) resolves to a
// TFontInstance: one face file at one pixel size, with its metrics and a
// cache of rendered glyphs. Face names map onto three families: serif
// ("Times New Roman" and kin), mono ("Courier New" and kin, or a fixed
// pitch) and sans for everything else ("MS Sans Serif", "Arial" ...). The
// symbol faces "Marlett", "Symbol" and "Windings" read their text byte by
// byte and map those codes onto the matching Unicode glyphs.
//
// Instances live until FontEngineShutdown() (or the end of the process);
// like the rest of the drawing stand-in they are used from the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/ansi_string.h"

struct TFontRequest {
  AnsiString Name;
  int Height = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
  int Weight = 400;
  bool Italic = false;
  uint8_t Pitch = 0;
  friend bool operator==(const TFontRequest&, const TFontRequest&) = default;
};

struct TGlyph {
  int Advance = 0;  // pixels to the next glyph's origin
  int Left = 0;     // from the origin to the bitmap's left column
  int Top = 0;      // from the baseline up to the bitmap's top row
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Coverage;  // Width * Height, 0..255
};

class TFontInstance {
 public:
  TFontInstance(const std::string& file, const std::vector<uint8_t>& data, int height,
                int symbol_face);
  ~TFontInstance();
  TFontInstance(const TFontInstance&) = delete;
  TFontInstance& operator=(const TFontInstance&) = delete;

  int EmPixels() const { return em_; }
  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int CellHeight() const { return ascent_ + descent_; }
  int AveCharWidth() const { return ave_width_; }
  int MaxCharWidth() const { return max_width_; }
  int UnderlineOffset() const { return underline_offset_; }  // below the baseline
  int LineThickness() const { return line_thickness_; }
  int StrikeOffset() const { return strike_offset_; }  // above the baseline
  const std::string& File() const { return file_; }
  // The family name inside the face file ("DejaVu Sans").
  std::string FamilyName() const;

  // The code points of text as this face reads it: UTF-8 (a malformed byte
  // reads as U+FFFD), or single-byte codes through a symbol face's map.
  // With starts, also the byte offset where each code point begins.
  void Decode(const std::string& text, std::vector<char32_t>& out,
              std::vector<size_t>* starts = nullptr) const;
  const TGlyph& Glyph(char32_t code);
  int Advance(char32_t code) { return Glyph(code).Advance; }
  // Sum of the advances of text.
  int TextWidth(const std::string& text);

 private:
  struct Face;
  std::string file_;
  std::unique_ptr<Face> face_;
  int symbol_face_ = -1;  // which symbol map reads the text, -1: UTF-8
  int em_ = 0, ascent_ = 0, descent_ = 0, ave_width_ = 0, max_width_ = 0;
  int underline_offset_ = 1, line_thickness_ = 1, strike_offset_ = 3;
  std::vector<TGlyph> low_;  // codes below 256
  std::vector<bool> low_loaded_;
  std::unordered_map<char32_t, TGlyph> high_;
  std::vector<char32_t> scratch_;
};

// The instance for a request. EInvalidGraphicOperation naming the missing
// file and its package when a DejaVu file is not installed.
TFontInstance& ResolveFont(const TFontRequest& request);
// The DejaVu file a request uses (a full path).
std::string FontFileFor(const TFontRequest& request);
// True for the faces whose text is read as single-byte symbol codes.
bool IsSymbolFace(const AnsiString& name);
// Frees every instance and the FreeType library (library shut-down).
// Instances resolved before are invalid afterwards; FontEngineGeneration
// tells holders of cached instances that this happened.
void FontEngineShutdown();
int FontEngineGeneration();
