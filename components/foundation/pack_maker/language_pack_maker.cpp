// Build tool: turns translation sources into the language packs of a message
// directory, written as a C++ source file.
//
// Usage: language_pack_maker OUTPUT.cpp HEADER SYMBOL SOURCE...
//
// A source is a translation template (the form the catalogue writes): lines
// PROJECT.LANGUAGE = "DE", TERM["term"]="text", CONTEXT["path"]="text" and
// ID.NAME="text", with the template's escapes; "#" lines and empty lines are
// comments. Each source becomes one pack, in the order given: the entries as
// a localized-message stream ("ML\r\n", code, 0, count, size, key/text pairs),
// gzip-compressed and base64-encoded in lines of 76 characters. The output
// defines `const TInternalLocMsgSource SYMBOL` and includes HEADER, which
// declares it.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Pack {
  std::string language;
  std::string entries;  // key NUL text NUL ...
  uint32_t count = 0;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the template's escapes: \a \b \n \f \\ \t \r \" and \xH or \xHH.
std::string unescape(const std::string& s, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) fail(where, "escape at the end of a text");
    switch (s[i]) {
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'n':
        out += '\n';
        break;
      case 'f':
        out += '\f';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2 && i + 1 < s.size() && hex_digit(s[i + 1]) >= 0) {
          value = value * 16 + hex_digit(s[++i]);
          ++digits;
        }
        if (digits == 0 || value == 0) fail(where, "bad \\x escape");
        out += static_cast<char>(value);
        break;
      }
      default:
        fail(where, std::string("unknown escape \\") + s[i]);
    }
  }
  return out;
}

// The text between the first and the last double quote of s.
std::string quoted(const std::string& s, const std::string& where) {
  size_t first = s.find('"');
  size_t last = s.rfind('"');
  if (first == std::string::npos || last == first) fail(where, "quoted text expected");
  return s.substr(first + 1, last - first - 1);
}

void add_entry(Pack& pack, const std::string& key, const std::string& text) {
  pack.entries += key;
  pack.entries += '\0';
  pack.entries += text;
  pack.entries += '\0';
  ++pack.count;
}

Pack read_source(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot open");
  Pack pack;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("PROJECT.", 0) == 0) {
      if (line.rfind("PROJECT.LANGUAGE", 0) == 0) pack.language = quoted(line, where);
      continue;
    }
    if (line.rfind("TERM[\"", 0) == 0 || line.rfind("CONTEXT[\"", 0) == 0) {
      const bool term = line[0] == 'T';
      size_t key_start = line.find('"') + 1;
      size_t key_end = line.find("\"]=", key_start);
      if (key_end == std::string::npos) fail(where, "\"]= expected");
      std::string key = line.substr(key_start, key_end - key_start);
      std::string text = unescape(quoted(line.substr(key_end + 3), where), where);
      add_entry(pack, (term ? "@" + unescape(key, where) : "." + key), text);
    } else if (line.rfind("ID.", 0) == 0) {
      size_t eq = line.find('=');
      if (eq == std::string::npos || eq == 3) fail(where, "ID.NAME= expected");
      add_entry(pack, "#" + line.substr(3, eq - 3),
                unescape(quoted(line.substr(eq + 1), where), where));
    } else {
      fail(where, "unrecognised line");
    }
  }
  if (pack.language.size() != 2) fail(path, "PROJECT.LANGUAGE with a two-letter code expected");
  return pack;
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string message_stream(const Pack& pack) {
  std::string out = "ML\r\n";
  std::string code = pack.language;
  code.resize(4, '\0');
  out += code;
  put32(out, 0);
  put32(out, pack.count);
  put32(out, static_cast<uint32_t>(pack.entries.size()));
  return out + pack.entries;
}

std::string gzip(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(produced);
  return out;
}

// Standard base64 with "=" fill, in lines of 76 characters each ended by "\n".
std::string base64_lines(const std::string& data) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t group = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) group |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (i + 2 < data.size()) group |= static_cast<unsigned char>(data[i + 2]);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += i + 1 < data.size() ? kAlphabet[(group >> 6) & 63] : '=';
    text += i + 2 < data.size() ? kAlphabet[group & 63] : '=';
  }
  std::string lines;
  for (size_t i = 0; i < text.size(); i += 76) lines += text.substr(i, 76) + "\n";
  return lines;
}

std::string cpp_source(const std::vector<Pack>& packs, const std::string& header,
                       const std::string& symbol) {
  std::ostringstream out;
  out << "// Generated by language_pack_maker from the translation sources; do not edit.\n"
      << "#include \"" << header << "\"\n\nnamespace {\n\n";
  for (const Pack& pack : packs) {
    out << "const char kPack" << pack.language << "[] =\n";
    std::istringstream lines(base64_lines(gzip(message_stream(pack))));
    std::string line;
    while (std::getline(lines, line)) out << "    \"" << line << "\\n\"\n";
    out << "    \"\";\n\n";
  }
  out << "const TLocMsgSourceRow kRows[] = {\n";
  for (const Pack& pack : packs)
    out << "    {\"" << pack.language << "\", kPack" << pack.language << "},\n";
  out << "    {\"\", nullptr},\n};\n\n}  // namespace\n\n"
      << "const TInternalLocMsgSource " << symbol << " = {kRows};\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: language_pack_maker OUTPUT.cpp HEADER SYMBOL SOURCE...\n";
    return 2;
  }
  try {
    std::vector<Pack> packs;
    for (int i = 4; i < argc; ++i) packs.push_back(read_source(argv[i]));
    const std::string text = cpp_source(packs, argv[2], argv[3]);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) fail(argv[1], "cannot write");
  } catch (const std::exception& e) {
    std::cerr << "language_pack_maker: " << e.what() << "\n";
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
