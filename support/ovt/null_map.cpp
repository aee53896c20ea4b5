/*
 * Works out where a record's null indicators lie and reads or writes them. The constructor fixes
 * kind, size and offset from the type flags, and test and set then address the record's bytes
 * through these, so both agree on the layout.
 */
#include "support/ovt/null_map.h"

#include <algorithm>
#include <cstring>

#include "support/ovt/layout.h"

namespace ovt {
namespace {

// Fixed sizes of maps without nullmap_compact: 128 bits or 32 bytes.
constexpr int kFixedBitMap = 16;
constexpr int kFixedByteMap = 32;

}  // namespace

SNullMap::SNullMap(unsigned type_flags, int field_count, int data_size) : fields_(field_count) {
  if (!(type_flags & nullmap_present)) return;
  const bool compact = (type_flags & nullmap_compact) != 0;
  if (type_flags & nullmap_bytes) {
    kind_ = bytes;
    size_ = compact ? field_count : std::max(kFixedByteMap, field_count);
  } else {
    kind_ = bits;
    // Bits are rounded up to whole 32-bit words: 33 fields give (64 >> 5) << 2 = 8 bytes.
    const int words = ((field_count + 31) >> 5) << 2;
    size_ = compact ? words : std::max(kFixedBitMap, words);
  }
  offset_ = (type_flags & nullmap_at_end) ? data_size : 0;
}

bool SNullMap::test(const void* record, int f) const {
  if (kind_ == none || f < 0 || f >= fields_) return false;
  const auto* map = static_cast<const unsigned char*>(record) + offset_;
  if (kind_ == bytes) return map[f] == '1';
  // Bit f mod 32 of little-endian word f / 32 is bit f mod 8 of byte f / 8.
  return (map[f >> 3] >> (f & 7)) & 1;
}

bool SNullMap::set(void* record, int f, bool on) const {
  // The requested state is returned even when nothing is stored.
  if (kind_ == none || f >= fields_) return on;
  auto* map = static_cast<unsigned char*>(record) + offset_;
  // A negative f writes all size_ bytes, including spare indicators past the last field.
  if (f < 0) {
    std::memset(map, kind_ == bytes ? (on ? '1' : '0') : (on ? 0xFF : 0x00),
                static_cast<size_t>(size_));
  } else if (kind_ == bytes) {
    map[f] = on ? '1' : '0';
  } else if (on) {
    map[f >> 3] = static_cast<unsigned char>(map[f >> 3] | (1u << (f & 7)));
  } else {
    map[f >> 3] = static_cast<unsigned char>(map[f >> 3] & ~(1u << (f & 7)));
  }
  return on;
}

}  // namespace ovt
