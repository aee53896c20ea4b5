/*
 * Turns font requests into pixel metrics and rendered glyphs through FreeType. ResolveFont picks a
 * file by family, weight and slant, then looks up an instance by file, height and symbol map; on a
 * miss the engine loads the file's bytes, unless it already holds them, and opens a face over
 * them. An instance computes its metrics when it is built and renders a glyph when it is first
 * asked for. Shutting down destroys the instances, the file bytes and the library in that order,
 * and raises the generation number. The caches and that number are shared without locks.
 */
#include "platform/graphics/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <map>
#include <utility>

#include "platform/graphics/graphics_error.h"
#include "support/pvarn/regular_file.h"
#include "support/pvarn/system_error.h"
#include "support/pvarn/utf8.h"

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr int kDefaultEm = 13;
constexpr int kMaxEm = 1000;

// Folds ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// through unchanged.
AnsiString lower(const AnsiString& s) {
  AnsiString out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

enum class Family { Sans, Serif, Mono };

Family family_of(const TFontRequest& r) {
  static const std::array<const char*, 6> serif = {"times new roman", "times",   "serif",
                                                   "dejavu serif",    "georgia", "book antiqua"};
  static const std::array<const char*, 7> mono = {"courier new",      "courier",        "monospace",
                                                  "dejavu sans mono", "lucida console", "fixedsys",
                                                  "terminal"};
  AnsiString n = lower(r.Name);
  for (const char* s : serif)
    if (n == s) return Family::Serif;
  for (const char* s : mono)
    if (n == s) return Family::Mono;
  // Names are tried first, so "Times New Roman" with fixed pitch stays serif. Symbol faces are
  // exempt from the pitch rule and end up with the sans files.
  if (r.Pitch == 1 && !IsSymbolFace(r.Name)) return Family::Mono;  // fixed pitch asked for
  return Family::Sans;
}

// Symbol faces: byte code -> Unicode. Unlisted bytes read as Latin-1.
struct SymbolMap {
  // Must be in lower case, because symbol_face_of compares it with a lowered name.
  const char* face;
  std::map<uint8_t, char32_t> codes;
};
const std::array<SymbolMap, 3>& symbol_maps() {
  static const std::array<SymbolMap, 3> maps = {{
      {"marlett",
       {{'0', U'\u2013'},
        {'1', U'\u25A1'},
        {'2', U'\u25A3'},
        {'3', U'\u25C0'},
        {'4', U'\u25B6'},
        {'5', U'\u25B2'},
        {'6', U'\u25BC'},
        {'a', U'\u2713'},
        {'h', U'\u25E2'},
        {'n', U'\u25CF'},
        {'r', U'\u2715'},
        {'t', U'\u2022'},
        {'u', U'\u25BC'},
        {'w', U'\u25BC'}}},
      {"symbol",
       {{0x60, U'\u203E'},
        {0xAC, U'\u2190'},
        {0xAD, U'\u2191'},
        {0xAE, U'\u2192'},
        {0xAF, U'\u2193'},
        {0xB0, U'\u00B0'},
        {0xB1, U'\u00B1'},
        {0xB4, U'\u00D7'},
        {0xB8, U'\u00F7'},
        {0xB9, U'\u2260'},
        {0xA3, U'\u2264'},
        {0xB3, U'\u2265'},
        {0xD6, U'\u221A'},
        {0xD7, U'\u22C5'},
        {0xA5, U'\u221E'}}},
      {"windings",
       {{0xA1, U'\u25CB'},
        {0xA4, U'\u25CF'},
        {0xA7, U'\u25AA'},
        {0xA8, U'\u25FB'},
        {0x6C, U'\u25CF'},
        {0x6E, U'\u25A0'},
        {0x6F, U'\u25A1'},
        {0xFC, U'\u2714'},
        {0xFB, U'\u2718'},
        {0xE0, U'\u2192'}}},
  }};
  return maps;
}

// The index of a symbol face in symbol_maps(), -1 for a text face.
int symbol_face_of(const AnsiString& name) {
  AnsiString n = lower(name);
  for (size_t i = 0; i < symbol_maps().size(); ++i)
    if (n == symbol_maps()[i].face) return static_cast<int>(i);
  return -1;
}

// The symbol index belongs in the key because "Marlett" and "Arial" resolve to the same file;
// without it they would share one instance and read text the same way. The defaulted comparison
// supplies the ordering std::map needs.
struct InstanceKey {
  std::string file;
  int height;
  int symbol;
  auto operator<=>(const InstanceKey&) const = default;
};

class Engine {
 public:
  ~Engine() { Shutdown(); }
  FT_Library Library() {
    if (!lib_) {
      if (FT_Init_FreeType(&lib_) != 0) throw EInvalidGraphicOperation("Cannot start the font renderer");
      // The renderer's settings are ours, not the machine's (FREETYPE_PROPERTIES
      // or a build's defaults), so glyphs come out the same everywhere.
      FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
      FT_Property_Set(lib_, "truetype", "interpreter-version", &interpreter);
      FT_Bool no_darkening = 1;
      FT_Property_Set(lib_, "autofitter", "no-stem-darkening", &no_darkening);
    }
    return lib_;
  }
  // The bytes stay cached because FT_New_Memory_Face does not copy them, so they must outlive the
  // faces opened on them. The entry is added only after the whole file is read, so a failed read
  // leaves nothing behind and a later request tries again.
  const std::vector<uint8_t>& FileData(const std::string& path) {
    auto it = files_.find(path);
    if (it != files_.end()) return it->second;
    std::vector<uint8_t> data;
    // Declared outside the try so that the handler can close it when a read fails after the open.
    int fd = -1;
    try {
      fd = pvarn::open_regular_file(path, O_RDONLY);
      uint8_t chunk[1 << 16];
      for (size_t got; (got = pvarn::read_file(fd, chunk, sizeof chunk, path)) > 0;)
        data.insert(data.end(), chunk, chunk + got);
    } catch (const pvarn::file_error& e) {
      if (fd >= 0) ::close(fd);
      if (e.code() == ENOENT)
        throw EInvalidGraphicOperation(
            "Font file \"" + path +
            "\" is missing: install the fonts-dejavu-core and fonts-dejavu-extra packages");
      throw EInvalidGraphicOperation(AnsiString(e.what()));
    }
    ::close(fd);
    return files_.emplace(path, std::move(data)).first->second;
  }
  // Returned references survive later insertions, since the instances are held by pointer. If the
  // constructor throws, nothing is cached.
  TFontInstance& Instance(const InstanceKey& key) {
    auto it = instances_.find(key);
    if (it != instances_.end()) return *it->second;
    auto inst =
        std::make_unique<TFontInstance>(key.file, FileData(key.file), key.height, key.symbol);
    return *instances_.emplace(key, std::move(inst)).first->second;
  }
  void Shutdown() {
    instances_.clear();  // faces go before the library that made them
    files_.clear();
    if (lib_) FT_Done_FreeType(lib_);
    // Lets a later Library call start FreeType afresh, and keeps a second Shutdown, such as the
    // one from the destructor, from freeing it twice.
    lib_ = nullptr;
  }

 private:
  FT_Library lib_ = nullptr;
  std::map<std::string, std::vector<uint8_t>> files_;
  std::map<InstanceKey, std::unique_ptr<TFontInstance>> instances_;
};

Engine& engine() {
  static Engine e;
  return e;
}

// Converts font units to pixels, halves rounding away from zero: 1024 units at em 13 with 2048
// units per em are 6.5, so 7.
int scale(long units, int em, int upem) {
  return static_cast<int>(std::lround(static_cast<double>(units) * em / upem));
}

}  // namespace

