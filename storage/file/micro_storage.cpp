/*
 * Reads a storage stream once, in stored order: metadata block, headers, dimension values, braids,
 * fact planes. Each stage takes its counts from an earlier one that has checked them, so the
 * stages cannot be reordered: MicroStorageHeader checks the headers, MicroStorageInfo builds the
 * shape from them, and MicroStorage reads the record data by that shape. Headers and value blocks
 * arrive in storage order, while the cube is indexed by each dimension's position field. Braids
 * are inflated here; fact planes stay compressed until MicroCube inflates them.
 */
#include "storage/file/micro_storage.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "engine/grouping/dim_data.h"
#include "storage/file/storage_error.h"
#include "storage/file/storage_types.h"
#include "storage/file/storage_values.h"
#include "storage/file/storage_codec.h"
#include "support/ovt/ovt_error.h"
#include "support/ovt/type.h"
#include "support/pvarn/raw_basic_stream.h"
#include "support/pvarn/raw_zstream.h"
#include "support/pvarn/streamwrap.h"
#include "support/pvarn/zstreambuf.h"

namespace KVOLAP {
namespace {

// Bytes are read from the stream in pieces of this size, so that a size field
// that promises more than the stream holds never fills more than it delivers.
constexpr std::size_t kStep = 1u << 20;
// Room for a promised size up to this is set aside at once, so that a
// section grows without being copied: untouched room costs no memory. Past
// it, a section grows with what arrives.
constexpr std::size_t kTrustedRoom = std::size_t{64} << 20;
constexpr unsigned kMaxDims = 127;

// Reads up to n bytes into `bytes`, which grows as they arrive; the caller
// checks the stream.
template <class Bytes>
void read_available(pvarn::raw_istream& in, std::uint64_t n, Bytes& bytes) {
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(n, kTrustedRoom)));
  while (bytes.size() < n) {
    const std::size_t done = bytes.size();
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n - done, kStep));
    bytes.resize(done + step);
    in.read(&bytes[done], step);
    if (in.last_count() != step) {
      // Drops the part of the step that did not arrive, so the size tells how much did;
      // read_fact_planes relies on this to notice a cut plane. A promise of 0xFFFFFFFF bytes with
      // 10 in the stream grows the container to 1 MiB, then shrinks it to 10.
      bytes.resize(done + in.last_count());
      break;
    }
  }
}

// Reads n bytes into memory; the end of the stream is an error.
std::vector<unsigned char> read_block(pvarn::raw_istream& in, std::uint64_t n) {
  std::vector<unsigned char> bytes;
  read_available(in, n, bytes);
  check_input(in, true);
  return bytes;
}

// The 8-byte prefix of a braid or a plane: {compressed size, word}.
std::pair<std::uint32_t, std::uint32_t> read_prefix(pvarn::raw_istream& in) {
  unsigned char prefix[8];
  check_input(in.read(prefix, 8), true);
  // The word is the number of dimensions packed in a braid; for a plane the caller ignores it.
  return {load_u32(prefix), load_u32(prefix + 4)};
}

void read_attributes(pvarn::raw_istream& in, const RawHeader<StorageMetaHeader>& meta,
                     MicroAttrReader* reader) {
  static DummyAttrReader dummy;
  if (!reader) reader = &dummy;
  const std::uint16_t version = meta.u16(StorageMetaHeader::version);
  if ((version >> 8) > 2) throw_bad_header("The metadata version '%hx' is not supported", version);
  // Before version 0x0200 the stream has no mode header, so a default one stands in without
  // consuming anything; reading one would eat into the metadata block.
  std::unique_ptr<RawHeader<StorageModeHeader>> mode =
      version >= 0x0200 ? std::make_unique<RawHeader<StorageModeHeader>>(in)
                        : std::make_unique<RawHeader<StorageModeHeader>>();
  const std::uint32_t attrsize = meta.u32(StorageMetaHeader::attrsize);
  // The whole block is taken from the stream before the reader runs, so however much the reader
  // consumes, `in` stands at the cube's magic afterwards.
  std::vector<unsigned char> block = read_block(in, attrsize);
  const std::uint8_t compression = mode->u8(StorageModeHeader::compression);
  const std::uint32_t length = compression ? mode->u32(StorageModeHeader::uncompressed) : attrsize;
  auto memory = std::make_unique<pvarn::raw_basic_istream<char>>(
      new std::istringstream(std::string(block.begin(), block.end())), true);
  block.clear();
  if (compression == 0) {
    reader->read(*memory, length);
  } else if (compression == 1) {
    auto* holder = new zlib::basic_streamwrap(new zlib::irawstream_zstreambuf(*memory, true), "r");
    // The zstreambuf made above reads from the memory stream, which therefore has to outlive it;
    // release() ends the unique_ptr's claim and hands the stream to gzip.
    pvarn::raw_basic_zstream<pvarn::raw_istream> gzip(holder, true, memory.release());
    reader->read(gzip, length);
  } else {
    throw_bad_header("Unknown compression algorithm: %hx", compression);
  }
}

