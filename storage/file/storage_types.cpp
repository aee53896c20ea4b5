/*
 * Translates between in-memory type ids and the type codes kept in a storage file, using two
 * constant tables that must stay inverse to each other. Char is the exception: codes 1 and 2 share
 * one id and are told apart by the array count. A 0 in either table marks an entry with no
 * counterpart, which the two mapping functions turn into an exception.
 */
#include "storage/file/storage_types.h"

#include "storage/file/storage_error.h"
#include "support/ovt/scalar_desc_set.h"
#include "support/pvarn/format.h"

namespace KVOLAP {
namespace {

// Storage code of each type id 0 to 17; 0 where a type has none.
constexpr std::uint8_t kCodeOfId[] = {0, 1, 5, 9, 6, 10, 7, 11, 8, 12, 13, 14, 0, 0, 19, 18, 17, 3};
// Type id of each storage code 0 to 19; 0 where a code is not defined.
constexpr std::uint8_t kIdOfCode[] = {0, 1, 1, 17, 0,  2, 4, 6,  8,  3,
                                      5, 7, 9, 10, 11, 0, 0, 16, 15, 14};

[[noreturn]] void throw_internal(const std::string& text) {
  throw internal_error(0x100001, text);
}

}  // namespace

int storage_type_of(int type_id, int count) {
  const std::string name = ovt::SScalarDescSet::type_name(static_cast<unsigned char>(type_id));
  if (type_id == ovt::id_char) {
    if (count < 0)
      throw_internal(pvarn::strprintf("Illegal OVT type: %s (%x)", name.c_str(), type_id));
    return count == 0 ? kStorageChar : kStorageFixedString;
  }
  // Tested before the table lookup, so an id without a code still gets the array message when its
  // count is 2 or more.
  if (count >= 2) throw_internal("Arrays of type " + name + " are not allowed");
  const int code = type_id >= 0 && type_id <= ovt::id_string_ptr ? kCodeOfId[type_id] : 0;
  if (code == 0 || count < 0)
    throw_internal(pvarn::strprintf("Illegal OVT type: %s (%x)", name.c_str(), type_id));
  return code;
}

ovt::SValueType type_of_storage(int code, std::uint32_t arraydim) {
  if (arraydim != 0 && code != kStorageFixedString)
    throw bad_header(
        "The non-zero array dimension is not supported for any storage types except FixedString");
  // The range test guards the table index, since the code may be any int; 4, 15 and 16 are in
  // range but map to 0 and are refused like 20.
  const int id = code >= 0 && code < static_cast<int>(sizeof kIdOfCode) ? kIdOfCode[code] : 0;
  if (id == 0) throw_bad_header("Illegal microcube storage data type: %x", code);
  return ovt::SValueType(id, code == kStorageFixedString ? static_cast<int>(arraydim) : 0);
}

unsigned storage_element_size(int code) {
  // Code 2 has to leave early, because the table would give it the id of a single char.
  if (code == kStorageFixedString || code == kStorageStringPtr) return 0;
  const int id = code >= 0 && code < static_cast<int>(sizeof kIdOfCode) ? kIdOfCode[code] : 0;
  return id ? static_cast<unsigned>(ovt::scalar_size(id)) : 0;
}

}  // namespace KVOLAP
