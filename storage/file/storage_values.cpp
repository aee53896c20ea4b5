/*
 * Turns a dimension's value table into one contiguous byte block and rebuilds such a table from a
 * block. Both directions branch on the storage code into the same three layouts: NUL-terminated
 * texts, fixed-width strings cut at their first NUL, and plain fixed-size values. Rebuilding
 * treats the block and the stated count as unproven and raises bad_header on a mismatch before it
 * allocates the array.
 */
#include "storage/file/storage_values.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "storage/file/storage_error.h"
#include "storage/file/storage_types.h"

namespace KVOLAP {
namespace {

[[noreturn]] void throw_bad_block(std::uint32_t values) {
  throw_bad_header("The values block does not hold %u values of its type",
                   static_cast<int>(values));
}

}  // namespace

std::vector<unsigned char> serialize_values(HyperCube& cube, unsigned dim, int code,
                                            std::uint32_t arraydim, std::uint32_t values) {
  HyperCube::DimData* data = cube.dim_data(dim);
  std::vector<unsigned char> out;
  if (code == kStorageStringPtr) {
    for (std::uint32_t i = 0; i < values; ++i) {
      const char* text;
      std::memcpy(&text, data->value(i), sizeof text);
      // A null pointer writes just the terminator, so it reads back as an empty text.
      if (text) out.insert(out.end(), text, text + std::strlen(text));
      out.push_back(0);
    }
  } else if (code == kStorageFixedString) {
    out.reserve(std::size_t{values} * arraydim);
    for (std::uint32_t i = 0; i < values; ++i) {
      const char* text = static_cast<const char*>(data->value(i));
      const std::size_t n = strnlen(text, arraydim);
      out.insert(out.end(), text, text + n);
      // With width 4, "ab" takes 3 bytes and "abcd" takes 4; a full-width value needs no NUL
      // because the reader stops at the width.
      if (n < arraydim) out.push_back(0);
    }
  } else {
    const std::size_t w = storage_element_size(code);
    out.resize(std::size_t{values} * w);
    for (std::uint32_t i = 0; i < values; ++i) std::memcpy(&out[i * w], data->value(i), w);
  }
  return out;
}

DataArray make_values_array(const std::vector<unsigned char>& block, int code,
                            std::uint32_t arraydim, std::uint32_t values) {
  DataArray array;
  array.element_count = values;
  const std::size_t size = block.size();
  if (code == kStorageStringPtr) {
    // A pointer table (rounded up to 16 bytes), then a copy of the texts.
    std::size_t texts = 0;
    for (unsigned char c : block) texts += c == 0;
    // As many NULs as values, with one at the very end, keeps the strlen walk below inside the
    // copied texts. The size test comes before back(), which must not be called on an empty
    // vector.
    if (texts != values || size == 0 || block.back() != 0) throw_bad_block(values);
    // With 8-byte pointers, 3 values need 24 bytes, rounded up to 32, and the texts start there.
    const std::size_t table = (std::size_t{values} * sizeof(const char*) + 15) / 16 * 16;
    array.element_size = sizeof(const char*);
    array.area_size = static_cast<std::uint32_t>(table);
    array.allocate(table + size);
    unsigned char* base = array.data();
    char* text = reinterpret_cast<char*>(base + table);
    std::memcpy(text, block.data(), size);
    for (std::uint32_t i = 0; i < values; ++i) {
      // The stored pointers lead into this array's own buffer, so they hold only while that buffer
      // stays where it is.
      std::memcpy(base + std::size_t{i} * sizeof(const char*), &text, sizeof text);
      text += std::strlen(text) + 1;
    }
  } else if (code == kStorageFixedString) {
    // A value fills at most the width; one shorter than the width ends with a NUL.
    const std::size_t w = arraydim;
    // The product must fit the 32-bit area_size.
    if (w == 0 || w > kMaxFixedStringWidth || std::size_t{values} * w > UINT32_MAX)
      throw_bad_block(values);
    array.element_size = arraydim;
    array.area_size = static_cast<std::uint32_t>(std::size_t{values} * w);
    std::size_t at = 0;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    // A value takes at least one byte of the block, so the block size also bounds the number of
    // spans and a false count cannot force a large reservation.
    spans.reserve(values < size ? values : size);
    for (std::uint32_t i = 0; i < values; ++i) {
      if (at >= size) throw_bad_block(values);
      const std::size_t room = size - at < w ? size - at : w;
      // For width 4 and the block "ab", NUL, "abcd", the first value finds its NUL at 2 and moves
      // on to 3; the second finds none in its 4 bytes and moves on to 7, the end of the block.
      const auto* p = static_cast<const unsigned char*>(std::memchr(&block[at], 0, room));
      const std::size_t n = p ? static_cast<std::size_t>(p - &block[at]) : room;
      // No NUL and less than a full width left means the block broke off inside a value.
      if (!p && n < w) throw_bad_block(values);
      spans.emplace_back(at, n);
      at += p ? n + 1 : n;
    }
    if (at != size) throw_bad_block(values);
    // Allocation waits until the whole block has been walked, so a damaged one costs no more than
    // the spans.
    array.allocate(std::size_t{values} * w);
    for (std::uint32_t i = 0; i < values; ++i)
      std::memcpy(array.data() + std::size_t{i} * w, &block[spans[i].first], spans[i].second);
  } else {
    const std::size_t w = storage_element_size(code);
    if (size != std::size_t{values} * w) throw_bad_block(values);
    array.element_size = static_cast<std::uint32_t>(w);
    array.area_size = static_cast<std::uint32_t>(size);
    array.allocate(size);
    std::memcpy(array.data(), block.data(), size);
  }
  return array;
}

}  // namespace KVOLAP
