// Build tool: turns one of the library's text pictures into a Windows BMP
// file image held in a C++ byte array.
//
// Usage: filter_image_maker INPUT.txt OUTPUT.inc SYMBOL
//
// The picture's lines (';' starts a comment line):
//   bits 4|8              bits per pixel of the BMP
//   colour C RRGGBB       the palette: character C stands for the colour
//   frame                 starts a frame; the following lines, up to the
//                         next frame or the end, are its pixel rows, top
//                         row first, one character per pixel
// Frames must be of one size; they are laid side by side, left to right.
// OUTPUT defines `static const unsigned char SYMBOL[]`.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using frame_t = std::vector<std::string>;

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

int fail(const std::string& text) {
  std::cerr << "filter_image_maker: " << text << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: filter_image_maker INPUT.txt OUTPUT.inc SYMBOL");
  std::ifstream in(argv[1]);
  if (!in) return fail(std::string("cannot read ") + argv[1]);

  int bits = 4;
  std::vector<uint32_t> palette;
  std::map<char, uint8_t> index_of;
  std::vector<frame_t> frames;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "bits") {
      words >> bits;
      if (bits != 4 && bits != 8) return fail("bits must be 4 or 8");
    } else if (word == "colour") {
      std::string key;
      std::string rgb;
      words >> key >> rgb;
      if (key.size() != 1 || rgb.size() != 6) return fail("bad colour line " + std::to_string(line_no));
      index_of[key[0]] = static_cast<uint8_t>(palette.size());
      palette.push_back(static_cast<uint32_t>(std::stoul(rgb, nullptr, 16)));
    } else if (word == "frame") {
      frames.emplace_back();
    } else {
      if (frames.empty()) return fail("pixels before a frame, line " + std::to_string(line_no));
      frames.back().push_back(line);
    }
  }
  if (frames.empty() || frames[0].empty()) return fail("no pixels");
  const size_t fh = frames[0].size();
  const size_t fw = frames[0][0].size();
  for (const frame_t& f : frames) {
    if (f.size() != fh) return fail("frames differ in height");
    for (const std::string& row : f) {
      if (row.size() != fw) return fail("rows differ in width: '" + row + "'");
      for (char ch : row) {
        if (!index_of.count(ch)) return fail(std::string("no colour for '") + ch + "'");
      }
    }
  }
  if (palette.size() > (1u << bits)) return fail("too many colours");

  const uint32_t width = static_cast<uint32_t>(fw * frames.size());
  const uint32_t height = static_cast<uint32_t>(fh);
  const uint32_t colours = 1u << bits;
  const uint32_t stride = ((width * static_cast<uint32_t>(bits) + 31) / 32) * 4;
  const uint32_t offset = 14 + 40 + 4 * colours;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put_le(out, offset + stride * height, 4);
  put_le(out, 0, 4);
  put_le(out, offset, 4);
  put_le(out, 40, 4);
  put_le(out, width, 4);
  put_le(out, height, 4);
  put_le(out, 1, 2);
  put_le(out, static_cast<uint32_t>(bits), 2);
  put_le(out, 0, 4);  // no compression
  put_le(out, stride * height, 4);
  put_le(out, 3780, 4);
  put_le(out, 3780, 4);
  put_le(out, colours, 4);
  put_le(out, 0, 4);
  for (uint32_t i = 0; i < colours; ++i) {
    const uint32_t rgb = i < palette.size() ? palette[i] : 0;
    out.push_back(static_cast<uint8_t>(rgb));        // blue
    out.push_back(static_cast<uint8_t>(rgb >> 8));   // green
    out.push_back(static_cast<uint8_t>(rgb >> 16));  // red
    out.push_back(0);
  }
  for (uint32_t y = height; y-- > 0;) {  // bottom row first
    std::vector<uint8_t> row(stride, 0);
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t v = index_of[frames[x / fw][y][x % fw]];
      if (bits == 8) {
        row[x] = v;
      } else {
        row[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }

  std::ofstream os(argv[2], std::ios::binary);
  os << "// Generated from " << argv[1] << "; do not edit.\n";
  os << "static const unsigned char " << argv[3] << "[] = {";
  for (size_t i = 0; i < out.size(); ++i) {
    if (i % 16 == 0) os << "\n ";
    char buf[8];
    std::snprintf(buf, sizeof buf, " 0x%02x,", out[i]);
    os << buf;
  }
  os << "\n};\n";
  return os ? 0 : fail(std::string("cannot write ") + argv[2]);
}
