// The stored form of a slice filter ("OldFilterData"): a count, then per
// filtered dimension its name, bit count, byte count and the bits (least
// significant first, 1 = excluded), in the value encoding of the component
// writer. The bytes come from forms and metadata streams, so every count
// is checked against what is left before anything is read or allocated.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "components/cube/cube_dim.h"
#include "components/cube/zerva_cube.h"
#include "components/views/dims_filter.h"
#include "components/views/zerva_slice.h"
#include "platform/classes/filer_const.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"

namespace {

// The tag byte in front of each stored value. The numbers are part of the stored format, so
// changing one makes existing payloads unreadable.
enum : uint8_t { kInt8 = 2, kInt16 = 3, kInt32 = 4, kString = 6, kLongString = 12 };

// Takes the narrowest signed form that holds the value, low byte first: -1 becomes 2, 255, while
// 200 exceeds 127 and becomes 3, 200, 0. The value must fit 32 bits, as the last branch keeps just
// the low four bytes.
void put_integer(std::vector<uint8_t>& out, int64_t value) {
  if (value >= -128 && value <= 127) {
    out.push_back(kInt8);
    out.push_back(static_cast<uint8_t>(value));
  } else if (value >= -32768 && value <= 32767) {
    out.push_back(kInt16);
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> (8 * i)));
  } else {
    out.push_back(kInt32);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  }
}

// Up to 255 bytes the length takes one byte, beyond that four: a length of 300 is written as 44,
// 1, 0, 0.
void put_string(std::vector<uint8_t>& out, const std::string& text) {
  if (text.size() <= 255) {
    out.push_back(kString);
    out.push_back(static_cast<uint8_t>(text.size()));
  } else {
    out.push_back(kLongString);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(text.size()) >> (8 * i)));
  }
  out.insert(out.end(), text.begin(), text.end());
}

// Reads the payload; EReadError for anything it cannot decode.
class PayloadReader {
 public:
  PayloadReader(const uint8_t* data, int64_t size) : data_(data), size_(size) {}

  // The casts to signed types restore the sign, so 2, 255 reads as -1. Callers therefore have to
  // deal with negative counts.
  int64_t integer() {
    const uint8_t type = byte();
    switch (type) {
      case kInt8: return static_cast<int8_t>(byte());
      case kInt16: return static_cast<int16_t>(little(2));
      case kInt32: return static_cast<int32_t>(little(4));
      default: fail();
    }
  }
  std::string string() {
    const uint8_t type = byte();
    int64_t length = 0;
    if (type == kString)
      length = byte();
    else if (type == kLongString)
      length = static_cast<int32_t>(little(4));
    else
      fail();
    // A negative or oversized length fails here, before the string is allocated.
    const uint8_t* p = bytes(length);
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
  }
  // Every read passes through this check, which keeps pos_ between 0 and size_. Comparing with the
  // remainder avoids the overflow that pos_ + count could give. The pointer returned leads into
  // the payload itself; nothing is copied.
  const uint8_t* bytes(int64_t count) {
    if (count < 0 || count > size_ - pos_) fail();
    const uint8_t* p = data_ + pos_;
    pos_ += count;
    return p;
  }

 private:
  uint8_t byte() { return *bytes(1); }
  uint32_t little(int n) {
    const uint8_t* p = bytes(n);
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
  }
  // Being noreturn lets integer and string end in a failing branch without returning a value.
  [[noreturn]] static void fail() { throw EReadError(SReadError); }

  const uint8_t* data_;
  int64_t size_;
  int64_t pos_ = 0;
};

// One filtered dimension as read. The bits point into the decoded payload, which must outlive the
// record, and the two counts have not been compared with each other yet.
struct StoredRecord {
  std::string name;
  int64_t bit_count;
  int64_t byte_count;
  const uint8_t* bits;
};

