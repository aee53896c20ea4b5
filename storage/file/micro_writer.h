// MicroWriter: writes one engine cube as a cube storage file.
//
// The file is: "YM\r\n", the meta header, an optional mode header and
// metadata block from a caller's MicroAttrWriter, "MY\r\n", the cube header,
// the dimension headers in storage order, the fact headers, each dimension's
// unique values (zlib), the braids that pack every record's dimension codes
// into 32-bit words (gzip), and eight byte planes per fact (gzip). The storage
// order and the braids come from the Barber over the cube's real dimensions;
// virtual dimensions are not stored. Braids and planes are each deflated
// whole, in memory, on as many threads as the process may run on (at most
// 8; on one processor, on the saving thread alone), and written in order:
// the bytes do not depend on the threads. Planes whose bytes all have one
// value (the low bytes of whole numbers) are deflated once per value.
//
// A writer lives for one save. It borrows the cube, which must outlive it and
// stay unchanged meanwhile, and the stream and metadata writer for the
// duration of save().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/work_memory.h"
#include "engine/grouping/barber.h"
#include "engine/grouping/hyper_cube.h"
#include "storage/file/micro_attr.h"
#include "support/pvarn/raw_stream.h"

namespace KVOLAP {

struct compressed_column;

class MicroWriter {
 public:
  // mode: bits 28-31 metadata compression (0 stored as written, 1 gzip), bits
  // 24-27 hashing, 20-23 crypting, 16-19 signing (all three must be 0), bits
  // 0-15 unused; checked by save(). Throws bad_header "The number of unique
  // values in dimension %s is out of range" for a real dimension whose
  // cardinality is not 1 to the record count: such a cube has no stored form.
  MicroWriter(HyperCube& cube, std::uint32_t mode);
  virtual ~MicroWriter();
  MicroWriter(const MicroWriter&) = delete;
  MicroWriter& operator=(const MicroWriter&) = delete;

  // Writes the whole storage; answers `out`. Throws bad_header for a bad mode
  // word (after the first 4 bytes), internal_error 0x100001 for a dimension
  // type without a storage code, std::bad_alloc when a column's memory cannot
  // be had, storage_zlib_error, storage_error 0x80005 when the stream fails;
  // errors of the metadata writer pass unchanged. Nothing written is taken back.
  pvarn::raw_ostream& save(pvarn::raw_ostream& out, MicroAttrWriter* attrs);

 protected:
  // The comment stored in a header: field is dimension + 1 for a dimension,
  // -1 - fact for a fact. Empty by default.
  virtual std::string comment(int field);

 private:
  void write_preamble(pvarn::raw_ostream& out, MicroAttrWriter* attrs);
  void write_headers(pvarn::raw_ostream& out);
  void write_dimension_values(pvarn::raw_ostream& out);
  // A braid or a fact plane: content gives its bytes (called once); word is
  // the braid's dimension count (0 for a plane). A plane whose bytes all have
  // one value has that value as `constant` (-1 otherwise).
  struct column {
    std::function<work_array<unsigned char>()> content;
    std::uint32_t word;
    int constant;
  };
  // The braids, then the eight byte planes of each fact, in file order.
  std::vector<column> columns() const;
  // Each column, deflated (several at once), with its prefix.
  void write_columns(pvarn::raw_ostream& out);
  // The prefix {compressed size, word}, then the compressed bytes.
  void write_column(pvarn::raw_ostream& out, const compressed_column& c, std::uint32_t word);

  HyperCube& cube_;
  std::uint32_t mode_;
  Barber barber_;
};

}  // namespace KVOLAP