// Defined here so that the header needs no FreeType types. The null check covers a face that
// failed to open.
struct TFontInstance::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

bool IsSymbolFace(const AnsiString& name) {
  return symbol_face_of(name) >= 0;
}

std::string FontFileFor(const TFontRequest& r) {
  // There are only two weights to choose from: 400 takes the regular file and 700 the bold one.
  bool bold = r.Weight >= 600;
  const char* name = nullptr;
  switch (family_of(r)) {
    case Family::Serif:
      name = bold ? (r.Italic ? "DejaVuSerif-BoldItalic.ttf" : "DejaVuSerif-Bold.ttf")
                  : (r.Italic ? "DejaVuSerif-Italic.ttf" : "DejaVuSerif.ttf");
      break;
    case Family::Mono:
      name = bold ? (r.Italic ? "DejaVuSansMono-BoldOblique.ttf" : "DejaVuSansMono-Bold.ttf")
                  : (r.Italic ? "DejaVuSansMono-Oblique.ttf" : "DejaVuSansMono.ttf");
      break;
    case Family::Sans:
      name = bold ? (r.Italic ? "DejaVuSans-BoldOblique.ttf" : "DejaVuSans-Bold.ttf")
                  : (r.Italic ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf");
      break;
  }
  return std::string(kFontDir) + name;
}

// Weight, Italic and Pitch count only through the file they select, so weights 400 and 500 share
// an instance.
TFontInstance& ResolveFont(const TFontRequest& request) {
  return engine().Instance({FontFileFor(request), request.Height, symbol_face_of(request.Name)});
}

namespace {
int generation = 0;
}

void FontEngineShutdown() {
  engine().Shutdown();
  ++generation;
}

int FontEngineGeneration() {
  return generation;
}

TFontInstance::TFontInstance(const std::string& file, const std::vector<uint8_t>& data, int height,
                             int symbol_face)
    : file_(file),
      face_(std::make_unique<Face>()),
      symbol_face_(symbol_face),
      low_(256),
      low_loaded_(256, false) {
  if (FT_New_Memory_Face(engine().Library(), data.data(), static_cast<FT_Long>(data.size()), 0,
                         &face_->face) != 0)
    throw EInvalidGraphicOperation("Font file \"" + file + "\" cannot be read");
  FT_Face f = face_->face;
  int upem = f->units_per_EM > 0 ? f->units_per_EM : 2048;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  long win_ascent = os2 ? os2->usWinAscent : f->ascender;
  // usWinDescent counts downwards as a positive number while the face's descender is negative
  // below the baseline, hence the minus sign in the fallback.
  long win_descent = os2 ? os2->usWinDescent : -f->descender;
  // The sum is the divisor for positive heights below, so it must not be zero.
  if (win_ascent + win_descent <= 0) win_ascent = upem, win_descent = 0;
  // A negative height is the em size; a positive one the whole cell.
  if (height < 0)
    em_ = height == INT_MIN ? kMaxEm : -height;
  else if (height > 0)
    em_ = scale(height, upem, static_cast<int>(win_ascent + win_descent));
  else
    em_ = kDefaultEm;
  // Positive heights were converted by the inverse ratio: a 16 pixel cell with 2048 units per em
  // and a cell of 2384 units gives 13.7, so em 14. INT_MIN is handled apart because negating it
  // overflows.
  em_ = std::clamp(em_, 1, kMaxEm);
  FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(em_));
  ascent_ = scale(win_ascent, em_, upem);
  descent_ = scale(win_descent, em_, upem);
  // The floor of 1 here and below keeps small sizes from rounding widths and the underline down to
  // nothing.
  ave_width_ = std::max(1, os2 ? scale(os2->xAvgCharWidth, em_, upem) : em_ / 2);
  max_width_ = std::max(1, scale(f->max_advance_width, em_, upem));
  line_thickness_ = std::max(1, scale(f->underline_thickness, em_, upem));
  underline_offset_ = std::max(1, scale(-f->underline_position, em_, upem));
  strike_offset_ =
      os2 && os2->yStrikeoutPosition > 0 ? scale(os2->yStrikeoutPosition, em_, upem) : ascent_ / 3;
}