// Field i of the record type sits at the dimension's position.
ovt::SType build_record_type(const MicroStorageHeader& h) {
  ovt::SLayout layout;
  layout.items.resize(h.dims());
  for (const auto& d : h.dimension_headers) {
    const int code = d.u8(StorageDimensionHeader::type);
    const std::uint32_t arraydim = d.u32(StorageDimensionHeader::arraydim);
    ovt::SLayout::Item& item = layout.items[d.u32(StorageDimensionHeader::position)];
    static_cast<ovt::SValueType&>(item) = type_of_storage(code, arraydim);
    if (code == kStorageFixedString && (arraydim == 0 || arraydim > kMaxFixedStringWidth))
      throw_bad_header(
          "The array dimension of FixedString dimension %s is out of range: %u",
          d.text(StorageDimensionHeader::name, StorageDimensionHeader::kNameSize).c_str(),
          static_cast<int>(arraydim));
    item.name = d.text(StorageDimensionHeader::name, StorageDimensionHeader::kNameSize);
  }
  try {
    return ovt::SType(std::string(), layout);
  } catch (const ovt::ovt_error& e) {
    throw bad_header(std::string("Illegal record type of the storage: ") + e.what());
  }
}

}  // namespace

// The comma operator makes the magic check run before the cube header is read from the same
// stream.
MicroStorageHeader::MicroStorageHeader(pvarn::raw_istream& in)
    : cube_header((check_magic(in, "MY\r\n", kNoMicroCube), in)) {
  if (dims() == 0 || dims() > kMaxDims)
    throw bad_header("Bad storage header: the number of dimensions is out of range");
  if (records() == 0) throw bad_header("Storage header specifies zero number of records");
  dimension_headers.reserve(dims());
  for (unsigned i = 0; i < dims(); ++i) {
    dimension_headers.emplace_back(in);
    const auto& h = dimension_headers.back();
    const std::uint32_t values = h.u32(StorageDimensionHeader::values);
    // Codes are ints: a dimension has at most INT_MAX values.
    if (values == 0 || values > records() || values > INT_MAX)
      throw_bad_header(
          "The number of unique values in dimension %s is out of range",
          h.text(StorageDimensionHeader::name, StorageDimensionHeader::kNameSize).c_str());
    largest_values = std::max(largest_values, values);
  }
  fact_headers.reserve(facts());
  for (unsigned f = 0; f < facts(); ++f) {
    fact_headers.emplace_back(in);
    const auto& h = fact_headers.back();
    if (h.u8(StorageDimensionHeader::type) != kStorageDouble)
      throw_bad_header("Illegal fact datatype: %u", h.u8(StorageDimensionHeader::type));
    if (h.u32(StorageDimensionHeader::values) != 0)
      throw bad_header("The 'unique values' field of a fact header must be 0");
  }
  // dims() positions, each below dims() and none repeated, form a permutation, on which the
  // indexing in build_record_type and MicroStorageInfo depends. With three dimensions, 0, 2, 2 and
  // 0, 3, 1 are both refused.
  std::vector<bool> seen(dims());
  for (const auto& h : dimension_headers) {
    const std::uint32_t p = h.u32(StorageDimensionHeader::position);
    if (p >= dims() || seen[p])
      throw_bad_header("Bad storage header: dimension position %u is out of range or repeated",
                       static_cast<int>(p));
    seen[p] = true;
  }
  if (braids() == 0 || braids() > dims())
    throw bad_header("Bad storage header: the number of braids is out of range");
}

