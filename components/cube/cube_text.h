// The cube source text: records as lines of fields separated by ';', with
// an optional header line of column names.
//
// A field that begins with a double quote is quoted: it runs to the next
// single double quote, two double quotes inside stand for one, and text
// between the closing quote and the next ';' is ignored. A writer quotes a
// text that begins with a double quote, contains ';' or a line break, or is
// empty (so that it reads back as an empty text), doubling inner quotes.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "platform/rtl/ansi_string.h"

namespace cube_text {

inline constexpr char kSeparator = ';';
// The most column names a header line gives.
inline constexpr size_t kMaxHeaderNames = 382;

// The names of a header line, in order: the list ends at the end of the
// line, at the first empty name or after kMaxHeaderNames names; a name that
// occurs again is skipped.
std::vector<AnsiString> split_header(const std::string& line);

// text as one field of a line.
std::string quote_field(const std::string& text);

// Reads the first line (without its line end) of in; false at the end.
bool read_line(std::istream& in, std::string& line);

// A stream that reads one line end and then the rest of another stream, so
// that a reader that skips blank lines numbers the lines after a consumed
// header line as the file does. It raises what the other stream raises.
class after_header_stream : public std::istream {
 public:
  explicit after_header_stream(std::istream& rest);

 private:
  class buffer : public std::streambuf {
   public:
    explicit buffer(std::streambuf* rest) : rest_(rest) {
      setg(&newline_, &newline_, &newline_ + 1);
    }

   protected:
    int_type underflow() override;

   private:
    std::streambuf* rest_;
    char newline_ = '\n';
    char chunk_[1 << 16];
  };
  buffer buffer_;
};

}  // namespace cube_text
