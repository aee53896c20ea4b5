/*
 * Runs the streaming deflate encoder over generated inputs and lets zlib judge the result. Each
 * input goes through fast_deflate, which collects the encoder's output, and inflates_to then
 * decodes that stream and compares it byte for byte with the input. A parameterized suite covers
 * fixed inputs around block and window limits, and further tests check compressed sizes, random
 * mixtures and the code length builder on its own. The generators use fixed seeds, so a failing
 * input comes back on the next run.
 */
#include "storage/file/fast_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The encoder's stream, fed in pieces of `piece` bytes (0: all at once).
Bytes fast_deflate(const Bytes& input, std::size_t piece) {
  Bytes out;
  KVOLAP::FastDeflate deflate([&out](const unsigned char* bytes, std::size_t n) {
    out.insert(out.end(), bytes, bytes + n);
  });
  // The step must not be 0, hence the lower bound of 1. For an empty input the loop never calls
  // add, and finish alone produces the stream.
  if (piece == 0) piece = std::max<std::size_t>(input.size(), 1);
  for (std::size_t at = 0; at < input.size(); at += piece)
    deflate.add(input.data() + at, std::min(piece, input.size() - at));
  deflate.finish();
  return out;
}

// zlib's raw inflate of a whole stream, which must end exactly at its last byte.
::testing::AssertionResult inflates_to(const Bytes& stream, const Bytes& want) {
  z_stream zs{};
  // Negative window bits select raw deflate without header or checksum; 15 allows distances up to
  // 32768.
  if (inflateInit2(&zs, -15) != Z_OK) return ::testing::AssertionFailure() << "inflateInit2";
  // The spare byte exposes a stream that yields too much: one extra byte makes the sizes differ,
  // and more than one keeps inflate from reaching Z_STREAM_END.
  Bytes out(want.size() + 1);
  zs.next_in = const_cast<unsigned char*>(stream.data());
  zs.avail_in = static_cast<uInt>(stream.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&zs, Z_FINISH);
  // The results are copied out before inflateEnd, so that a single call to it serves every return
  // below.
  const std::size_t produced = zs.total_out;
  const uInt left = zs.avail_in;
  const std::string message = zs.msg ? zs.msg : "";
  inflateEnd(&zs);
  if (rc != Z_STREAM_END)
    return ::testing::AssertionFailure()
           << "inflate answers " << rc << " (" << message << ") after " << produced << " bytes";
  if (left != 0) return ::testing::AssertionFailure() << left << " bytes follow the stream";
  out.resize(produced);
  if (out != want) {
    // The four-iterator form stops at the shorter range, so outputs of different lengths can be
    // compared.
    const auto diff = std::mismatch(out.begin(), out.end(), want.begin(), want.end());
    return ::testing::AssertionFailure() << produced << " bytes of " << want.size()
                                         << ", first difference at " << (diff.first - out.begin());
  }
  return ::testing::AssertionSuccess();
}

// The same seed gives the same leading bytes for any n, because the engine's sequence is fixed by
// the C++ standard.
Bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (unsigned char& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

// The period must not be empty, since its size is the divisor. The last repetition is cut wherever
// n falls.
Bytes repeated(const Bytes& period, std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = period[i % period.size()];
  return b;
}

Bytes words_text(std::size_t n) {
  const char* words[] = {"the ",    "cube ",   "slice ", "of ",      "sales ",   "2024, ",
                         "region ", "north\n", "total ", "average ", "quarter ", "Q3 "};
  std::mt19937 rng(7);
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % std::size(words)];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  // Whole words overshoot n, so the last one may be cut.
  b.resize(n);
  return b;
}

// Byte `k` of each of n doubles, as a column's plane holds it.
Bytes double_plane(std::size_t n, unsigned k, const std::function<double(std::mt19937&)>& value) {
  std::mt19937 rng(11);
  Bytes b(n);
  // Plane 0 is the least significant byte and 7 the one with the sign, so k must stay below 8. For
  // 1.0, whose bits are 0x3FF0000000000000, plane 7 gives 0x3F and plane 6 gives 0xF0.
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<unsigned char>(std::bit_cast<std::uint64_t>(value(rng)) >> (8 * k));
  return b;
}

struct DeflateCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  std::string name;
  Bytes input;
};

// The first input block holds one window plus 256 KB; later ones 256 KB.
constexpr std::size_t kFirstBlock = 32768 + 262144;

