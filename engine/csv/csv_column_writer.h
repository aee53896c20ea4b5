// Lines of separated text written straight into a Dataset's columns.
//
// The record path of the text import parses a line into a record of the data
// set's source type, then inserts it, which converts each field into its
// column. CsvColumnWriter stores the same values without the record: pooled
// texts, numbers and dates go from the line into the columns' slots, and
// other fields take the record path's conversions one by one. Internal to the
// engine's text import; used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/data_converter.h"
#include "engine/data/dataset_impl.h"
#include "engine/data/string_table.h"
#include "support/ovt/type_rep.h"

namespace KVOLAP {

class Dataset;

// A field's text in a line: `size` characters without NUL, which may be
// overwritten up to and including text[size].
struct CsvField {
  char* text;
  std::size_t size;
};

// The field of a line that does not convert: its number and text.
struct CsvBadField {
  int index = -1;
  std::string text;
};

class CsvColumnWriter {
 public:
  // REQUIRES: target.storage().accepting().
  explicit CsvColumnWriter(Dataset& target);
  CsvColumnWriter(const CsvColumnWriter&) = delete;
  CsvColumnWriter& operator=(const CsvColumnWriter&) = delete;

  // Stores a line of `count` fields as one record: one field per source
  // field, optionally followed by one empty field (a trailing separator). An
  // empty field keeps the blank record's value; a text must fit its field
  // whole; a number, date or time must be the whole field, blanks around it
  // aside. False when the count is wrong or a field does not convert (named
  // in `bad`); the data set is then as it was.
  bool write(const CsvField* fields, int count, CsvBadField& bad);

 private:
  enum class Kind : std::uint8_t {
    pooled_text,  // a "char" field kept as a pooled text
    number,       // a number kept as the same type
    date_time,    // a date, time or timestamp kept as the same type
    general       // the record path: parsed into the record, then converted
  };
  struct Plan {
    Kind kind = Kind::general;
    const ovt::SFieldRep* field = nullptr;
    int column = -1;  // -1: not kept
    DataConverter* converter = nullptr;
    StringTable* pool = nullptr;
    int dest_offset = 0;
    std::size_t bytes = 0;  // of the value in a source record
    // A pooled text's characters for the line, pooled once the whole line
    // has converted, so that a refused line pools nothing.
    const char* text = nullptr;
    std::size_t size = 0;
    // The last date or time text read, which a sorted file repeats.
    char last_text[32] = {};
    std::size_t last_size = 0;  // 0: none
    std::int64_t last_value = 0;
  };

  // Reads a non-empty field; on failure `bad` is the text to name it by.
  bool read_field(Plan& plan, const CsvField& field, std::string& bad);
  bool read_general(const Plan& plan, const CsvField& field, std::string& bad);
  void* slot_of(const Plan& plan) {
    return static_cast<unsigned char*>(storage_.slot(plan.column)) + plan.dest_offset;
  }

  DatasetImpl& storage_;
  std::vector<Plan> plans_;
  std::unique_ptr<unsigned char[]> blank_;   // a source record as init_zero leaves it
  std::unique_ptr<unsigned char[]> record_;  // the source record of the general fields
};

}  // namespace KVOLAP
