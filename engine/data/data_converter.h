// Value converters of data-set columns: each turns one value of a source
// record's field into the column's stored form.
//
// A column picks its converter once from the source and column field types.
// Source values lie unaligned inside records, so every converter copies
// bytes. Text columns store pointers into the column's string pool, which
// the converter uses but does not own: it must not outlive the column.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/data/string_table.h"
#include "support/ovt/scalar_desc.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class DataConverter : public PTRefCountImp<PInterlockedCounter> {
 public:
  virtual void convert(void* dst, const void* src) const = 0;
};

class CopyConverter final : public DataConverter {
 public:
  explicit CopyConverter(unsigned length) : length_(length) {}
  void convert(void* dst, const void* src) const override { std::memcpy(dst, src, length_); }

 private:
  unsigned length_;
};

// Copies the bits of one T, whatever its signedness.
template <class T>
class TRawConverter final : public DataConverter {
 public:
  void convert(void* dst, const void* src) const override { std::memcpy(dst, src, sizeof(T)); }
};

// Converts between scalar types through the record type system.
class UniversalConverter final : public DataConverter {
 public:
  UniversalConverter(const ovt::SScalarDesc* source_type, unsigned source_count,
                     const ovt::SScalarDesc* target_type, unsigned target_count)
      : source_type_(source_type),
        source_count_(source_count),
        target_type_(target_type),
        target_count_(target_count) {}
  void convert(void* dst, const void* src) const override;

 private:
  const ovt::SScalarDesc* source_type_;
  unsigned source_count_;
  const ovt::SScalarDesc* target_type_;
  unsigned target_count_;
};

// The source holds a const char*; stores the pooled copy's pointer. A null
// source pointer is pooled as the empty text.
class StringPtrConverter : public DataConverter {
 public:
  explicit StringPtrConverter(StringTable* table) : table_(table) {}
  void convert(void* dst, const void* src) const override;

 protected:
  void store(void* dst, const char* text) const {
    const char* pooled = table_->intern(text ? text : "");
    std::memcpy(dst, &pooled, sizeof pooled);
  }
  void store(void* dst, const char* text, std::size_t length) const {
    const char* pooled = table_->intern(text, length);
    std::memcpy(dst, &pooled, sizeof pooled);
  }

 private:
  StringTable* table_;
};

// The source is a "char" array of `capacity` bytes; its text ends at the
// first NUL or at the end of the array.
class String2StrPtrConverter final : public StringPtrConverter {
 public:
  String2StrPtrConverter(StringTable* table, unsigned capacity)
      : StringPtrConverter(table), capacity_(capacity) {}
  void convert(void* dst, const void* src) const override;

 private:
  unsigned capacity_;
};

}  // namespace KVOLAP
