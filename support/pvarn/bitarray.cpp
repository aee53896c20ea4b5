/*
 * Keeps the bits in 32-bit words of a shared buffer that is created on the first write. Reading
 * goes through data(), which gives null while there is no buffer; writing goes through words(),
 * which first makes the buffer private. count() and any() look at whole words, so they rely on the
 * spare bits of the last word being zero; fill, flip and combine mask that word to keep it so.
 */
#include "support/pvarn/bitarray.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "support/verify.h"

namespace pvarn {
namespace {

constexpr std::size_t kWordBits = 32;

// Mask of the low `n` bits, n < 32.
inline bitarray::word low_bits(std::size_t n) { return (bitarray::word{1} << n) - 1; }

}  // namespace

// 40 bits take two words, so bytes_ is 8, and filling sets the second word to low_bits(8) = 0xFF.
// Without fill no buffer is made.
bitarray::bitarray(std::size_t bits, bool fill)
    : bits_(bits), bytes_((bits / kWordBits + (bits % kWordBits != 0)) * sizeof(word)) {
  if (!fill || bits == 0) return;
  word* w = words();
  std::fill_n(w, bits / kWordBits, ~word{0});
  if (bits % kWordBits) w[bits / kWordBits] = low_bits(bits % kWordBits);
}

const bitarray::word* bitarray::data() const {
  return buffer_ ? reinterpret_cast<const word*>(buffer_->data()) : nullptr;
}

bitarray::word* bitarray::words() {
  if (bytes_ == 0) return nullptr;
  if (buffer_.instances() != 1) {
    PTDirectSmartPtr<PBuffer::buf> own(PBuffer::buf::create(bytes_));
    // The old bytes are copied before buffer_ is reassigned, which gives up this array's hold on
    // them.
    if (buffer_) std::memcpy(own->data(), buffer_->data(), bytes_);
    buffer_ = std::move(own);
  }
  return reinterpret_cast<word*>(buffer_->data());
}

bool bitarray::test(std::size_t i) const {
  const word* w = data();
  return w && i < bits_ && (w[i / kWordBits] >> (i % kWordBits) & 1);
}

void bitarray::set(std::size_t i, bool value) {
  verify(i < bits_);
  word& w = words()[i / kWordBits];
  const word mask = word{1} << (i % kWordBits);
  w = value ? (w | mask) : (w & ~mask);
}

std::size_t bitarray::count(bool ones) const {
  std::size_t n = 0;
  if (const word* w = data()) {
    for (std::size_t i = 0; i < word_count(); ++i) n += std::popcount(w[i]);
  }
  return ones ? n : bits_ - n;
}

bool bitarray::any() const {
  const word* w = data();
  return w && std::any_of(w, w + word_count(), [](word x) { return x != 0; });
}

std::size_t bitarray::find_first(std::size_t from, std::size_t to) const {
  const std::size_t stop = std::min(to, bits_);
  const word* w = data();
  if (from >= stop || !w) return to;
  std::size_t i = from / kWordBits;
  const std::size_t last = (stop - 1) / kWordBits;
  // Bits below `from` are masked off in the first word only: for from = 35 that is word 1 without
  // its low 3 bits.
  word current = w[i] & ~low_bits(from % kWordBits);
  while (current == 0) {
    if (++i > last) return to;
    current = w[i];
  }
  // The last word may have set bits at or past `stop`, so a hit there still has to be checked.
  const std::size_t found = i * kWordBits + std::countr_zero(current);
  return found < stop ? found : to;
}

void bitarray::flip() {
  word* w = words();
  if (!w) return;
  for (std::size_t i = 0; i < word_count(); ++i) w[i] = ~w[i];
  if (bits_ % kWordBits) w[word_count() - 1] &= low_bits(bits_ % kWordBits);
}

template <class Op>
void bitarray::combine(const bitarray& other, Op op) {
  const std::size_t common = std::min(bits_, other.bits_);
  if (common == 0) return;
  const word* theirs = other.data();  // before words(): `other` may be this array
  word* mine = words();
  // words() may have replaced this array's buffer, so combining an array with itself reads the new
  // one.
  theirs = &other == this ? mine : theirs;
  const std::size_t full = common / kWordBits;
  for (std::size_t i = 0; i < full; ++i) mine[i] = op(mine[i], theirs ? theirs[i] : 0, ~word{0});
  // For sizes 40 and 70 the loop handles word 0, and word 1 gets mask 0xFF; `op` must leave the
  // bits outside the mask alone.
  if (common % kWordBits) mine[full] = op(mine[full], theirs ? theirs[full] : 0, low_bits(common % kWordBits));
}

bitarray& bitarray::operator&=(const bitarray& other) {
  // Ones outside the mask make the AND keep this array's bits there.
  combine(other, [](word mine, word theirs, word mask) { return mine & (theirs | ~mask); });
  return *this;
}

bitarray& bitarray::operator|=(const bitarray& other) {
  combine(other, [](word mine, word theirs, word mask) { return mine | (theirs & mask); });
  return *this;
}

bitarray& bitarray::and_not(const bitarray& other) {
  combine(other, [](word mine, word theirs, word mask) { return mine & ~(theirs & mask); });
  return *this;
}

}  // namespace pvarn
