#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/csv/csv.h"
#include "engine/csv/csv_column_writer.h"
#include "engine/data/dataset.h"
#include "support/olap_exception.h"
#include "support/ovt/struct_ref.h"
#include "support/pvarn/format.h"

namespace KVOLAP {
namespace {

constexpr const char* kBlanks = " \t\r\n";

// Follows the quoting of a record's text, so that a line break inside a
// quoted field continues the record on the next line.
class quote_scanner {
 public:
  explicit quote_scanner(char separator) : separator_(separator) {}

  // Feeds a line's text; `line` numbers it for opening_line().
  void feed(const std::string& text, unsigned line) {
    for (char c : text) {
      switch (state_) {
        case field_start:
          state_ = c == '"' ? quoted : c == separator_ ? field_start : plain;
          if (state_ == quoted) opening_line_ = line;
          break;
        case quoted:
          if (c == '"') state_ = quote_seen;
          break;
        case quote_seen:
          state_ = c == '"' ? quoted : c == separator_ ? field_start : after_quote;
          break;
        case plain:
        case after_quote:
          if (c == separator_) state_ = field_start;
          break;
      }
    }
  }
  bool inside_quotes() const { return state_ == quoted; }
  // The line where the last quoted field opened.
  unsigned opening_line() const { return opening_line_; }

 private:
  enum { field_start, plain, quoted, quote_seen, after_quote } state_ = field_start;
  char separator_;
  unsigned opening_line_ = 0;
};

// Reads the field at `pos` into `field`; answers the position of the
// separator that ends it, or the end of the line. A quoted field ends at its
// lone closing quote ("" reads as one quote); text between that quote and the
// separator is ignored.
std::size_t split_csv_field(const std::string& line, std::size_t pos, std::string& field,
                            char separator) {
  field.clear();
  const std::size_t end = line.size();
  if (pos < end && line[pos] == '"') {
    for (++pos; pos < end; ++pos) {
      if (line[pos] == '"') {
        if (pos + 1 < end && line[pos + 1] == '"') {
          ++pos;
        } else {
          break;
        }
      }
      field += line[pos];
    }
    const std::size_t next = line.find(separator, pos);
    return next == std::string::npos ? end : next;
  }
  const std::size_t next = line.find(separator, pos);
  const std::size_t stop = next == std::string::npos ? end : next;
  field.assign(line, pos, stop - pos);
  return stop;
}

// Readable bytes behind every line a line_reader hands out, for scans that
// read whole 16-byte words.
constexpr std::size_t kLinePadding = 16;

// Reads a stream's lines in large blocks: a line is handed out in place,
// writable, until the next call, with kLinePadding readable bytes behind
// it. Lines of any length grow the block.
class line_reader {
 public:
  line_reader(std::istream& in, char newline)
      : in_(in), newline_(newline), block_(kBlock + kLinePadding) {}

  // The next line without its line end; false after the last one. The
  // character after the line (its end, or spare room) may be overwritten.
  bool next(char*& text, std::size_t& size) {
    for (;;) {
      if (void* found = std::memchr(block_.data() + begin_, newline_, end_ - begin_)) {
        text = block_.data() + begin_;
        size = static_cast<std::size_t>(static_cast<char*>(found) - text);
        begin_ += size + 1;
        return true;
      }
      if (eof_) break;
      refill();
    }
    if (begin_ == end_) return false;
    text = block_.data() + begin_;
    size = end_ - begin_;
    begin_ = end_;
    return true;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  // Moves the unread rest to the front and reads more behind it; the block
  // keeps kLinePadding spare bytes past the data.
  void refill() {
    const std::size_t rest = end_ - begin_;
    std::memmove(block_.data(), block_.data() + begin_, rest);
    begin_ = 0;
    end_ = rest;
    if (block_.size() - kLinePadding - end_ < kBlock / 2) block_.resize(block_.size() * 2);
    in_.read(block_.data() + end_,
             static_cast<std::streamsize>(block_.size() - kLinePadding - end_));
    const std::streamsize got = in_.gcount();
    end_ += static_cast<std::size_t>(got);
    if (got <= 0) eof_ = true;
  }

  std::istream& in_;
  char newline_;
  std::vector<char> block_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};

// Splits a line at its separators into `fields`, of which it stores the
// first `max_fields`; answers the number of fields (at most max_fields + 2),
// or -1 when the line holds a quote or a NUL. Reads the line's kLinePadding
// bytes behind it.
int split_plain_line(char* line, std::size_t size, char separator, CsvField* fields,
                     int max_fields) {
#if defined(__SSE2__)
  const __m128i separators = _mm_set1_epi8(separator);
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i nuls = _mm_setzero_si128();
  int count = 0;
  std::size_t start = 0;
  for (std::size_t base = 0; base < size; base += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + base));
    unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), _mm_cmpeq_epi8(bytes, nuls))));
    unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, separators)));
    if (size - base < 16) {
      const unsigned inside = (1u << (size - base)) - 1;
      stops &= inside;
      ends &= inside;
    }
    if (stops) return -1;
    for (; ends; ends &= ends - 1) {
      const std::size_t stop = base + static_cast<unsigned>(__builtin_ctz(ends));
      if (count < max_fields) fields[count] = {line + start, stop - start};
      if (count <= max_fields) ++count;
      start = stop + 1;
    }
  }
