// VCLDataSet: the engine's record-set interface over a platform data set.
//
// The data cursor builds one adapter per reading of a data set, with the
// fields the cube needs; the engine's record set then copies the records
// from it (load_records). Each field gets a converter chosen by the data-set
// field's type that writes the current row's value in the engine's column
// encoding: integers, doubles and texts as they are (texts of a data set
// that converts characters are converted, without trailing blanks),
// dates and times as engine timestamps, booleans as one byte.
//
// Nulls: a missing integer or double of a dimension is stored as the
// engine's null sentinel of its type (0x7FFF, INT_MAX, the smallest normal
// double), never as 0; a missing number of a base fact as 0, so that sums
// and counts skip it; a missing text as the empty text; a missing date as
// the date-time 0 (30 December 1899).
//
// The adapter opens the data set if it is closed and closes it again when it
// goes. Main thread only; one reading at a time.
#pragma once

#include <vector>

#include "components/foundation/zerva_enums.h"
#include "platform/rtl/ansi_string.h"
#include "support/qxvds/qxv_data_set.h"

class TDataSet;
class TField;

namespace KVOLAP {

class VCLDataSet : public QXVDataSet {
 public:
  // One requested field.
  struct field_t {
    TField* field = nullptr;
    // oft_None: the type of the data-set field (EOLAPFieldError 37 when it
    // has none).
    TOLAPFieldType type = oft_None;
    bool fact = false;
    // The engine field's name (the cube field's source name).
    AnsiString name;
  };

  // std::logic_error "Invalid VCL Dataset field passed: ..." for a data-set
  // field type that has no converter.
  VCLDataSet(TDataSet* dataset, const std::vector<field_t>& fields);
  ~VCLDataSet() override;

  int navigate(int distance) override;
  int bound(int where) override;
  void* record() override;
  int count() override;

 private:
  enum class Kind : uint8_t { raw, boolean, floating, date_time, date, time, string, memo };
  struct Converter {
    TField* field;
    Kind kind;
    bool null_sentinel;  // a null number of this field gets the engine's sentinel
    int engine_type;
    int offset;
    int length;  // bytes of the field in the record
  };

  void convert(const Converter& c);
  void fill_text(const Converter& c, const AnsiString& text, int limit);

  TDataSet* dataset_;
  bool was_active_;
  bool positioned_ = false;
  std::vector<unsigned char> buffer_;
  std::vector<Converter> converters_;
};

}  // namespace KVOLAP
