/*
 * Handles the pieces of the cube source text: lines, header names, quoted fields and the stream
 * behind a header. Once read_line has taken the header off a stream, split_header can cut it into
 * names while after_header_stream passes on the remaining bytes through its own buffer.
 */
#include "components/cube/cube_text.h"

#include <set>

namespace cube_text {

std::vector<AnsiString> split_header(const std::string& line) {
  std::vector<AnsiString> names;
  std::set<std::string> seen;
  size_t pos = 0;
  const size_t end = line.size();
  while (pos <= end && names.size() < kMaxHeaderNames) {
    std::string name;
    size_t next;
    if (pos < end && line[pos] == '"') {
      size_t i = pos + 1;
      for (; i < end; ++i) {
        // In "a""b";c the doubled quote adds one quote and the next single one ends the field,
        // giving a"b; without a closing quote the name runs to the line's end.
        if (line[i] != '"') {
          name += line[i];
        } else if (i + 1 < end && line[i + 1] == '"') {
          name += '"';
          ++i;
        } else {
          break;
        }
      }
      next = line.find(kSeparator, i);
    } else {
      next = line.find(kSeparator, pos);
      name.assign(line, pos, (next == std::string::npos ? end : next) - pos);
    }
    if (name.empty()) break;
    if (seen.insert(name).second) names.emplace_back(name);
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return names;
}

std::string quote_field(const std::string& text) {
  if (!text.empty() && text[0] != '"' && text.find_first_of(";\r\n") == std::string::npos)
    return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool read_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

after_header_stream::after_header_stream(std::istream& rest)
    : std::istream(nullptr), buffer_(rest.rdbuf()) {
  // The base starts with a null buffer because buffer_ is not yet constructed, which sets badbit;
  // rdbuf clears that state, so it must precede exceptions(), which would otherwise throw at once.
  rdbuf(&buffer_);
  // What the other stream raises, this one raises too.
  exceptions(rest.exceptions());
}

std::streambuf::int_type after_header_stream::buffer::underflow() {
  const std::streamsize n = rest_->sgetn(chunk_, sizeof chunk_);
  if (n <= 0) return traits_type::eof();
  setg(chunk_, chunk_, chunk_ + n);
  return traits_type::to_int_type(chunk_[0]);
}

}  // namespace cube_text
