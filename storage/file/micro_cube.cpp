/*
 * Rebuilds per-record dimension codes and fact values from a storage that has already been read. A
 * braid word packs the codes of one or more dimensions in mixed radix, so a code comes back by one
 * remainder and one division. A fact comes back by inflating its eight byte planes into a scratch
 * buffer and weaving them into doubles. Cardinalities are copied before any word is unpacked,
 * because the Barber that supplies the divisors is built from them.
 */
#include "storage/file/micro_cube.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/grouping/barber.h"
#include "storage/file/storage_codec.h"
#include "storage/file/storage_error.h"
#include "support/pvarn/format.h"

namespace KVOLAP {
namespace {

static_assert(std::endian::native == std::endian::little, "planes hold little-endian doubles");

__extension__ typedef unsigned __int128 uint128;

// Division and remainder of 32-bit numbers by a fixed divisor through one
// multiplication each (a precomputed 64-bit reciprocal); a divisor of 1 is
// handled apart.
struct divisor_t {
  // m is 2^64 / d rounded up, so the high half of m * n is n / d. For d = 3 it is
  // 0x5555555555555556, and n = 7 gives 2. A divisor of 1 would need 2^64 itself, which does not
  // fit, so m stays 0 there.
  explicit divisor_t(std::uint32_t d) : d(d), m(d > 1 ? ~std::uint64_t{0} / d + 1 : 0) {}
  std::uint32_t div(std::uint32_t n) const {
    return d == 1 ? n : static_cast<std::uint32_t>((static_cast<uint128>(m) * n) >> 64);
  }
  std::uint32_t mod(std::uint32_t n) const {
    // m * n has to wrap at 64 bits here: the low half is the fraction of n / d, and multiplying it
    // by d brings the remainder into the high half. With d = 3 and n = 7 the fraction is about a
    // third, which gives 1.
    return d == 1 ? 0 : static_cast<std::uint32_t>((static_cast<uint128>(m * n) * d) >> 64);
  }
  std::uint32_t d;
  std::uint64_t m;
};

// Byte k of record r's double is byte r of plane k (planes of n bytes side
// by side): an 8 x n byte transpose, sixteen records at a time by byte,
// word and double-word interleaves where SSE2 is there.
void weave(const unsigned char* planes, unsigned n, double* out) {
  unsigned r = 0;
#if defined(__SSE2__)
  const unsigned char* p[8];
  for (unsigned k = 0; k < 8; ++k) p[k] = planes + std::size_t{k} * n;
  const auto load = [&p](unsigned k, unsigned at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[k] + at));
  };
  for (; r + 16 <= n; r += 16) {
    // Bytes of planes (0,1), (2,3), (4,5), (6,7) paired per record.
    const __m128i a01 = _mm_unpacklo_epi8(load(0, r), load(1, r));
    const __m128i b01 = _mm_unpackhi_epi8(load(0, r), load(1, r));
    const __m128i a23 = _mm_unpacklo_epi8(load(2, r), load(3, r));
    const __m128i b23 = _mm_unpackhi_epi8(load(2, r), load(3, r));
    const __m128i a45 = _mm_unpacklo_epi8(load(4, r), load(5, r));
    const __m128i b45 = _mm_unpackhi_epi8(load(4, r), load(5, r));
    const __m128i a67 = _mm_unpacklo_epi8(load(6, r), load(7, r));
    const __m128i b67 = _mm_unpackhi_epi8(load(6, r), load(7, r));
    // Bytes 0-3 and 4-7 of each record, four records per register.
    const __m128i lo[4] = {_mm_unpacklo_epi16(a01, a23), _mm_unpackhi_epi16(a01, a23),
                           _mm_unpacklo_epi16(b01, b23), _mm_unpackhi_epi16(b01, b23)};
    const __m128i hi[4] = {_mm_unpacklo_epi16(a45, a67), _mm_unpackhi_epi16(a45, a67),
                           _mm_unpacklo_epi16(b45, b67), _mm_unpackhi_epi16(b45, b67)};
    auto* to = reinterpret_cast<__m128i*>(out + r);
    // Entry q of lo and hi holds records 4q to 4q + 3 of this round, so each pass stores four
    // finished doubles.
    for (unsigned q = 0; q < 4; ++q) {
      _mm_storeu_si128(to + 2 * q, _mm_unpacklo_epi32(lo[q], hi[q]));
      _mm_storeu_si128(to + 2 * q + 1, _mm_unpackhi_epi32(lo[q], hi[q]));
    }
  }
#endif
  for (; r < n; ++r) {
    std::uint64_t v = 0;
    for (unsigned k = 0; k < 8; ++k) v |= std::uint64_t{planes[std::size_t{k} * n + r]} << (8 * k);
    std::memcpy(&out[r], &v, sizeof v);
  }
}

}  // namespace