#else
  int count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (line[i] == '"' || line[i] == '\0') return -1;
    if (line[i] != separator) continue;
    if (count < max_fields) fields[count] = {line + start, i - start};
    if (count <= max_fields) ++count;
    start = i + 1;
  }
#endif
  if (count < max_fields) fields[count] = {line + start, size - start};
  return count + 1;
}

// One of kBlanks.
bool is_blank_char(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_text_field(const ovt::SFieldRep& field) {
  const int id = field.desc().type_id();
  return id == ovt::id_char || id == ovt::id_string_ptr;
}

// Stores the field's text into the record. A text must fit its field whole; a
// number, date or time must be the whole field, blanks around it aside.
bool read_csv_field(const ovt::SFieldRep& f, const ovt::StructRef& record, std::string& field) {
  char* address = static_cast<char*>(record.data()) + f.offset;
  if (!is_text_field(f)) {
    const std::size_t first = field.find_first_not_of(kBlanks);
    if (first == std::string::npos) return false;
    field.erase(field.find_last_not_of(kBlanks) + 1).erase(0, first);
  }
  const int used = f.desc().from_string(address, f.type.values(), field.c_str(), INT_MAX);
  return used > 0 && static_cast<std::size_t>(used) == field.size();
}

// Fills the record from the line: exactly one field per record field,
// optionally followed by one trailing separator.
bool parse_csv_record(const std::string& line, const ovt::StructRef& record, char separator,
                      CsvBadField& bad) {
  record.init(ovt::init_zero);
  const ovt::STypeRep& type = record.type();
  const int n = type.field_count();
  if (n == 0) return false;
  std::string field;
  std::size_t pos = 0;
  for (int i = 0;; ++i) {
    pos = split_csv_field(line, pos, field, separator);
    if (!field.empty() && !read_csv_field(type.field(i), record, field)) {
      bad = {i, field};
      return false;
    }
    if (pos == line.size()) return i == n - 1;
    ++pos;
    if (i == n - 1) return pos == line.size();
  }
}

// read_csv_field for the `size` characters at `text`, which hold no NUL
// and may be overwritten up to and including text[size]. The record was
// zeroed.
bool read_plain_field(const ovt::SFieldRep& f, const ovt::StructRef& record, char* text,
                      std::size_t size) {
  char* address = static_cast<char*>(record.data()) + f.offset;
  if (f.desc().type_id() == ovt::id_char) {
    // What the type's own conversion does to a text without NUL: a copy
    // that must fit before the array's last (terminating) byte.
    if (size >= static_cast<std::size_t>(std::max(f.type.values(), 1))) return false;
    std::memcpy(address, text, size);
    return true;
  }
  if (!is_text_field(f)) {
    while (size > 0 && is_blank_char(*text)) ++text, --size;
    while (size > 0 && is_blank_char(text[size - 1])) --size;
    if (size == 0) return false;
  }
  text[size] = 0;
  const int used = f.desc().from_string(address, f.type.values(), text, INT_MAX);
  return used > 0 && static_cast<std::size_t>(used) == size;
}

// parse_csv_record for a line without quotes or NULs, read in place; the
// line and the character after it may be overwritten. `blank` is a record
// of the type as init(ovt::init_zero) leaves it.
bool parse_plain_record(char* line, std::size_t size, const ovt::StructRef& record,
                        const unsigned char* blank, char separator, CsvBadField& bad) {
  const ovt::STypeRep& type = record.type();
  std::memcpy(record.data(), blank, static_cast<std::size_t>(type.size()));
  const int n = type.field_count();
  if (n == 0) return false;
  std::size_t pos = 0;
  for (int i = 0;; ++i) {
    const void* found = std::memchr(line + pos, separator, size - pos);
    const std::size_t stop =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - line) : size;
    if (stop > pos && !read_plain_field(type.field(i), record, line + pos, stop - pos)) {
      // The field's text up to the end its reading may have marked.
      bad = {i, std::string(line + pos, strnlen(line + pos, stop - pos))};
      return false;
    }
    if (stop == size) return i == n - 1;
    pos = stop + 1;
    if (i == n - 1) return pos == size;
  }
}

// Parses lines into a record of one type and inserts it into the target.
class csv_record_loader {
 public:
  csv_record_loader(QXVDataSet& target, const ovt::SType& type)
      : target_(target),
        buffer_(new unsigned char[static_cast<std::size_t>(type->size())]()),
        blank_(new unsigned char[static_cast<std::size_t>(type->size())]()),
        record_(type, buffer_.get()) {
    // Lines read in place start from a copy of a zero-initialised record.
    record_.init(ovt::init_zero);
    std::memcpy(blank_.get(), buffer_.get(), static_cast<std::size_t>(type->size()));
  }

