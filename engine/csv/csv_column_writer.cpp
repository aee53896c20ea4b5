/*
 * Converts the fields of a text line into the column slots of a data set's next record. The
 * constructor makes one plan per source field, which fixes how that field is read and where it
 * goes. write then works in two passes: the first reads and checks each field, the second pools
 * texts and converts the general fields, and only then is the record committed. A line refused in
 * the first pass therefore leaves just uncommitted slots, which the next line writes over.
 */
#include "engine/csv/csv_column_writer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/data/dataset.h"
#include "engine/data/same_chars.h"
#include "support/ovt/struct_ref.h"

namespace KVOLAP {
namespace {

bool is_csv_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Drops the blanks around a number's text.
void trim_csv_blanks(const char*& text, std::size_t& size) {
  while (size > 0 && is_csv_blank(*text)) ++text, --size;
  while (size > 0 && is_csv_blank(text[size - 1])) --size;
}

// A refused number is named from the field's start up to the end of its
// trimmed text, or whole when it is blank.
std::string refused_number_text(const CsvField& field, const char* text, std::size_t size) {
  if (size == 0) return std::string(field.text, field.size);
  // Leading blanks stay and trailing ones go: a field of two blanks, 12x and a blank is named as
  // two blanks and 12x.
  return std::string(field.text, static_cast<std::size_t>(text + size - field.text));
}

// An optional minus and up to 15 digits: a whole number a double holds
// exactly, read as the full conversion reads it (-0 included).
bool read_whole_double(const char* text, std::size_t size, double& out) {
  const bool negative = size > 0 && *text == '-';
  text += negative;
  size -= negative;
  if (size == 0 || size > 15) return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // The subtraction is unsigned, so a character below '0' wraps to a huge number and the one
    // test against 9 refuses characters on both sides of the digits.
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  // The minus is applied after the conversion to double, because an integer zero would lose the
  // sign of -0.
  out = negative ? -static_cast<double>(value) : static_cast<double>(value);
  return true;
}

bool is_number_id(int id) {
  // Relies on the number ids being contiguous from id_byte to id_double.
  return id >= ovt::id_byte && id <= ovt::id_double;
}

bool is_date_time_id(int id) {
  return id == ovt::id_date || id == ovt::id_time || id == ovt::id_timestamp;
}

}  // namespace

CsvColumnWriter::CsvColumnWriter(Dataset& target) : storage_(target.storage()) {
  const ovt::STypeRep& source = *target.source_type();
  const std::size_t record_size = static_cast<std::size_t>(source.size());
  blank_.reset(new unsigned char[record_size]());
  record_.reset(new unsigned char[record_size]());
  ovt::StructPtr(target.source_type(), blank_.get()).init(ovt::init_zero);
  std::memcpy(record_.get(), blank_.get(), record_size);

  // A source field that no column keeps stays general with column -1: its text is still checked on
  // each line, but nothing is stored.
  plans_.resize(static_cast<std::size_t>(source.field_count()));
  for (int i = 0; i < source.field_count(); ++i) {
    Plan& plan = plans_[static_cast<std::size_t>(i)];
    plan.field = &source.field(i);
    plan.bytes = static_cast<std::size_t>(plan.field->desc().size()) *
                 static_cast<std::size_t>(plan.field->type.values());
  }
  const ovt::STypeRep& columns = target.record_type();
  for (int c = 0; c < columns.field_count(); ++c) {
    // Columns are matched to source fields by name and the result is used untested, so each column
    // must have a source field of the same name.
    const ovt::SFieldRep* field = source.find_field(columns.field(c).name);
    Plan& plan = plans_[static_cast<std::size_t>(field->index)];
    DatasetImpl::Column& column = *storage_.column(c);
    plan.column = c;
    plan.converter = column.converter.conv.get();
    plan.pool = &column.pool;
    plan.dest_offset = column.converter.dest_offset;
    const int from = field->type.desc()->scalar_id(), to = column.type->scalar_id();
    // The direct kinds write a single value into the slot, so arrays are left to the general path.
    const bool single = field->type.count() < 2 && column.length < 2;
    // A text that is copied over a default value keeps the value's tail.
    const unsigned char* blank = blank_.get() + field->offset;
    if (from == ovt::id_char && to == ovt::id_string_ptr &&
        std::all_of(blank, blank + plan.bytes, [](unsigned char b) { return b == 0; }))
      plan.kind = Kind::pooled_text;
    else if (from == to && single && is_number_id(to))
      plan.kind = Kind::number;
    else if (from == to && single && is_date_time_id(to))
      plan.kind = Kind::date_time;
  }
}

bool CsvColumnWriter::write(const CsvField* fields, int count, CsvBadField& bad) {
  const int n = static_cast<int>(plans_.size());
  if (n == 0) return false;
  // Surplus fields are not read here; they are judged by the count test after the loop. A field
  // that does not convert is thus reported ahead of a wrong count.
  for (int i = 0; i < std::min(count, n); ++i) {
    Plan& plan = plans_[static_cast<std::size_t>(i)];
    const CsvField& field = fields[i];
    if (field.size > 0) {
      if (!read_field(plan, field, bad.text)) {
        bad.index = i;
        return false;
      }
      continue;
    }
    // An empty field keeps the blank record's value.
    const unsigned char* blank = blank_.get() + plan.field->offset;
    switch (plan.kind) {
      case Kind::pooled_text:
        plan.text = reinterpret_cast<const char*>(blank);
        plan.size = strnlen(plan.text, plan.bytes);
        break;
      case Kind::number:
      case Kind::date_time:
        // The slot must be written even for an empty field, as it may still hold a value from a
        // refused line.
        std::memcpy(slot_of(plan), blank, plan.bytes);
        break;
      case Kind::general:
        std::memcpy(record_.get() + plan.field->offset, blank, plan.bytes);
        break;
    }
  }
  // With three source fields, three fields pass, and so do four if the last is empty; two or five
  // are refused. bad.index is not set here, so it keeps the caller's value.
  if (count != n && (count != n + 1 || fields[n].size != 0)) return false;
  for (const Plan& plan : plans_) {
    if (plan.kind == Kind::pooled_text) {
      const char* pooled = plan.pool->intern(plan.text, plan.size);
      std::memcpy(slot_of(plan), &pooled, sizeof pooled);
    } else if (plan.kind == Kind::general && plan.column >= 0) {
      plan.converter->convert(slot_of(plan), record_.get() + plan.field->offset);
    }
  }
  storage_.commit();
  return true;
}

bool CsvColumnWriter::read_field(Plan& plan, const CsvField& field, std::string& bad) {
  if (plan.kind == Kind::general) return read_general(plan, field, bad);
  if (plan.kind == Kind::pooled_text) {
    // A text must fit before the array's last (terminating) byte.
    if (field.size >= plan.bytes) {
      bad.assign(field.text, field.size);
      return false;
    }
    plan.text = field.text;
    plan.size = field.size;
    return true;
  }
  const char* text = field.text;
  std::size_t size = field.size;
  trim_csv_blanks(text, size);
  void* slot = slot_of(plan);
  const ovt::SScalarDesc& desc = plan.field->desc();
  // The conversion must use up the whole text: 12x stops after two of three characters and is
  // refused. The INT_MAX test keeps the cast to int in range.
  auto converts = [&] {
    return size > 0 && size < INT_MAX &&
           desc.from_string(slot, plan.field->type.values(), text, static_cast<int>(size)) ==
               static_cast<int>(size);
  };
  bool ok;
  if (plan.kind == Kind::date_time) {
    // A text equal to the last one converted reuses its value and skips the conversion.
    if (size > 0 && size == plan.last_size && same_chars(text, plan.last_text, size)) {
      std::memcpy(slot, &plan.last_value, sizeof plan.last_value);
      return true;
    }
    ok = converts();
    // A text longer than the 32-byte buffer is still stored, but not remembered; the previous
    // entry then stays valid.
    if (ok && size <= sizeof plan.last_text) {
      std::memcpy(plan.last_text, text, size);
      plan.last_size = size;
      std::memcpy(&plan.last_value, slot, sizeof plan.last_value);
    }
  } else {
    double whole;
    // Plain whole numbers take the short way; fractions, exponents and longer numbers fall through
    // to the full conversion.
    if (desc.scalar_id() == ovt::id_double && read_whole_double(text, size, whole)) {
      std::memcpy(slot, &whole, sizeof whole);
      return true;
    }
    ok = converts();
  }
  if (!ok) bad = refused_number_text(field, text, size);
  return ok;
}

// As the record path reads a field: a "char" text is copied whole, another
// text as the type reads it, anything else without the blanks around it.
bool CsvColumnWriter::read_general(const Plan& plan, const CsvField& field, std::string& bad) {
  const ovt::SFieldRep& f = *plan.field;
  char* address = reinterpret_cast<char*>(record_.get()) + f.offset;
  // The record is reused from line to line, so the field is reset first; otherwise a short text
  // would keep the tail of a longer one before it.
  std::memcpy(address, blank_.get() + f.offset, plan.bytes);
  const int id = f.desc().type_id();
  if (id == ovt::id_char) {
    // One byte is left for the terminator: a field of 8 characters takes at most 7.
    if (field.size >= static_cast<std::size_t>(std::max(f.type.values(), 1))) {
      bad.assign(field.text, field.size);
      return false;
    }
    std::memcpy(address, field.text, field.size);
    return true;
  }
  char* text = field.text;
  std::size_t size = field.size;
  if (id != ovt::id_string_ptr) {
    const char* trimmed = text;
    trim_csv_blanks(trimmed, size);
    // Moves the writable pointer past the leading blanks that were trimmed through the const copy.
    text += trimmed - field.text;
    if (size == 0) {
      bad.assign(field.text, field.size);
      return false;
    }
  }
  // The terminator goes into the line's own buffer, which CsvField permits at text[size]. It ends
  // the text for from_string, which is given INT_MAX as its length.
  text[size] = 0;
  const int used = f.desc().from_string(address, f.type.values(), text, INT_MAX);
  // Stopping early, at an unexpected character for instance, gives a smaller count and refuses the
  // field.
  if (used > 0 && static_cast<std::size_t>(used) == size) return true;
  bad = id == ovt::id_string_ptr ? std::string(field.text, field.size)
                                 : refused_number_text(field, text, size);
  return false;
}

}  // namespace KVOLAP
