// The two interfaces through which the cube storage file carries a caller's
// metadata block. The storage defines them; callers implement them.
#pragma once

#include <cstdint>

#include "support/pvarn/raw_stream.h"

namespace KVOLAP {

class MicroAttrWriter {
 public:
  virtual ~MicroAttrWriter() = default;
  // Writes the metadata into `out`, which compresses as the writer's mode asks
  // and raises at once on any stream failure. Reports failure by raising.
  virtual void write(pvarn::raw_ostream& out) = 0;
};

class MicroAttrReader {
 public:
  virtual ~MicroAttrReader() = default;
  // Reads the metadata from `in`, which delivers the block's content
  // (inflated when it was stored compressed) of `length` bytes.
  virtual void read(pvarn::raw_istream& in, std::uint32_t length) = 0;
};

// Reads nothing: stands in whenever a storage is read without a metadata reader.
class DummyAttrReader final : public MicroAttrReader {
 public:
  void read(pvarn::raw_istream&, std::uint32_t) override {}
};

}  // namespace KVOLAP