std::vector<DeflateCase> deflate_cases() {
  std::vector<DeflateCase> cases = {
      {"Empty", {}},
      {"OneByte", {0x41}},
      {"ThreeBytes", {1, 2, 3}},
      {"OneValueThroughout", Bytes(1'000'000, 0x5A)},
      {"RandomBytes", random_bytes(300'000, 1)},
      {"Text", words_text(400'000)},
      {"WholeNumbersLowPlane",
       double_plane(300'000, 6, [](std::mt19937& r) { return static_cast<double>(r() % 5000); })},
      {"PricesPlane",
       double_plane(300'000, 5,
                    [](std::mt19937& r) { return std::round((r() % 100000) * 0.01 * 100) / 100; })},
      {"RandomDoublesPlane", double_plane(300'000, 3,
                                          [](std::mt19937& r) {
                                            return std::uniform_real_distribution<double>(-1e6,
                                                                                          1e6)(r);
                                          })},
      // Matches at exactly the farthest distance, and repeats just beyond it.
      {"PeriodOfTheWindow", repeated(random_bytes(32768, 2), 400'000)},
      {"PeriodBeyondTheWindow", repeated(random_bytes(32769, 3), 400'000)},
      {"ShortPeriodAcrossBlocks", repeated(random_bytes(1001, 4), kFirstBlock + 262144 + 999)},
  };
  // Sizes around the input blocks, the symbol blocks and the stored blocks' limit.
  for (std::size_t size : {std::size_t{16383}, std::size_t{16384}, std::size_t{16385},
                           std::size_t{65535}, std::size_t{65536}, kFirstBlock - 1, kFirstBlock,
                           kFirstBlock + 1, kFirstBlock + 262144, kFirstBlock + 262145}) {
    // One seed for all sizes makes each input a prefix of the longer ones, so neighbouring cases
    // differ only in their last byte.
    cases.push_back({"Random" + std::to_string(size), random_bytes(size, 5)});
    cases.push_back({"Period3000Of" + std::to_string(size), repeated(random_bytes(3000, 6), size)});
  }
  return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DeflateCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DeflateCase& c, std::ostream* os) {
  *os << c.name;
}

class FastDeflateRoundTrip : public ::testing::TestWithParam<DeflateCase> {};

// zlib inflates every stream to its input, whatever the pieces it came in,
// and the bytes never depend on the pieces.
TEST_P(FastDeflateRoundTrip, InflatesToTheInputInAnyPieces) {
  const Bytes& input = GetParam().input;
  const Bytes whole = fast_deflate(input, 0);
  EXPECT_TRUE(inflates_to(whole, input));
  for (std::size_t piece : {1, 7, 4093, 65536}) {
    // Byte-by-byte feeding is left out for the longest inputs to save time; those of exactly
    // 400,000 bytes still get it.
    if (piece == 1 && input.size() > 400'000) continue;
    // Equality with the stream checked above is enough, so the pieces need no inflating of their
    // own.
    EXPECT_EQ(fast_deflate(input, piece), whole) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FastDeflateRoundTrip, ::testing::ValuesIn(deflate_cases()),
                         [](const ::testing::TestParamInfo<DeflateCase>& param_info) {
                           return param_info.param.name;
                         });

// Compressible input is compressed, incompressible input costs only the
// stored blocks' few bytes.
TEST(FastDeflate, SizesFollowTheContent) {
  // A deflate match covers at most 258 bytes, so a million zeros need about 3,900 matches, which
  // take far less than a byte each when coded well.
  EXPECT_LT(fast_deflate(Bytes(1'000'000, 0), 0).size(), 5'000u);
  // The 32,768 random bytes must be stored once; the rest can be copies at the farthest distance
  // deflate allows.
  EXPECT_LT(fast_deflate(repeated(random_bytes(32768, 2), 400'000), 0).size(), 80'000u);
  // The margin is 300 bytes, while a stored block adds about 5 bytes for up to 65,535 bytes of
  // content.
  EXPECT_LE(fast_deflate(random_bytes(300'000, 1), 0).size(), 300'000u + 300'000u / 1000);
  const Bytes text = words_text(400'000);
  EXPECT_LT(fast_deflate(text, 0).size(), text.size() / 3);
  // The smallest stream: a final block with the fixed code holding only the end-of-block symbol,
  // 10 bits padded to two bytes.
  EXPECT_EQ(fast_deflate({}, 0), (Bytes{0x03, 0x00}));
}

// Mixed literals, runs and copies from near and far, fed in random pieces.
TEST(FastDeflate, RandomStructuredInputsRoundTrip) {
  std::mt19937 rng(2026);
  for (int round = 0; round < 300; ++round) {
    // Exponents from 0 to 16.99 spread the sizes evenly by magnitude, from 0 to about 130,000
    // bytes. A draw of 0 gives an empty input, and 850 gives 2^8.5 - 1, cut to 361.
    const std::size_t size = static_cast<std::size_t>(std::exp2(rng() % 1700 / 100.0)) - 1;
    Bytes input;
    input.reserve(size);
    const unsigned alphabet = 1 + rng() % 256;
    while (input.size() < size) {
      const unsigned kind = rng() % 4;
      const std::size_t n = std::min<std::size_t>(size - input.size(), 1 + rng() % 300);
      // An empty input has nothing to copy from, and most would be 0 as a divisor below, so the
      // first chunk is always literals.
      if (kind == 0 || input.empty()) {
        for (std::size_t i = 0; i < n; ++i)
          input.push_back(static_cast<unsigned char>(rng() % alphabet));
      } else if (kind == 1) {
        input.insert(input.end(), n, static_cast<unsigned char>(rng()));
      } else {
        // Kind 2 reaches back up to 40,000 bytes, past the 32,768 byte window, so some repeats
        // cannot be coded as one match. Kind 3 stays within 64 bytes.
        const std::size_t most = std::min<std::size_t>(input.size(), kind == 2 ? 40'000 : 64);
        const std::size_t from = input.size() - 1 - rng() % most;
        // Copying byte by byte lets the source run into bytes just appended, as an overlapping
        // match does: abc with from 1 and n 4 becomes abcbcbc.
        for (std::size_t i = 0; i < n; ++i) input.push_back(input[from + i]);
      }
    }
    const std::size_t piece = rng() % 3 == 0 ? 0 : 1 + rng() % 70'000;
    ASSERT_TRUE(inflates_to(fast_deflate(input, piece), input))
        << "round " << round << ", " << size << " bytes in pieces of " << piece;
  }
}

// Counts whose optimal code is deeper than the limit still get a complete code within it.
TEST(FastDeflate, CodeLengthsAreCompleteAndWithinTheLimit) {
  struct LimitCase {
    std::vector<std::uint32_t> counts;
    unsigned limit;
  };
  // Fibonacci counts give the deepest Huffman tree: 30 symbols reach depth 29, and the first 19
  // reach depth 18, both past their limits of 15 and 7.
  std::vector<std::uint32_t> fibonacci(30);
  fibonacci[0] = fibonacci[1] = 1;
  for (std::size_t i = 2; i < fibonacci.size(); ++i)
    fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
  std::vector<std::uint32_t> literals(286, 0);
  std::copy(fibonacci.begin(), fibonacci.end(), literals.begin() + 100);
  std::vector<std::uint32_t> lengths_code(fibonacci.begin(), fibonacci.begin() + 19);
  std::vector<std::uint32_t> one_symbol(30, 0);
  one_symbol[0] = 9;
  std::vector<std::uint32_t> powers(19);
  for (std::size_t i = 0; i < powers.size(); ++i) powers[i] = 1u << i;
  const LimitCase cases[] = {{literals, 15},
                             {fibonacci, 15},
                             {lengths_code, 7},
                             {powers, 7},
                             {std::vector<std::uint32_t>(30, 0), 15},
                             {one_symbol, 15},
                             {std::vector<std::uint32_t>(286, 1), 15}};
  for (const LimitCase& c : cases) {
    // 99 is above every limit, so an entry the function leaves unwritten fails the check below.
    std::vector<unsigned char> lengths(c.counts.size(), 99);
    KVOLAP::limited_code_lengths(c.counts.data(), c.counts.size(), c.limit, lengths.data());
    double kraft = 0;
    unsigned coded = 0;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_LE(lengths[s], c.limit);
      if (c.counts[s] != 0) {
        EXPECT_GT(lengths[s], 0) << "symbol " << s;
      }
      if (lengths[s] != 0) {
        // A complete code has its 2^-length terms sum to exactly 1. These are powers of two no
        // smaller than 2^-15, so the double sum is exact and can be compared with ==.
        kraft += std::ldexp(1.0, -lengths[s]);
        ++coded;
      }
    }
    EXPECT_EQ(kraft, 1.0) << c.counts.size() << " symbols, limit " << c.limit;
    // Even with no symbol or one symbol in use, two must get a code; with two lengths of 1 the sum
    // is 1/2 + 1/2.
    EXPECT_GE(coded, 2u);
  }
}

}  // namespace