MicroCube::MicroCube(MicroStorage& storage)
    : HyperCube(storage.info().records(), storage.info().dims(), storage.info().facts()) {
  record_type = storage.info().cube->record_type;
  decode_braids(storage);
  load_facts(storage);
}

void MicroCube::decode_braids(MicroStorage& storage) {
  const MicroStorageInfo& info = storage.info();
  HyperCube& shape = *info.cube;
  dim_data_cache.resize(info.dims());
  for (unsigned d = 0; d < info.dims(); ++d) {
    dim_data_cache[d] = shape.dim_data(d)->clone(this);
    cardinalities[d] = shape.cardinalities[d];
  }
  std::unique_ptr<Barber> barber;
  try {
    barber = std::make_unique<Barber>(cardinalities, info.position, storage.braid_sizes());
  } catch (const storage_error& e) {
    throw bad_header(e.what());
  }
  const unsigned n = rows();
  for (unsigned d = 0; d < info.dims(); ++d) {
    const std::uint32_t* w =
        storage.braid(static_cast<unsigned>(barber->word_of(static_cast<int>(d))));
    const auto [lower, upper] = barber->divisors(static_cast<int>(d));
    const divisor_t by_upper(upper), by_lower(lower);
    int* c = codes(d);
    // The remainder strips the dimensions packed above this one, the division those below. With
    // lower 4 and upper 12, a word of 23 gives 23 mod 12 = 11, then 11 / 4 = 2.
    for (unsigned r = 0; r < n; ++r) c[r] = static_cast<int>(by_lower.div(by_upper.mod(w[r])));
  }
}

void MicroCube::load_facts(MicroStorage& storage) {
  const MicroStorageInfo& info = storage.info();
  const unsigned n = rows();
  // A fact's eight planes are inflated whole, side by side, then woven.
  const work_array<unsigned char> planes(info.facts() ? std::size_t{n} * 8 : 0);
  for (unsigned f = 0; f < info.facts(); ++f) {
    fact_names[f] = info.cube->fact_names[f];
    const MicroStorage::fact_data_t& data = storage.fact(f);
    const auto short_plane = [f] {
      return storage_error(kUnexpectedEnd,
                           pvarn::strprintf("Error inflating fact #%u: unexpected end of file",
                                            static_cast<int>(f)));
    };
    for (unsigned k = 0; k < 8; ++k) {
      std::size_t produced = 0;
      // The output room is exactly n bytes, one per record, so a plane with more content ends as
      // too_long instead of running into the next plane.
      switch (inflate_column(data.planes[k].data(), data.planes[k].size(),
                             &planes[std::size_t{k} * n], n, produced)) {
        case inflated::whole:
          if (produced != n) throw short_plane();
          break;
        case inflated::too_long:
          check_inflated_size(std::uint64_t{n} + 1, n);
          break;
        case inflated::damaged:
          // read_fact_planes accepts a short read only for the last plane of a fact, so damage
          // there is reported as the end of the file and elsewhere as bad data.
          if (k == 7 && data.cut) throw short_plane();
          throw make_zlib_error(kDamagedData);
      }
    }
    weave(planes.get(), n, facts(f));
  }
}

}  // namespace KVOLAP