  bool load_line(const std::string& line, char separator) {
    if (!parse_csv_record(line, record_, separator, bad_)) return false;
    return target_.safe_insert(record_) == 0;
  }
  // A line without quotes, read in place (see parse_plain_record).
  bool load_plain_line(char* line, std::size_t size, char separator) {
    if (!parse_plain_record(line, size, record_, blank_.get(), separator, bad_)) return false;
    return target_.safe_insert(record_) == 0;
  }
  // Refuses the line that did not load, naming the field that did not
  // convert, when one did not.
  [[noreturn]] void throw_bad_line(unsigned line_number);
  CsvBadField& bad_field() { return bad_; }
  int field_count() const { return record_.type().field_count(); }

 private:
  QXVDataSet& target_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::unique_ptr<unsigned char[]> blank_;
  ovt::StructPtr record_;
  CsvBadField bad_;
};

// A Dataset takes records of its source record type; any other data set
// records of its own type.
csv_record_loader make_csv_loader(QXVDataSet& target) {
  if (auto* dataset = dynamic_cast<Dataset*>(&target))
    return csv_record_loader(target, dataset->source_type());
  return csv_record_loader(target, target.current().handle());
}

bool is_blank(const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (!is_blank_char(text[i])) return false;
  return true;
}

// The text form a time field expects, or null.
const char* time_form(int type_id) {
  switch (type_id) {
    case ovt::id_timestamp:
      return "YYYY-MM-DD-HH.MM.SS";
    case ovt::id_date:
      return "YYYY-MM-DD";
    case ovt::id_time:
      return "HH.MM.SS";
    default:
      return nullptr;
  }
}

// A refused value as the message quotes it: whole when short, else its
// first whole characters and how much was left out.
std::string quoted_value(const std::string& value) {
  constexpr std::size_t kShown = 64;
  if (value.size() <= kShown) return "'" + value + "'";
  std::size_t shown = kShown;
  while (shown > 0 && (static_cast<unsigned char>(value[shown]) & 0xC0) == 0x80) --shown;
  return "'" + value.substr(0, shown) + "...' (the first " + std::to_string(shown) + " of its " +
         std::to_string(value.size()) + " bytes)";
}

void csv_record_loader::throw_bad_line(unsigned line_number) {
  std::string text =
      pvarn::strprintf("Bad CSV format or CSV fields don't match the record structure at line %u",
                       line_number);
  const ovt::STypeRep& type = record_.type();
  if (bad_.index >= 0 && bad_.index < type.field_count()) {
    const ovt::SFieldRep& field = type.field(bad_.index);
    text += ": the value " + quoted_value(bad_.text) + " of field '" + field.name +
            "' does not convert";
    if (const char* form = time_form(field.desc().type_id()))
      text += std::string(" (expected ") + form + ")";
  }
  bad_ = {};
  throw olap_error<std::runtime_error>(0x800009, text);
}

void load_csv_line(csv_record_loader& loader, unsigned line_number, const std::string& line,
                   char separator) {
  if (is_blank(line.data(), line.size())) return;
  if (!loader.load_line(line, separator)) loader.throw_bad_line(line_number);
}

}  // namespace

void import_csv(QXVDataSet& target, std::istream& in, char separator) {
  csv_record_loader loader = make_csv_loader(target);
  // A Dataset that takes records has them written into its columns.
  std::optional<CsvColumnWriter> columns;
  if (typeid(target) == typeid(Dataset) && static_cast<Dataset&>(target).storage().accepting())
    columns.emplace(static_cast<Dataset&>(target));
  const int max_fields = loader.field_count() + 1;
  std::vector<CsvField> fields(static_cast<std::size_t>(max_fields));
  line_reader lines(in, in.widen('\n'));
  std::string line;
  char* text = nullptr;
  std::size_t size = 0;
  for (unsigned line_number = 1; lines.next(text, size);) {
    const unsigned first = line_number++;
    // Most lines hold no quote (nor NUL): they are read in place.
    if (columns) {
      const int count = split_plain_line(text, size, separator, fields.data(), max_fields);
      if (count >= 0) {
        if (is_blank(text, size)) continue;
        if (!columns->write(fields.data(), count, loader.bad_field())) loader.throw_bad_line(first);
        continue;
      }
    } else if (!std::memchr(text, '"', size) && !std::memchr(text, 0, size)) {
      if (is_blank(text, size)) continue;
      if (!loader.load_plain_line(text, size, separator)) loader.throw_bad_line(first);
      continue;
    }
    line.assign(text, size);
    quote_scanner quotes(separator);
    quotes.feed(line, first);
    while (quotes.inside_quotes() && lines.next(text, size)) {
      const std::string more(text, size);
      line += '\n';
      line += more;
      quotes.feed("\n", line_number);
      quotes.feed(more, line_number);
      ++line_number;
    }
    if (quotes.inside_quotes())
      throw olap_error<std::runtime_error>(
          0x800009, pvarn::strprintf("Bad CSV format: a quote opened at line %u is never closed",
                                     quotes.opening_line()));
    load_csv_line(loader, first, line, separator);
  }
}

}  // namespace KVOLAP
