// MicroCube: the engine cube rebuilt from a read storage.
//
// The constructor decodes every record's dimension codes from the storage's
// braids and inflates every fact column from its eight byte planes; the
// result holds all codes and fact values itself and shares only the record
// type and the dimension value tables with the storage, which may be
// destroyed afterwards. Dimensions come back at their stored positions.
#pragma once

#include "engine/grouping/hyper_cube.h"
#include "storage/file/micro_storage.h"

namespace KVOLAP {

class MicroCube : public HyperCube {
 public:
  // Throws bad_header when the braids cannot pack the stored cardinalities,
  // storage_error 0x80006 "Error inflating fact #%u: unexpected end of file"
  // when a plane holds fewer bytes than records, 0x80007 when it holds more,
  // storage_zlib_error for damaged planes.
  explicit MicroCube(MicroStorage& storage);

 private:
  void decode_braids(MicroStorage& storage);
  void load_facts(MicroStorage& storage);
};

}  // namespace KVOLAP