// Decodes a whole payload; EReadError for a malformed one.
std::vector<StoredRecord> decode(const uint8_t* data, int64_t size) {
  PayloadReader reader(data, size);
  const int64_t count = reader.integer();
  if (count < 0) throw EReadError(SReadError);
  // Grows record by record instead of reserving count places: a count larger than the payload can
  // hold ends in EReadError at the first record that is not there.
  std::vector<StoredRecord> records;
  for (int64_t i = 0; i < count; ++i) {
    StoredRecord r;
    r.name = reader.string();
    r.bit_count = reader.integer();
    r.byte_count = reader.integer();
    r.bits = reader.bytes(r.byte_count);
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace

// Decodes for the exception alone and drops the records. Whether names and bit counts fit a cube
// is decided later, in apply_stored_data.
void TDimsFilterImpl::check_stored_data(const void* data, int64_t size) {
  decode(static_cast<const uint8_t*>(data), size);
}

void TDimsFilterImpl::set_stored_data(TStream* source) {
  auto copy = std::make_unique<TMemoryStream>();
  copy->CopyFrom(source, 0);
  // The copy is made first, so a failing read keeps the previous data. From here on the old data
  // is gone, and an empty or malformed source leaves none.
  stored_.reset();
  if (copy->Size() == 0) return;
  decode(static_cast<const uint8_t*>(copy->Memory()), copy->Size());
  stored_ = std::move(copy);
}

void TDimsFilterImpl::write_stored_data(TStream* target) {
  // Data that has not been applied yet is written back byte for byte, so saving before the cube is
  // ready loses nothing.
  if (stored_) {
    target->Write(stored_->Memory(), static_cast<int32_t>(stored_->Size()));
    return;
  }
  std::vector<TCubeDim*> dims;
  if (TZervaCube* cube = slice_->get_cube()) {
    TCubeDims* all = cube->get_dims();
    TDimsFilter* filter = slice_->GetDimensionsFilter();
    for (int i = 0; i < all->Count(); ++i) {
      TCubeDim* dim = all->Items(i);
      // The filter is asked only while the slice is active; otherwise a dimension counts if it has
      // data here.
      if ((slice_->get_active() && filter->HasFilter(dim)) || has_data(dim)) dims.push_back(dim);
    }
  }
  std::vector<uint8_t> out;
  put_integer(out, static_cast<int64_t>(dims.size()));
  for (TCubeDim* dim : dims) {
    const pvarn::bitarray& bits = data(dim)->bits();
    // Rounds up to whole bytes: 10 bits need 2, and bit 9 becomes value 2 in the second byte.
    const size_t byte_count = (bits.size() + 7) / 8;
    put_string(out, dim->FieldName());
    put_integer(out, static_cast<int64_t>(bits.size()));
    put_integer(out, static_cast<int64_t>(byte_count));
    std::vector<uint8_t> block(byte_count, 0);
    for (size_t i = 0; i < bits.size(); ++i)
      if (bits.test(i)) block[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    out.insert(out.end(), block.begin(), block.end());
  }
  target->Write(out.data(), static_cast<int32_t>(out.size()));
}

void TDimsFilterImpl::apply_stored_data() {
  // Taking the stream out first means a payload is applied once, and keeps its memory alive while
  // the records point into it.
  std::unique_ptr<TMemoryStream> stream = std::move(stored_);
  discard();
  if (!stream) return;
  TZervaCube* cube = slice_->get_cube();
  if (!cube) return;
  const std::vector<StoredRecord> records =
      decode(static_cast<const uint8_t*>(stream->Memory()), stream->Size());
  for (const StoredRecord& r : records) {
    TCubeDim* dim = cube->get_dims()->Find(r.name);
    // A dimension the cube does not have is skipped; the other records still apply.
    if (!dim) continue;
    // A record that no longer fits the cube, or whose block is too short for
    // its bits, drops the whole stored filter.
    if (r.bit_count != dim->get_values_count() || r.byte_count < (r.bit_count + 7) / 8) {
      discard();
      return;
    }
    pvarn::bitarray bits(static_cast<size_t>(r.bit_count));
    for (int64_t i = 0; i < r.bit_count; ++i)
      if (r.bits[i / 8] & (1u << (i % 8))) bits.set(static_cast<size_t>(i));
    data(dim)->assign_bits(bits);
  }
}
