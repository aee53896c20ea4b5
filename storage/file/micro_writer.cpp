#include "storage/file/micro_writer.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "storage/file/storage_codec.h"
#include "storage/file/storage_error.h"
#include "storage/file/storage_headers.h"
#include "storage/file/storage_types.h"
#include "storage/file/storage_values.h"
#include "support/pvarn/raw_basic_stream.h"
#include "support/pvarn/raw_zstream.h"
#include "support/pvarn/streamwrap.h"
#include "support/pvarn/zstreambuf.h"

namespace KVOLAP {
namespace {

// Records of a braid packed per piece, so that the piece's words stay in the
// cache while each dimension adds its codes.
constexpr unsigned kChunk = 1u << 16;

std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The bits in which some value differs from the first.
std::uint64_t varying_bits(const double* values, unsigned n) {
  if (n == 0) return 0;
  const std::uint64_t first = bits_of(values[0]);
  std::uint64_t varying = 0;
  for (unsigned r = 1; r < n; ++r) varying |= bits_of(values[r]) ^ first;
  return varying;
}

// The varying byte planes of one fact, split from its values in one pass
// when the first of them is wanted: a fact's doubles are read once instead
// of once per plane. Each plane is its own block, handed over once and freed
// when its column has been deflated. Thread-safe: planes may be taken by
// several compressing threads.
class fact_planes {
 public:
  fact_planes(const double* values, unsigned records, std::vector<unsigned> shifts)
      : values_(values), records_(records), shifts_(std::move(shifts)), planes_(shifts_.size()) {}

  // Plane i of the varying ones, in order.
  work_array<unsigned char> take(std::size_t i) {
    std::call_once(split_, [this] { split(); });
    return std::move(planes_[i]);
  }

 private:
  void split() {
    std::vector<work_array<unsigned char>> planes;
    for (std::size_t i = 0; i < shifts_.size(); ++i) planes.emplace_back(records_);
    // In pieces that stay in the cache while every plane takes its bytes.
    constexpr unsigned kPiece = 1u << 12;
    for (unsigned start = 0; start < records_; start += kPiece) {
      const unsigned n = std::min(kPiece, records_ - start);
      const double* v = values_ + start;
      for (std::size_t i = 0; i < shifts_.size(); ++i) {
        unsigned char* out = planes[i].get() + start;
        const unsigned shift = shifts_[i];
        for (unsigned r = 0; r < n; ++r)
          out[r] = static_cast<unsigned char>(bits_of(v[r]) >> shift);
      }
    }
    planes_ = std::move(planes);
  }

