/*
 * Turns bytes into a raw deflate stream that a sink receives in pieces. add gathers input until
 * the buffer is full; compress_pending then turns it into literals and matches, end_block writes
 * these as a Huffman-coded or stored block, and slide keeps the last window as history. Bits
 * collect in bits_, move to output_ through drain_bits and reach the sink through emit_output.
 * finish comes once, after the last add, since it writes the final block and flushes what is still
 * held.
 */
#include "storage/file/fast_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace KVOLAP {
namespace {

constexpr std::size_t kDeflateWindow = 32768;
constexpr std::size_t kInputBlock = std::size_t{1} << 18;
constexpr std::size_t kBlockSymbols = 16384;
constexpr unsigned kHashBits = 15;
// Deflate allows matches of 3 bytes, but the lookup hashes and compares four, so shorter repeats
// go out as literals.
constexpr std::size_t kMinMatch = 4;
constexpr std::size_t kMaxMatch = 258;
// So far below zero that the distance from any input position exceeds the window: an empty bucket
// fails the distance test without a check of its own.
constexpr std::int32_t kNoPosition = -(1 << 30);
constexpr std::size_t kOutputFlush = std::size_t{1} << 18;

constexpr std::size_t kLiteralSymbols = 286;
constexpr std::size_t kDistanceSymbols = 30;
constexpr std::size_t kLengthSymbols = 19;
constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kMaxLengthCodeBits = 7;
constexpr unsigned kEndOfBlock = 256;
// The order in which a dynamic block lists the code lengths of its code lengths.
constexpr std::array<unsigned char, kLengthSymbols> kLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Match lengths 3..258 and distances 1..32768 as their code, extra bits and base.
struct DeflateTables {
  std::array<unsigned char, kMaxMatch + 1> length_code{};
  std::array<unsigned char, 29> length_extra{};
  std::array<std::uint16_t, 29> length_base{};
  std::array<unsigned char, kDistanceSymbols> distance_extra{};
  std::array<std::uint16_t, kDistanceSymbols> distance_base{};  // less one
};

constexpr DeflateTables make_deflate_tables() {
  DeflateTables t;
  unsigned base = 3;
  for (unsigned k = 0; k < 28; ++k) {
    t.length_extra[k] = static_cast<unsigned char>(k < 8 ? 0 : (k - 4) / 4);
    t.length_base[k] = static_cast<std::uint16_t>(base);
    for (unsigned j = 0; j < (1u << t.length_extra[k]) && base + j <= kMaxMatch; ++j)
      t.length_code[base + j] = static_cast<unsigned char>(k);
    base += 1u << t.length_extra[k];
  }
  // Length 258 has a code of its own without extra bits. It must be set after the loop, because
  // code 27 (227 plus 5 extra bits) also reaches 258 and has filled that entry.
  t.length_extra[28] = 0;
  t.length_base[28] = kMaxMatch;
  t.length_code[kMaxMatch] = 28;
  unsigned distance = 0;
  for (unsigned k = 0; k < kDistanceSymbols; ++k) {
    t.distance_extra[k] = static_cast<unsigned char>(k < 4 ? 0 : (k - 2) / 2);
    t.distance_base[k] = static_cast<std::uint16_t>(distance);
    distance += 1u << t.distance_extra[k];
  }
  return t;
}

constexpr DeflateTables kDeflateTables = make_deflate_tables();

// The distance code of a distance less one (0..32767).
inline unsigned distance_code(std::uint32_t d) {
  if (d < 4) return d;
  const unsigned width = static_cast<unsigned>(std::bit_width(d));
  // Each power of two is split between two codes, told apart by the bit below the top one. For d =
  // 100 the width is 7, so the code is 12 + 1 = 13, which covers 96..127 with 5 extra bits.
  return 2 * (width - 1) + ((d >> (width - 2)) & 1);
}

inline std::uint32_t four_bytes_at(const unsigned char* p) {
  // Assembled in a fixed byte order, so that the hash, and with it the choice of matches, is the
  // same on machines of either endianness.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline std::uint64_t eight_bytes_at(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline std::uint32_t position_hash(std::uint32_t four_bytes) {
  return (four_bytes * 2654435761u) >> (32 - kHashBits);
}

// How many of the first `most` bytes at `a` and `b` are equal.
inline std::size_t common_prefix(const unsigned char* a, const unsigned char* b, std::size_t most) {
  std::size_t n = 0;
  for (; n + 8 <= most; n += 8) {
    const std::uint64_t x = eight_bytes_at(a + n) ^ eight_bytes_at(b + n);
    if (x != 0) {
      // The first differing byte in memory sits in the low bits on a little-endian machine and in
      // the high bits otherwise. If byte 3 is the first to differ, 24 to 31 zero bits are counted,
      // and the division by 8 gives 3.
      const int bits =
          std::endian::native == std::endian::little ? std::countr_zero(x) : std::countl_zero(x);
      return n + static_cast<std::size_t>(bits) / 8;
    }
  }
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

void limited_code_lengths(const std::uint32_t* counts, std::size_t n, unsigned limit,
                          unsigned char* lengths) {
  struct Leaf {
    std::uint32_t count;
    std::uint16_t symbol;
  };
  std::array<Leaf, kMaxCodeSymbols> leaves;
  std::size_t m = 0;
  for (std::size_t s = 0; s < n; ++s) {
    lengths[s] = 0;
    if (counts[s] != 0) leaves[m++] = {counts[s], static_cast<std::uint16_t>(s)};
  }
  // A complete code needs two leaves, so n must be at least 2. A block without matches counts no
  // distances and gets distance symbols 0 and 1, one bit each.
  for (std::size_t s = 0; m < 2; ++s)
    if (counts[s] == 0) leaves[m++] = {0, static_cast<std::uint16_t>(s)};
  std::sort(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(m),
            [](const Leaf& a, const Leaf& b) {
              return a.count != b.count ? a.count < b.count : a.symbol < b.symbol;
            });
  // Huffman's tree: leaves in order of weight, then the merged nodes in order of creation.
  std::array<std::uint64_t, 2 * kMaxCodeSymbols> weight;
  std::array<std::uint16_t, 2 * kMaxCodeSymbols> parent;
  std::array<unsigned, 2 * kMaxCodeSymbols> depth;
  for (std::size_t k = 0; k < m; ++k) weight[k] = leaves[k].count;
  std::size_t leaf = 0;
  std::size_t merged = m;
  std::size_t next = m;
  const auto lightest = [&]() {
    // Leaves and merged nodes are each in ascending weight, so the lighter of the two fronts is
    // the lightest node left. A tie goes to the leaf, which keeps the tree shallow.
    if (leaf < m && (merged >= next || weight[leaf] <= weight[merged])) return leaf++;
    return merged++;
  };
  // Counts 1, 1, 2, 4 merge into nodes of weight 2, 4 and 8, the last being the root, and give
  // depths 3, 3, 2, 1.
  for (; next < 2 * m - 1; ++next) {
    const std::size_t a = lightest();
    const std::size_t b = lightest();
    weight[next] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<std::uint16_t>(next);
  }
  depth[2 * m - 2] = 0;
  // A parent has a higher index than its children, so walking down from the root finds its depth
  // already set.
  for (std::size_t k = 2 * m - 2; k-- > 0;) depth[k] = depth[parent[k]] + 1;

  // Lengths beyond the limit are cut to it, then codes are lengthened (or,
  // having overshot, shortened) until the code is exactly complete.
  std::array<std::size_t, kMaxCodeBits + 1> per_length{};
  for (std::size_t k = 0; k < m; ++k) ++per_length[std::min(depth[k], limit)];
  const std::uint64_t full = std::uint64_t{1} << limit;
  std::uint64_t kraft = 0;
  // Each code of length l takes 2^(limit - l) units of the full 2^limit. Uncut Huffman depths add
  // up to exactly full, and then neither loop below runs.
  for (unsigned l = 1; l <= limit; ++l) kraft += per_length[l] << (limit - l);
  // Lengthens the longest code still below the limit. With limit 3, depths 1, 2, 3, 4, 4 are cut
  // to 1, 2, 3, 3, 3 and take 4 + 2 + 3 = 9 of 8 units; moving the 2 to 3 gives 8. This needs at
  // most 2^limit symbols, otherwise no shorter code would be left to lengthen.
  while (kraft > full) {
    unsigned l = limit - 1;
    while (per_length[l] == 0) --l;
    --per_length[l];
    ++per_length[l + 1];
    kraft -= std::uint64_t{1} << (limit - l - 1);
  }
  // Lengthening a short code can free more units than were in excess. Shortening the longest codes
  // gives the rest back in the smallest steps.
  while (kraft < full) {
    unsigned l = limit;
    while (per_length[l] == 0) --l;
    --per_length[l];
    ++per_length[l - 1];
    kraft += std::uint64_t{1} << (limit - l);
  }
  // The least counted symbols take the longest codes.
  std::size_t k = 0;
  for (unsigned l = limit; l >= 1; --l)
    for (std::size_t c = per_length[l]; c > 0; --c)
      lengths[leaves[k++].symbol] = static_cast<unsigned char>(l);
}

namespace {

// Canonical codes for the lengths, bit-reversed as the stream sends them.
void canonical_codes(const unsigned char* lengths, std::size_t n, std::uint16_t* codes) {
  std::array<unsigned, kMaxCodeBits + 1> per_length{};
  for (std::size_t s = 0; s < n; ++s) ++per_length[lengths[s]];
  // Symbols without a code were counted at length 0; left in, they would shift the first code of
  // every length.
  per_length[0] = 0;
  std::array<unsigned, kMaxCodeBits + 1> next{};
  unsigned code = 0;
  for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits) {
    // Lengths 2, 1, 3, 3 give the first codes 0, 2 and 6 for one, two and three bits. The symbols
    // get 10, 0, 110 and 111, stored reversed as 01, 0, 011 and 111.
    code = (code + per_length[bits - 1]) << 1;
    next[bits] = code;
  }
  for (std::size_t s = 0; s < n; ++s) {
    const unsigned len = lengths[s];
    codes[s] = 0;
    if (len == 0) continue;
    unsigned c = next[len]++;
    unsigned reversed = 0;
    for (unsigned b = 0; b < len; ++b, c >>= 1) reversed = reversed << 1 | (c & 1);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
}

// The code lengths of a dynamic block, run-length coded: 16 repeats the last
// length 3-6 times, 17 and 18 give 3-10 and 11-138 zeros.
struct LengthRun {
  unsigned char symbol;
  unsigned char extra;
};

std::size_t run_length_code(const unsigned char* lengths, std::size_t n, LengthRun* runs) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < n;) {
    const unsigned char value = lengths[i];
    std::size_t run = 1;
    while (i + run < n && lengths[i + run] == value) ++run;
    i += run;
    if (value == 0) {
      // 140 zeros become symbol 18 with extra 127 (138 zeros) and two plain zeros, the rest being
      // too short for symbol 17.
      for (; run >= 11; run -= std::min<std::size_t>(run, 138))
        runs[out++] = {18, static_cast<unsigned char>(std::min<std::size_t>(run, 138) - 11)};
      if (run >= 3) {
        runs[out++] = {17, static_cast<unsigned char>(run - 3)};
        run = 0;
      }
    } else {
      // Symbol 16 repeats the length before it, so the value itself goes out first. Eight 5s
      // become a 5, symbol 16 with extra 3 (six repeats) and a plain 5.
      runs[out++] = {value, 0};
      --run;
      for (; run >= 3; run -= std::min<std::size_t>(run, 6))
        runs[out++] = {16, static_cast<unsigned char>(std::min<std::size_t>(run, 6) - 3)};
    }
    for (; run > 0; --run) runs[out++] = {value, 0};
  }
  return out;
}

constexpr unsigned length_run_extra_bits(unsigned symbol) {
  return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

}  // namespace

FastDeflate::FastDeflate(Sink sink)
    : sink_(std::move(sink)),
      input_(kDeflateWindow + kInputBlock),
      heads_(std::size_t{1} << kHashBits, kNoPosition),
      symbols_(kBlockSymbols),
      literal_counts_(kLiteralSymbols),
      distance_counts_(kDistanceSymbols) {}

void FastDeflate::add(const unsigned char* bytes, std::size_t n) {
  while (n > 0) {
    // Compression waits for a full buffer with more bytes to come, not for the end of a call.
    // Block limits thus do not depend on how the caller cuts its input, and finish has bytes left
    // for the final block unless there was no input at all.
    if (end_ == input_.size()) {
      compress_pending(false);
      slide();
    }
    const std::size_t piece = std::min(n, input_.size() - end_);
    std::memcpy(input_.data() + end_, bytes, piece);
    end_ += piece;
    bytes += piece;
    n -= piece;
  }
}

void FastDeflate::finish() {
  compress_pending(true);
  // The last block can end inside a byte; without the padding, up to 7 bits would stay in the
  // accumulator.
  align_to_byte();
  emit_output();
}

// The bits go out least significant first; the accumulator holds at most 63,
// and the output keeps room for 8 bytes past its end.
void FastDeflate::put(std::uint64_t bits, unsigned count) {
  // At most 31 bits are held after this test, so count may be up to 32; a distance code with its
  // extra bits needs at most 15 + 13 = 28. Bits above count must be zero, or they would corrupt
  // the next value.
  if (bit_count_ >= 32) drain_bits();
  bits_ |= bits << bit_count_;
  bit_count_ += count;
}

void FastDeflate::drain_bits() {
  unsigned char* out = output_.data() + output_used_;
  // Stores 8 bytes but advances by the whole ones only. With 45 bits held, output_used_ grows by 5
  // and 5 bits remain for the next drain.
  for (unsigned b = 0; b < 8; ++b) out[b] = static_cast<unsigned char>(bits_ >> (8 * b));
  output_used_ += bit_count_ / 8;
  bits_ >>= bit_count_ & ~7u;
  bit_count_ &= 7;
}

// Greedy matching: each position of four bytes is looked up in, then
// replaces, the last position of its hash; a match found is taken whole and
// the positions it covers are not hashed.
void FastDeflate::compress_pending(bool last) {
  const unsigned char* in = input_.data();
  const std::size_t end = end_;
  std::size_t at = pending_;
  std::size_t block_start = at;
  std::uint32_t* literal_counts = literal_counts_.data();
  std::uint32_t* distance_counts = distance_counts_.data();
  // One past the last position with four bytes before the end: for end = 10 it is 7, and position
  // 6 reads bytes 6 to 9.
  const std::size_t hashed_end = end >= kMinMatch ? end - kMinMatch + 1 : 0;
  while (at < end) {
    if (symbol_count_ == kBlockSymbols) {
      // The raw range must cover exactly the bytes behind the collected symbols, because a stored
      // block copies that range in their place.
      end_block(block_start, at, false);
      block_start = at;
    }
    if (at < hashed_end) {
      const std::uint32_t four = four_bytes_at(in + at);
      std::int32_t& head = heads_[position_hash(four)];
      const std::int64_t distance = static_cast<std::int64_t>(at) - head;
      head = static_cast<std::int32_t>(at);
      // The distance test must come first: for an empty or outdated bucket the address would lie
      // outside the history. The bytes are compared because different ones can share a hash.
      if (distance <= static_cast<std::int64_t>(kDeflateWindow) &&
          four_bytes_at(in + at - distance) == four) {
        const std::size_t most = std::min(kMaxMatch, end - at);
        // The earlier copy may overlap the current position, which deflate permits. Eight equal
        // bytes become one literal and a match of length 7 at distance 1.
        const std::size_t length = kMinMatch + common_prefix(in + at - distance + kMinMatch,
                                                             in + at + kMinMatch, most - kMinMatch);
        const auto d = static_cast<std::uint32_t>(distance - 1);
        // A match has a length of at least 4, so its entry is far above 255 and cannot be taken
        // for a literal; d is at most 32767 and fits the low 16 bits.
        symbols_[symbol_count_++] = static_cast<std::uint32_t>(length) << 16 | d;
        ++literal_counts[kEndOfBlock + 1 + kDeflateTables.length_code[length]];
        ++distance_counts[distance_code(d)];
        at += length;
        continue;
      }
    }
    symbols_[symbol_count_++] = in[at];
    ++literal_counts[in[at]];
    ++at;
  }
  // Closes the block even when more input follows, because slide then moves the raw bytes that a
  // stored block would copy.
  end_block(block_start, end, last);
  pending_ = end;
}

void FastDeflate::end_block(std::size_t raw_start, std::size_t raw_end, bool last) {
  if (symbol_count_ == 0) {
    // Nothing since the last block: a final block of fixed codes holding only its end.
    if (last) {
      reserve_output(8);
      put(1 | 1 << 1, 3);
      // In the fixed code the end-of-block symbol is seven zero bits.
      put(0, 7);
    }
    return;
  }
  // The end mark is not in symbols_, but it needs a code and a share in the size computed below.
  literal_counts_[kEndOfBlock] = 1;
  std::array<unsigned char, kLiteralSymbols> literal_lengths;
  std::array<unsigned char, kDistanceSymbols> distance_lengths;
  limited_code_lengths(literal_counts_.data(), kLiteralSymbols, kMaxCodeBits,
                       literal_lengths.data());
  limited_code_lengths(distance_counts_.data(), kDistanceSymbols, kMaxCodeBits,
                       distance_lengths.data());
  std::size_t literal_used = kLiteralSymbols;
  while (literal_used > 257 && literal_lengths[literal_used - 1] == 0) --literal_used;
  std::size_t distance_used = kDistanceSymbols;
  while (distance_used > 1 && distance_lengths[distance_used - 1] == 0) --distance_used;
  // The two codes' lengths follow each other, and a run may cross from one to the other.
  std::array<unsigned char, kLiteralSymbols + kDistanceSymbols> lengths;
  std::copy(literal_lengths.begin(),
            literal_lengths.begin() + static_cast<std::ptrdiff_t>(literal_used), lengths.begin());
  std::copy(distance_lengths.begin(),
            distance_lengths.begin() + static_cast<std::ptrdiff_t>(distance_used),
            lengths.begin() + static_cast<std::ptrdiff_t>(literal_used));
  std::array<LengthRun, kLiteralSymbols + kDistanceSymbols> runs;
  const std::size_t run_count =
      run_length_code(lengths.data(), literal_used + distance_used, runs.data());
  std::array<std::uint32_t, kLengthSymbols> run_counts{};
  for (std::size_t r = 0; r < run_count; ++r) ++run_counts[runs[r].symbol];
  std::array<unsigned char, kLengthSymbols> run_lengths;
  // These lengths are sent in 3 bits each, hence the limit of 7.
  limited_code_lengths(run_counts.data(), kLengthSymbols, kMaxLengthCodeBits, run_lengths.data());
  std::size_t run_lengths_sent = kLengthSymbols;
  while (run_lengths_sent > 4 && run_lengths[kLengthOrder[run_lengths_sent - 1]] == 0)
    --run_lengths_sent;

  std::uint64_t dynamic_bits = 3 + 5 + 5 + 4 + 3 * run_lengths_sent;
  for (std::size_t r = 0; r < run_count; ++r)
    dynamic_bits += run_lengths[runs[r].symbol] + length_run_extra_bits(runs[r].symbol);
  for (std::size_t s = 0; s < kLiteralSymbols; ++s) {
    const unsigned extra = s > kEndOfBlock ? kDeflateTables.length_extra[s - kEndOfBlock - 1] : 0;
    dynamic_bits += std::uint64_t{literal_counts_[s]} * (literal_lengths[s] + extra);
  }
  for (std::size_t s = 0; s < kDistanceSymbols; ++s)
    dynamic_bits += std::uint64_t{distance_counts_[s]} *
                    (distance_lengths[s] + kDeflateTables.distance_extra[s]);
  const std::size_t raw = raw_end - raw_start;
  const std::size_t stored_blocks = std::max<std::size_t>(1, (raw + 65534) / 65535);
  // Each stored block costs 3 header bits, up to 7 bits of padding and two 16-bit length fields.
  // This is an upper bound, while dynamic_bits is exact; a tie goes to the Huffman form.
  const std::uint64_t stored_bits = stored_blocks * (3 + 7 + 32) + std::uint64_t{raw} * 8;

  if (stored_bits < dynamic_bits) {
    write_stored_blocks(raw_start, raw_end, last);
  } else {
    std::array<std::uint16_t, kLiteralSymbols> literal_codes;
    std::array<std::uint16_t, kDistanceSymbols> distance_codes;
    std::array<std::uint16_t, kLengthSymbols> run_codes;
    canonical_codes(literal_lengths.data(), kLiteralSymbols, literal_codes.data());
    canonical_codes(distance_lengths.data(), kDistanceSymbols, distance_codes.data());
    canonical_codes(run_lengths.data(), kLengthSymbols, run_codes.data());
    reserve_output(static_cast<std::size_t>(dynamic_bits / 8) + 16);
    put(static_cast<unsigned>(last) | 2 << 1, 3);
    put(literal_used - 257, 5);
    put(distance_used - 1, 5);
    put(run_lengths_sent - 4, 4);
    for (std::size_t k = 0; k < run_lengths_sent; ++k) put(run_lengths[kLengthOrder[k]], 3);
    for (std::size_t r = 0; r < run_count; ++r) {
      const unsigned symbol = runs[r].symbol;
      put(run_codes[symbol], run_lengths[symbol]);
      put(runs[r].extra, length_run_extra_bits(symbol));
    }
    for (std::size_t i = 0; i < symbol_count_; ++i) {
      const std::uint32_t symbol = symbols_[i];
      if (symbol < 256) {
        put(literal_codes[symbol], literal_lengths[symbol]);
        continue;
      }
      const std::uint32_t length = symbol >> 16;
      const std::uint32_t d = symbol & 0xFFFF;
      const unsigned lc = kDeflateTables.length_code[length];
      const std::size_t ls = kEndOfBlock + 1 + lc;
      // The extra bits sit above the code, so one put sends both. A length of 12 uses symbol 265
      // with base 11, and its single extra bit is 1.
      put(literal_codes[ls] | std::uint64_t{length - kDeflateTables.length_base[lc]}
                                  << literal_lengths[ls],
          literal_lengths[ls] + kDeflateTables.length_extra[lc]);
      const unsigned dc = distance_code(d);
      put(distance_codes[dc] | std::uint64_t{d - kDeflateTables.distance_base[dc]}
                                   << distance_lengths[dc],
          distance_lengths[dc] + kDeflateTables.distance_extra[dc]);
    }
    put(literal_codes[kEndOfBlock], literal_lengths[kEndOfBlock]);
  }
  symbol_count_ = 0;
  std::fill(literal_counts_.begin(), literal_counts_.end(), 0);
  std::fill(distance_counts_.begin(), distance_counts_.end(), 0);
  // Blocks need not end on a byte: the bits left over stay in the accumulator and the next block
  // continues from them.
  if (output_used_ >= kOutputFlush) emit_output();
}

void FastDeflate::write_stored_blocks(std::size_t raw_start, std::size_t raw_end, bool last) {
  do {
    const std::size_t n = std::min<std::size_t>(raw_end - raw_start, 65535);
    // A stored block holds at most 65535 bytes, so 70000 bytes go out as 65535 and 4465, and only
    // the second may carry the final flag.
    const bool final_piece = last && raw_start + n == raw_end;
    reserve_output(n + 16);
    put(final_piece ? 1 : 0, 3);
    // This also empties the accumulator; bits still held there would otherwise land behind the
    // bytes copied directly into output_.
    align_to_byte();
    unsigned char* out = output_.data() + output_used_;
    out[0] = static_cast<unsigned char>(n);
    out[1] = static_cast<unsigned char>(n >> 8);
    out[2] = static_cast<unsigned char>(~n);
    out[3] = static_cast<unsigned char>(~n >> 8);
    std::memcpy(out + 4, input_.data() + raw_start, n);
    output_used_ += 4 + n;
    raw_start += n;
  } while (raw_start < raw_end);
}

// Keeps the last window of input as history for the next, its hash entries
// moved with it (those beyond it become out of reach).
void FastDeflate::slide() {
  const std::size_t shift = end_ - kDeflateWindow;
  std::memmove(input_.data(), input_.data() + shift, kDeflateWindow);
  // A head at 262244 becomes 100 when the shift is 262144. Heads that turn negative fail the
  // distance test, since new positions start at 32768, and the floor at kNoPosition stops them
  // from wrapping after many slides.
  const auto moved = static_cast<std::int64_t>(shift);
  for (std::int32_t& head : heads_)
    head = static_cast<std::int32_t>(std::max<std::int64_t>(head - moved, kNoPosition));
  pending_ = end_ = kDeflateWindow;
}

void FastDeflate::align_to_byte() {
  reserve_output(16);
  drain_bits();
  if (bit_count_ > 0) {
    // With 3 bits left, counting them as 8 sends one byte whose upper five bits are zero.
    bit_count_ = 8;
    drain_bits();
  }
}

void FastDeflate::reserve_output(std::size_t bytes) {
  // The 16 spare bytes cover bits still in the accumulator and the full 8 bytes that a drain
  // stores. The resize can move the buffer, so pointers into output_ must be taken after this
  // call.
  const std::size_t needed = output_used_ + bytes + 16;
  if (output_.size() < needed) output_.resize(std::max(needed, 2 * output_.size()));
}

void FastDeflate::emit_output() {
  reserve_output(0);
  drain_bits();
  // output_ is refilled from its start afterwards, so the sink must use or copy the bytes during
  // the call.
  if (output_used_ > 0) sink_(output_.data(), output_used_);
  output_used_ = 0;
}

}  // namespace KVOLAP