// Placed where Face is a complete type, which unique_ptr needs in order to delete it.
TFontInstance::~TFontInstance() = default;

std::string TFontInstance::FamilyName() const {
  const char* name = face_->face->family_name;
  return name ? name : "";
}

void TFontInstance::Decode(const std::string& text, std::vector<char32_t>& out,
                           std::vector<size_t>* starts) const {
  out.clear();
  if (starts) starts->clear();
  if (symbol_face_ >= 0) {
    const auto& codes = symbol_maps()[static_cast<size_t>(symbol_face_)].codes;
    for (size_t i = 0; i < text.size(); ++i) {
      // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
      // miss the map.
      auto b = static_cast<uint8_t>(text[i]);
      auto it = codes.find(b);
      out.push_back(it != codes.end() ? it->second : char32_t{b});
      if (starts) starts->push_back(i);
    }
    return;
  }
  size_t i = 0;
  while (i < text.size()) {
    // Taken before utf8::next moves i, so it is the first byte of the code point: "é" followed by
    // "a" gives 0 and 2. The loop relies on i moving forward even when decoding fails.
    if (starts) starts->push_back(i);
    char32_t c;
    if (!utf8::next(text, i, c)) c = U'\uFFFD';
    out.push_back(c);
  }
}

// The slot counts as loaded before rendering starts, so a failure is remembered as an empty glyph
// with advance 0 and is not retried. Returned references stay valid while the instance lives: low_
// keeps its 256 slots, and an unordered_map does not move its elements when it grows.
const TGlyph& TFontInstance::Glyph(char32_t code) {
  TGlyph* slot;
  if (code < 256) {
    slot = &low_[code];
    if (low_loaded_[code]) return *slot;
    low_loaded_[code] = true;
  } else {
    auto [it, fresh] = high_.try_emplace(code);
    slot = &it->second;
    if (!fresh) return *slot;
  }
  FT_Face f = face_->face;
  // A code the face lacks gives index 0, which loads the face's missing-glyph shape.
  FT_UInt index = FT_Get_Char_Index(f, code);
  if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_LIGHT) != 0 ||
      FT_Render_Glyph(f->glyph, FT_RENDER_MODE_LIGHT) != 0)
    return *slot;  // an empty glyph
  FT_GlyphSlot g = f->glyph;
  // FreeType advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 488 (7.625)
  // becomes 520 >> 6 = 8.
  slot->Advance = static_cast<int>((g->advance.x + 32) >> 6);
  slot->Left = g->bitmap_left;
  slot->Top = g->bitmap_top;
  slot->Width = static_cast<int>(g->bitmap.width);
  slot->Height = static_cast<int>(g->bitmap.rows);
  slot->Coverage.resize(static_cast<size_t>(slot->Width) * slot->Height);
  for (int y = 0; y < slot->Height; ++y) {
    // Rows may be padded, so the source steps by pitch while Coverage is packed at exactly Width
    // bytes per row.
    const unsigned char* src = g->bitmap.buffer + static_cast<ptrdiff_t>(y) * g->bitmap.pitch;
    std::copy_n(src, slot->Width, slot->Coverage.data() + static_cast<size_t>(y) * slot->Width);
  }
  return *slot;
}

int TFontInstance::TextWidth(const std::string& text) {
  // scratch_ is reused between calls to save allocations, so its contents last only until the next
  // measurement.
  Decode(text, scratch_);
  int w = 0;
  for (char32_t c : scratch_) w += Advance(c);
  return w;
}