  const double* values_;
  unsigned records_;
  std::vector<unsigned> shifts_;
  std::once_flag split_;
  std::vector<work_array<unsigned char>> planes_;
};

bool clean(const pvarn::raw_ios& out) {
  return out.state() == pvarn::raw_ios::goodbit;
}

// The processors this process may run on (its affinity), at least 1, at most 8.
std::size_t usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return static_cast<std::size_t>(std::clamp(n, 1, 8));
}

// The cube's real cardinalities. Refuses a cube whose file could not be read
// back: no dimension, a dimension without values or with more values than records, a
// FixedString wider than a reader takes, names equal in their stored part.
std::vector<int> checked_cardinalities(HyperCube& cube) {
  if (cube.real_dim_count == 0 || cube.real_dim_count > 127)
    throw bad_header("Bad storage header: the number of dimensions is out of range");
  std::vector<int> result(cube.cardinalities.begin(),
                          cube.cardinalities.begin() + cube.real_dim_count);
  std::vector<std::string> names;
  for (unsigned d = 0; d < result.size(); ++d) {
    const ovt::SFieldRep& field = static_cast<int>(d) < cube.record_type->field_count()
                                      ? cube.record_type->field(static_cast<int>(d))
                                      : ovt::null_field();
    if (result[d] < 1 || static_cast<unsigned>(result[d]) > cube.rows())
      throw_bad_header("The number of unique values in dimension %s is out of range", field.name);
    if (field.type.desc()->scalar_id() == ovt::id_char &&
        static_cast<unsigned>(field.type.count()) > kMaxFixedStringWidth)
      throw_bad_header("The FixedString dimension %s is wider than %u characters", field.name,
                       static_cast<int>(kMaxFixedStringWidth));
    std::string name(field.name, strnlen(field.name, StorageDimensionHeader::kNameSize - 1));
    if (!name.empty()) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  const auto same = std::adjacent_find(names.begin(), names.end());
  if (same != names.end())
    throw_bad_header("Two dimensions are stored under the same name %s", same->c_str());
  return result;
}

// A header of `minimum` bytes grown by the comment, with the comment at its tail.
RawHeader<StorageDimensionHeader> commented_header(const std::string& comment) {
  const std::size_t n = comment.size();
  RawHeader<StorageDimensionHeader> h(
      static_cast<std::uint32_t>(StorageDimensionHeader::kSize + (n > 3 ? n - 3 : 0)));
  h.set_text(StorageDimensionHeader::comment, comment, n);
  return h;
}

}  // namespace

MicroWriter::MicroWriter(HyperCube& cube, std::uint32_t mode)
    : cube_(cube), mode_(mode), barber_(checked_cardinalities(cube)) {}

MicroWriter::~MicroWriter() = default;

std::string MicroWriter::comment(int) {
  return std::string();
}

pvarn::raw_ostream& MicroWriter::save(pvarn::raw_ostream& out, MicroAttrWriter* attrs) {
  write_preamble(out, attrs);
  if (clean(out)) write_headers(out);
  if (clean(out)) write_dimension_values(out);
  if (clean(out)) write_columns(out);
  return check_output(out);
}

void MicroWriter::write_preamble(pvarn::raw_ostream& out, MicroAttrWriter* attrs) {
  out.write("YM\r\n", 4);
  RawHeader<StorageMetaHeader> meta;
  meta.set_u16(StorageMetaHeader::version, 0x0200);
  RawHeader<StorageModeHeader> mode;
  const unsigned fields[] = {mode_ >> 28, mode_ >> 24 & 15, mode_ >> 20 & 15, mode_ >> 16 & 15};
  if (fields[0] >= 2) throw_bad_header("Unknown compression algorithm: %hx", fields[0]);
  if (fields[1] != 0) throw_bad_header("Unknown hash algorithm: %hx", fields[1]);
  if (fields[2] != 0) throw_bad_header("Unknown crypto algorithm: %hx", fields[2]);
  if (fields[3] != 0) throw_bad_header("Unknown public key signature algorithm: %hx", fields[3]);
  for (int i = 0; i < 4; ++i)
    mode.set_u8(StorageModeHeader::compression + i, static_cast<std::uint8_t>(fields[i]));

  std::ostringstream block;
  if (attrs) {
    std::unique_ptr<pvarn::raw_ostream> stream;
    if (fields[0] == 1) {
      auto* holder = new zlib::basic_streamwrap(
          new zlib::ostdstream_zstreambuf<std::ostream>(block, true), "w");
      stream = std::make_unique<pvarn::raw_basic_zstream<pvarn::raw_ostream>>(holder, true);
    } else {
      stream = std::make_unique<pvarn::raw_basic_ostream<char>>(&block, false);
    }
    stream->exceptions(pvarn::raw_ios::badbit | pvarn::raw_ios::eofbit | pvarn::raw_ios::failbit);
    attrs->write(*stream);
    std::uint32_t uncompressed = 0xFFFFFFFF;
    if ((stream->state() & (pvarn::raw_ios::badbit | pvarn::raw_ios::failbit)) == 0) {
      const long position = stream->seek(0, 1);
      if (position < 0 || static_cast<unsigned long>(position) > 0xFFFFFFFFu)
        stream->clear(stream->state() | pvarn::raw_ios::failbit);
      uncompressed = static_cast<std::uint32_t>(position);
    }
    stream->close();
    stream.reset();
    mode.set_u32(StorageModeHeader::uncompressed, uncompressed);
    if (uncompressed != 0) {
      if (block.tellp() > 0xFFFFFFFF)
        throw storage_error(kWriteError, "The metadata block of the cube is larger than 4 GB");
      meta.set_u32(StorageMetaHeader::attrsize, static_cast<std::uint32_t>(block.tellp()));
    }
  }
  meta.write(out);
  check_output(out);
  if (meta.u32(StorageMetaHeader::attrsize) != 0) {
    mode.write(out);
    check_output(out);
    const std::string bytes = block.str();
    out.write(bytes.data(), bytes.size());
    check_output(out);
  }
}

void MicroWriter::write_headers(pvarn::raw_ostream& out) {
  out.write("MY\r\n", 4);
  RawHeader<StorageCubeHeader> head;
  head.set_u16(StorageCubeHeader::ver, 1000);
  head.set_u32(StorageCubeHeader::recs, cube_.rows());
  head.set_u8(StorageCubeHeader::dims, static_cast<std::uint8_t>(cube_.real_dim_count));
  head.set_u8(StorageCubeHeader::facts, static_cast<std::uint8_t>(cube_.fact_count()));
  head.set_u8(StorageCubeHeader::braids, static_cast<std::uint8_t>(barber_.word_count()));
  head.write(out);
  check_output(out);

  for (int d : barber_.order()) {
    RawHeader<StorageDimensionHeader> h = commented_header(comment(d + 1));
    const ovt::SFieldRep& field =
        d < cube_.record_type->field_count() ? cube_.record_type->field(d) : ovt::null_field();
    const int code = storage_type_of(field.type.desc()->scalar_id(), field.type.count());
    h.set_u8(StorageDimensionHeader::type, static_cast<std::uint8_t>(code));
    // Only a FixedString carries an array dimension: any other type's count of
    // 1 is one value, and a reader refuses a non-zero dimension for it.
    if (code == kStorageFixedString)
      h.set_u32(StorageDimensionHeader::arraydim, static_cast<std::uint32_t>(field.type.count()));
    h.set_text(StorageDimensionHeader::name, field.name, StorageDimensionHeader::kNameSize - 1);
    h.set_u32(StorageDimensionHeader::values, static_cast<std::uint32_t>(cube_.cardinalities[d]));
    h.set_u32(StorageDimensionHeader::position, static_cast<std::uint32_t>(d));
    h.write(out);
    check_output(out);
  }
  for (unsigned f = 0; f < cube_.fact_count(); ++f) {
    RawHeader<StorageDimensionHeader> h = commented_header(comment(-1 - static_cast<int>(f)));
    h.set_u8(StorageDimensionHeader::type, kStorageDouble);
    h.set_text(StorageDimensionHeader::name, cube_.fact_names[f],
               StorageDimensionHeader::kNameSize - 1);
    h.write(out);
    check_output(out);
  }
}

void MicroWriter::write_dimension_values(pvarn::raw_ostream& out) {
  for (int d : barber_.order()) {
    const ovt::SFieldRep& field = cube_.record_type->field(d);
    const int code = storage_type_of(field.type.desc()->scalar_id(), field.type.count());
    const std::vector<unsigned char> values = serialize_values(
        cube_, static_cast<unsigned>(d), code, static_cast<std::uint32_t>(field.type.count()),
        static_cast<std::uint32_t>(cube_.cardinalities[d]));
    if (values.size() > 0xFFFFFFFFu)
      throw storage_error(kWriteError, "The values of a dimension take more than 4 GB");
    const std::vector<unsigned char> compressed = compress_values(values.data(), values.size());
    RawHeader<StorageDimensionValuesHeader> h;
    h.set_u32(StorageDimensionValuesHeader::compressed,
              static_cast<std::uint32_t>(compressed.size()));
    h.set_u32(StorageDimensionValuesHeader::uncompressed,
              static_cast<std::uint32_t>(values.size()));
    h.write(out);
    check_output(out);
    out.write(compressed.data(), compressed.size());
  }
}

std::vector<MicroWriter::column> MicroWriter::columns() const {
  std::vector<column> result;
  const unsigned records = cube_.rows();
  const std::vector<int>& order = barber_.order();
  int first = 0;
  for (int b = 0; b < barber_.word_count(); ++b) {
    const int k = barber_.word_size(b);
    std::vector<const int*> codes;
    std::vector<std::uint32_t> weights;
    for (int j = first; j < first + k; ++j) {
      codes.push_back(cube_.codes(static_cast<unsigned>(order[j])));
      weights.push_back(barber_.divisors(order[j]).first);
    }
    first += k;
    result.push_back({[records, codes, weights] {
                        // Mixed-radix packing in 32-bit arithmetic: the braid's product fits.
                        work_array<std::uint32_t> words(records);
                        for (unsigned start = 0; start < records; start += kChunk) {
                          const unsigned n = std::min(kChunk, records - start);
                          std::uint32_t* w = words.get() + start;
                          for (unsigned r = 0; r < n; ++r)
                            w[r] = static_cast<std::uint32_t>(codes[0][start + r]);
                          for (std::size_t j = 1; j < codes.size(); ++j) {
                            const int* c = codes[j] + start;
                            const std::uint32_t weight = weights[j];
                            for (unsigned r = 0; r < n; ++r)
                              w[r] += static_cast<std::uint32_t>(c[r]) * weight;
                          }
                        }
                        return std::move(words).recast<unsigned char>(std::size_t{records} * 4);
                      },
                      static_cast<std::uint32_t>(k), -1});
  }
  for (unsigned f = 0; f < cube_.fact_count(); ++f) {
    const double* values = cube_.facts(f);
    const std::uint64_t varying = varying_bits(values, records);
    std::vector<unsigned> shifts;
    for (unsigned k = 0; k < 8; ++k)
      if ((varying >> 8 * k & 0xFF) != 0) shifts.push_back(8 * k);
    const auto planes =
        shifts.empty() ? nullptr : std::make_shared<fact_planes>(values, records, shifts);
    for (unsigned k = 0, i = 0; k < 8; ++k) {
      const unsigned shift = 8 * k;
      if ((varying >> shift & 0xFF) == 0) {
        // Whole numbers leave most of their low bytes zero: a plane of one
        // byte value throughout is deflated once and shared.
        const int constant = records ? static_cast<int>(bits_of(values[0]) >> shift & 0xFF) : 0;
        result.push_back({[records, constant] {
                            work_array<unsigned char> content(records);
                            std::memset(content.get(), constant, records);
                            return content;
                          },
                          0, constant});
        continue;
      }
      result.push_back({[planes, i] { return planes->take(i); }, 0, -1});
      ++i;
    }
  }
  return result;
}

void MicroWriter::write_columns(pvarn::raw_ostream& out) {
  const std::vector<column> all = columns();
  // One deflate job per column, but one for all constant planes of a byte
  // value. Jobs are numbered in the order the columns first need them.
  std::vector<std::size_t> job_of(all.size());
  std::vector<std::size_t> job_column;
  std::vector<std::size_t> last_use;
  std::array<std::size_t, 256> constant_job;
  constant_job.fill(SIZE_MAX);
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::size_t* shared =
        all[i].constant >= 0 ? &constant_job[static_cast<std::size_t>(all[i].constant)] : nullptr;
    if (!shared || *shared == SIZE_MAX) {
      job_column.push_back(i);
      last_use.push_back(i);
      if (shared) *shared = job_column.size() - 1;
    }
    job_of[i] = shared ? *shared : job_column.size() - 1;
    last_use[job_of[i]] = i;
  }
  // Jobs run on worker threads, as many at a time as usable_cores() (the
  // processors the process may run on, at most 8), or one after the other
  // on this thread on one processor; the columns are written in their order,
  // so the bytes are those of one thread. A failure or an early end waits for
  // the jobs under way (their futures' ends).
  const std::size_t workers = usable_cores();
  std::vector<std::unique_ptr<compressed_column>> done(job_column.size());
  std::deque<std::future<std::unique_ptr<compressed_column>>> running;
  std::size_t next = 0;
  const auto job = [&all, &job_column](std::size_t j) {
    const column& c = all[job_column[j]];
    std::unique_ptr<compressed_column> result;
    {
      const work_array<unsigned char> content = c.content();
      result = std::make_unique<compressed_column>(compress_column(content.get(), content.size()));
    }
    return result;
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::size_t j = job_of[i];
    if (workers == 1) {
      if (!done[j]) done[j] = job(j);
    } else {
      for (; next < job_column.size() && running.size() < workers; ++next)
        running.push_back(std::async(std::launch::async, job, next));
      // Every earlier job has been taken, so a job not yet taken is the first running.
      if (!done[j]) {
        done[j] = running.front().get();
        running.pop_front();
      }
    }
    write_column(out, *done[j], all[i].word);
    if (last_use[j] == i) done[j].reset();
    if (!clean(out)) return;
  }
}

void MicroWriter::write_column(pvarn::raw_ostream& out, const compressed_column& c,
                               std::uint32_t word) {
  if (c.size > 0xFFFFFFFFu)
    throw storage_error(kWriteError, "A compressed column of the cube takes more than 4 GB");
  unsigned char prefix[8];
  store_u32(prefix, static_cast<std::uint32_t>(c.size));
  store_u32(prefix + 4, word);
  out.write(prefix, 8);
  check_output(out);
  out.write(c.bytes.get(), c.size);
}

}  // namespace KVOLAP
