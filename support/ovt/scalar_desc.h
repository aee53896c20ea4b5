// The scalar descriptor interface of the record type system.
//
// For each scalar type id there is exactly one descriptor object, which does
// every operation on raw value bytes of that type: comparison with values of
// another type, conversion, text, streams, fills. Values lie unaligned inside
// records, so descriptors read and write them byte-wise. Descriptors are
// immutable and live for the whole process; value types and record types keep
// plain pointers to them. A struct type representation is a descriptor too
// (scalar id 18) and answers the same operations for whole records.
//
// "count" is the number of values at an address (a field's array count, 0
// taken as 1 by every caller); for "char" it is the capacity of the array.
#pragma once

#include <iosfwd>
#include <string>

namespace ovt {

// Scalar type ids.
enum : unsigned char {
  id_null = 0,
  id_char = 1,
  id_byte = 2,
  id_int8 = 3,
  id_uint16 = 4,
  id_int16 = 5,
  id_uint32 = 6,
  id_int32 = 7,
  id_uint64 = 8,
  id_int64 = 9,
  id_float = 10,
  id_double = 11,
  id_ldouble = 12,
  id_money = 13,
  id_timestamp = 14,
  id_date = 15,
  id_time = 16,
  id_string_ptr = 17,
  id_struct = 18,
};

// Fill modes (the initialisation modes 1 to 3 of records).
inline constexpr int fill_zero = 1;
inline constexpr int fill_min = 2;
inline constexpr int fill_max = 3;

// Compare modifiers: the same bits in a call, a struct type's flags and a field's flags.
inline constexpr int cmp_abs = 0x1;      // character fields compare case-insensitively
inline constexpr int cmp_inv = 0x2;      // the result is negated
inline constexpr int cmp_reverse = 0x4;  // record fields compare from the last to the first

class SScalarDesc {
 public:
  explicit SScalarDesc(unsigned char id) : id_(id) {}
  SScalarDesc(const SScalarDesc&) = delete;
  SScalarDesc& operator=(const SScalarDesc&) = delete;
  virtual ~SScalarDesc() = default;

  // Three-way comparison of my n values with the other's m values.
  virtual int compare(const SScalarDesc& other, const void* mine, int n, const void* theirs, int m,
                      int modifiers) const = 0;
  // Converts m source values into n destination values; answers the destination.
  virtual void* convert(const SScalarDesc& source, void* dest, int n, const void* src,
                        int m) const = 0;
  // Parses one value into the first destination value; answers the characters
  // used, 0 when nothing was stored.
  virtual int from_string(void* dest, int count, const char* text, int length) const;
  virtual std::string to_string(const void* values, int count) const = 0;
  // Fills with zero, minimum or maximum; null when the mode does nothing.
  virtual void* fill(void* values, int count, int mode) const = 0;
  // Copies count values of this type.
  virtual void assign(void* dest, int count, const void* src) const;
  virtual std::istream& read(std::istream& in, void* values, int count) const;
  virtual std::ostream& print(std::ostream& out, const void* values, int count) const;
  virtual bool is_blank(const void* values, int count) const;
  // The stored scalar id; a registered struct type answers its type id.
  virtual int type_id() const { return id_; }
  // Width of one value in bytes.
  virtual int size() const;

  // The stored scalar id (18 for struct types), which decides compatibility.
  unsigned char scalar_id() const { return id_; }

 private:
  unsigned char id_;
};

// The descriptor of ids 0 to 17; any other id raises std::domain_error.
const SScalarDesc* scalar_desc(int id);
// The width of ids 0 to 17, 0 for any other id.
int scalar_size(int id);

// Raise incompatible_error 0x404 naming both type ids, mine first.
[[noreturn]] void throw_incompatible(int mine, int other);
// Raise ovt_error 0x406 for an operation the type does not support.
[[noreturn]] void throw_unsupported(const char* operation, int id);

}  // namespace ovt
