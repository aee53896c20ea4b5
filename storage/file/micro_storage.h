// Reading a cube storage file: the stored headers and shape (MicroStorageInfo,
// made by open_storage) and the whole storage with its record data parked in
// temporary files (MicroStorage), from which MicroCube builds the engine cube.
//
// A MicroStorage reads its stream once, front to back: it hands the metadata
// block to the caller's MicroAttrReader, checks every header, builds the
// record type and every dimension's value table, inflates the braids and
// keeps each fact's compressed planes, all in work memory. Every header field, size, count and position is checked before
// anything is allocated or indexed with it; a bad file raises storage_error
// (or bad_header, storage_zlib_error). Counted; used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/grouping/hyper_cube.h"
#include "engine/data/work_memory.h"
#include "storage/file/micro_attr.h"
#include "storage/file/storage_headers.h"
#include "support/pvarn/raw_stream.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

// The checked headers of a storage.
class MicroStorageHeader {
 public:
  // Reads "MY\r\n", the cube header, the dimension and the fact headers.
  explicit MicroStorageHeader(pvarn::raw_istream& in);

  std::uint32_t records() const { return cube_header.u32(StorageCubeHeader::recs); }
  unsigned dims() const { return cube_header.u8(StorageCubeHeader::dims); }
  unsigned facts() const { return cube_header.u8(StorageCubeHeader::facts); }
  unsigned braids() const { return cube_header.u8(StorageCubeHeader::braids); }

  RawHeader<StorageCubeHeader> cube_header;
  std::vector<RawHeader<StorageDimensionHeader>> dimension_headers;  // storage order
  std::vector<RawHeader<StorageDimensionHeader>> fact_headers;
  std::uint32_t largest_values = 0;
};

// The headers and the stored shape: a cube with the stored record type, the
// dimension value tables and cardinalities but no record data (one record).
class MicroStorageInfo : public MicroStorageHeader {
 public:
  // Reads sections 5 to 9 of the file: headers and dimension values.
  explicit MicroStorageInfo(pvarn::raw_istream& in);

  PTDirectSmartPtr<HyperCube> cube;
  // position[i]: the dimension number of the i-th dimension in storage order.
  std::vector<int> position;
};

// Reads a storage up to and including the dimension values; the metadata block
// goes to `reader` (read and dropped when null).
std::unique_ptr<MicroStorageInfo> open_storage(pvarn::raw_istream& in, MicroAttrReader* reader);

class MicroStorage : public PTRefCountImp<PInterlockedCounter> {
 public:
  // The compressed planes of one fact.
  struct fact_data_t {
    work_vector<unsigned char> planes[8];
    bool cut = false;  // the stream ended inside the last plane
  };

  // Reads the whole storage. Throws the storage errors and whatever the
  // metadata reader raises.
  MicroStorage(pvarn::raw_istream& in, MicroAttrReader* reader);
  ~MicroStorage() override;

  const MicroStorageInfo& info() const { return *info_; }
  // The number of dimensions of each braid, in storage order.
  const std::vector<int>& braid_sizes() const { return braid_sizes_; }
  // The records' words of braid b.
  const std::uint32_t* braid(unsigned b) const { return braids_[b].get(); }
  const fact_data_t& fact(unsigned f) const { return *facts_[f]; }

 private:
  void read_braids(pvarn::raw_istream& in);
  void read_fact_planes(pvarn::raw_istream& in);

  std::vector<work_array<std::uint32_t>> braids_;
  std::unique_ptr<MicroStorageInfo> info_;
  std::vector<int> braid_sizes_;
  std::vector<std::unique_ptr<fact_data_t>> facts_;
};

}  // namespace KVOLAP
