// Copy-on-write array of bits.
//
// Bit i is bit i % 32 of 32-bit word i / 32; the bits past size() in the last
// word are always 0. Copies share one counted buffer until one of them writes:
// the writer then takes a private copy. An array whose bits were never written
// holds no buffer and reads as all clear. The buffer's count is atomic, so
// copies of one array may live on different threads; each copy is used by
// one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/pvarn/buffer.h"
#include "support/pvarn/smart_ptr.h"

namespace pvarn {

class bitarray {
 public:
  using word = std::uint32_t;

  bitarray() = default;
  // `bits` bits, all set when `fill` is true, else all clear.
  explicit bitarray(std::size_t bits, bool fill = false);

  std::size_t size() const { return bits_; }
  // Four bytes per started word; 0 for an empty array.
  std::size_t byte_length() const { return bytes_; }

  // False for a bit past the end.
  bool test(std::size_t i) const;
  // REQUIRES: i < size().
  void set(std::size_t i, bool value = true);

  // Number of set bits when `ones` is true, of clear bits otherwise.
  std::size_t count(bool ones = true) const;
  bool any() const;
  // The first set bit in [from, to), or `to` when there is none.
  std::size_t find_first(std::size_t from, std::size_t to) const;

  void flip();

  // The three combine the first min(size(), other.size()) bits; bits of this
  // array past that stay as they are.
  bitarray& operator&=(const bitarray& other);
  bitarray& operator|=(const bitarray& other);
  bitarray& and_not(const bitarray& other);

  // The words for writing, unshared first; null for an empty array.
  word* words();

 private:
  // The words for reading; null when there is no buffer.
  const word* data() const;
  std::size_t word_count() const { return bytes_ / sizeof(word); }
  template <class Op>
  void combine(const bitarray& other, Op op);

  std::size_t bits_ = 0;
  std::size_t bytes_ = 0;
  PTDirectSmartPtr<PBuffer::buf> buffer_;
};

}  // namespace pvarn