MicroStorageInfo::MicroStorageInfo(pvarn::raw_istream& in) : MicroStorageHeader(in) {
  // The shape only: one record, whatever the storage holds.
  cube = new HyperCube(1, dims(), facts());
  cube->record_type = build_record_type(*this);
  cube->dim_data_cache.resize(dims());
  position.resize(dims());
  for (unsigned i = 0; i < dims(); ++i) {
    const auto& h = dimension_headers[i];
    RawHeader<StorageDimensionValuesHeader> vh(in);
    const std::vector<unsigned char> compressed =
        read_block(in, vh.u32(StorageDimensionValuesHeader::compressed));
    const std::vector<unsigned char> block =
        inflate_values(compressed, vh.u32(StorageDimensionValuesHeader::uncompressed));
    const std::uint32_t values = h.u32(StorageDimensionHeader::values);
    const unsigned p = h.u32(StorageDimensionHeader::position);
    DataArray array = make_values_array(block, h.u8(StorageDimensionHeader::type),
                                        h.u32(StorageDimensionHeader::arraydim), values);
    // i counts in storage order, p is the dimension's number in the cube. With positions 2, 0, 1
    // the first block read becomes table 2, and position[0] = 2 keeps the link for the Barber in
    // MicroCube.
    cube->dim_data_cache[p] = new ArrayDimData(cube.get(), p, std::move(array));
    cube->cardinalities[p] = static_cast<int>(values);
    position[i] = static_cast<int>(p);
  }
  for (unsigned f = 0; f < facts(); ++f)
    cube->fact_names[f] =
        fact_headers[f].text(StorageDimensionHeader::name, StorageDimensionHeader::kNameSize);
}

std::unique_ptr<MicroStorageInfo> open_storage(pvarn::raw_istream& in, MicroAttrReader* reader) {
  check_magic(in, "YM\r\n", kNotAStorage);
  RawHeader<StorageMetaHeader> meta(in);
  // With a size of 0 neither a mode header nor a block follows, and the reader is not called at
  // all.
  if (meta.u32(StorageMetaHeader::attrsize) != 0) read_attributes(in, meta, reader);
  return std::make_unique<MicroStorageInfo>(in);
}

MicroStorage::MicroStorage(pvarn::raw_istream& in, MicroAttrReader* reader)
    : info_(open_storage(in, reader)) {
  read_braids(in);
  read_fact_planes(in);
}

MicroStorage::~MicroStorage() = default;

void MicroStorage::read_braids(pvarn::raw_istream& in) {
  // Widened before multiplying: a 32-bit product would wrap from 2^30 records on.
  const std::uint64_t expected = std::uint64_t{info_->records()} * 4;
  unsigned total = 0;
  for (unsigned b = 0; b < info_->braids(); ++b) {
    const auto [size, count] = read_prefix(in);
    // total never exceeds dims(), so the subtraction cannot wrap. With 5 dimensions and a first
    // braid of 3, a second braid of 3 is refused because only 2 are left.
    if (count == 0 || count > info_->dims() - total)
      throw bad_header(
          "Bad storage header: the braid dimension counts do not add up to the number of "
          "dimensions");
    total += count;
    braid_sizes_.push_back(static_cast<int>(count));

    work_vector<unsigned char> compressed;
    read_available(in, size, compressed);
    check_input(in, true);
    // A record count that the data cannot fill gets no buffer of its size.
    const auto capacity =
        static_cast<std::size_t>(std::min(expected, most_inflated(compressed.size())));
    work_array<unsigned char> words(capacity);
    std::size_t produced = 0;
    switch (inflate_column(compressed.data(), compressed.size(), words.get(), capacity, produced)) {
      case inflated::whole:
        // If the room was cut down to what the data can fill, produced falls short of expected and
        // shows here.
        check_inflated_size(produced, expected);
        break;
      case inflated::too_long:
        // The real length is unknown once the room is full, so expected + 1 stands for any excess.
        check_inflated_size(expected + 1, expected);
        break;
      case inflated::damaged:
        throw make_zlib_error(kDamagedData);
    }
    braids_.push_back(std::move(words).recast<std::uint32_t>(info_->records()));
  }
  // A sum above dims() was refused in the loop, so this catches one that falls short, such as
  // braids of 3 and 1 for 5 dimensions.
  if (total != info_->dims())
    throw bad_header(
        "Bad storage header: the braid dimension counts do not add up to the number of dimensions");
}

void MicroStorage::read_fact_planes(pvarn::raw_istream& in) {
  for (unsigned f = 0; f < info_->facts(); ++f) {
    // Held by pointer, so that a growing facts_ does not move the eight plane buffers.
    facts_.push_back(std::make_unique<fact_data_t>());
    fact_data_t& data = *facts_.back();
    for (int k = 0; k < 8; ++k) {
      const std::uint32_t size = read_prefix(in).first;
      read_available(in, size, data.planes[k]);
      // A short last plane shows when it is inflated.
      check_input(in, k < 7);
      // For the first seven planes a short read has raised already, so cut ends up describing the
      // last one. MicroCube uses it to tell a file that ended early from damaged data. If another
      // fact should follow, its first prefix read meets the end of the stream and raises.
      data.cut = data.planes[k].size() < size;
    }
  }
}

}  // namespace KVOLAP
