/*
 * Keeps one constant record per library and returns it by reference from the library_record() of
 * that library's namespace. The records are compile-time constants, so the getters also work
 * during static initialization.
 */
#include "support/library_version.h"

namespace {

// 3.5.34 packs to 0x03052200, with the low byte left zero. Minor and build must stay below 256 or
// they spill into the field above.
constexpr std::uint32_t pack_version(std::uint32_t major, std::uint32_t minor,
                                     std::uint32_t build) {
  return major << 24 | minor << 16 | build << 8;
}

constexpr pvarn::library_record_t kSupport{"pvarn", pack_version(3, 5, 34), "3.5.34",
                                           "Support Library"};
constexpr pvarn::library_record_t kTypes{"ovt", pack_version(2, 6, 26), "2.6.26",
                                         "Record Type Library"};
constexpr pvarn::library_record_t kDataSets{"qxvds", pack_version(1, 0, 11), "1.0.11",
                                            "Record Data Set Library"};
constexpr pvarn::library_record_t kEngine{"kvolap", pack_version(1, 4, 29), "1.4.29",
                                          "OLAP Cube Engine"};

}  // namespace

const pvarn::library_record_t& pvarn::library_record() { return kSupport; }
const pvarn::library_record_t& ovt::library_record() { return kTypes; }
const pvarn::library_record_t& qxvds::library_record() { return kDataSets; }
const pvarn::library_record_t& KVOLAP::library_record() { return kEngine; }
