// The length-prefixed headers of the cube storage file.
//
// A header is a little-endian byte block whose first uint32 is its total
// length. RawHeader<T> owns one such block: made zero-filled for writing, or
// read from a stream (any length at or above T's minimum; bytes beyond the
// known fields are kept and ignored). T names the header kind: its minimum
// length, its type name for errors and its field offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/pvarn/raw_stream.h"

namespace KVOLAP {

struct StorageMetaHeader {
  static constexpr std::uint32_t kSize = 16;
  static constexpr const char* kName = "KVOLAP::StorageMetaHeader";
  enum : std::size_t { attrsize = 4, version = 8 };
};

struct StorageModeHeader {
  static constexpr std::uint32_t kSize = 24;
  static constexpr const char* kName = "KVOLAP::StorageModeHeader";
  enum : std::size_t { compression = 4, hashing = 5, crypting = 6, signing = 7, uncompressed = 8 };
};

struct StorageCubeHeader {
  static constexpr std::uint32_t kSize = 36;
  static constexpr const char* kName = "KVOLAP::StorageCubeHeader";
  enum : std::size_t { flags = 4, ver = 8, recs = 12, dims = 16, facts = 17, braids = 18 };
};

// Dimension and fact headers; a NUL-terminated comment follows the fields.
struct StorageDimensionHeader {
  static constexpr std::uint32_t kSize = 100;
  static constexpr const char* kName = "KVOLAP::StorageDimensionHeader";
  static constexpr std::size_t kNameSize = 64;
  enum : std::size_t {
    flags = 4,
    name = 8,
    type = 72,
    arraydim = 76,
    values = 80,
    position = 84,
    comment = 96
  };
};

struct StorageDimensionValuesHeader {
  static constexpr std::uint32_t kSize = 32;
  static constexpr const char* kName = "KVOLAP::StorageDimensionValuesHeader";
  enum : std::size_t { flags = 4, compressed = 8, uncompressed = 12 };
};

// Little-endian access to a byte block.
inline std::uint32_t load_u32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void store_u32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

class RawHeaderBase {
 public:
  std::uint32_t length() const { return static_cast<std::uint32_t>(bytes_.size()); }

  std::uint8_t u8(std::size_t at) const { return bytes_[at]; }
  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t u32(std::size_t at) const { return load_u32(&bytes_[at]); }
  // The text at `at`, up to its NUL and at most `max` bytes.
  std::string text(std::size_t at, std::size_t max) const;

  void set_u8(std::size_t at, std::uint8_t v) { bytes_[at] = v; }
  void set_u16(std::size_t at, std::uint16_t v) {
    bytes_[at] = static_cast<unsigned char>(v);
    bytes_[at + 1] = static_cast<unsigned char>(v >> 8);
  }
  void set_u32(std::size_t at, std::uint32_t v) { store_u32(&bytes_[at], v); }
  // Copies at most `max` characters of the text; the rest stays zero.
  void set_text(std::size_t at, const std::string& text, std::size_t max);

  // Writes the whole block; the caller checks the stream.
  void write(pvarn::raw_ostream& out) const { out.write(bytes_.data(), bytes_.size()); }

 protected:
  // A zero-filled block of max(length, minimum) bytes whose first word is its size.
  RawHeaderBase(std::uint32_t length, std::uint32_t minimum);
  // Reads a block of at least `minimum` bytes. A failed read of the length word
  // raises as check_input does (end is an error); a length below the minimum
  // or a short rest raises bad_header "Illegal header: <type_name>".
  RawHeaderBase(pvarn::raw_istream& in, std::uint32_t minimum, const char* type_name);

 private:
  std::vector<unsigned char> bytes_;
};

template <class T>
class RawHeader : public RawHeaderBase {
 public:
  explicit RawHeader(std::uint32_t length = T::kSize) : RawHeaderBase(length, T::kSize) {}
  explicit RawHeader(pvarn::raw_istream& in) : RawHeaderBase(in, T::kSize, T::kName) {}
};

}  // namespace KVOLAP
