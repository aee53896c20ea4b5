#include "support/library_version.h"

namespace {

constexpr std::uint32_t pack_version(std::uint32_t major, std::uint32_t minor,
                                     std::uint32_t build) {
  return major << 24 | minor << 16 | build << 8;
}

}  // namespace

namespace pvarn {
const library_record_t& library_record() {
  static constexpr library_record_t record{"pvarn", pack_version(3, 5, 34), "3.5.34",
                                           "Support Library"};
  return record;
}
}  // namespace pvarn

namespace ovt {
const pvarn::library_record_t& library_record() {
  static constexpr pvarn::library_record_t record{"ovt", pack_version(2, 6, 26), "2.6.26",
                                                  "Record Type Library"};
  return record;
}
}  // namespace ovt

namespace qxvds {
const pvarn::library_record_t& library_record() {
  static constexpr pvarn::library_record_t record{"qxvds", pack_version(1, 0, 11), "1.0.11",
                                                  "Record Data Set Library"};
  return record;
}
}  // namespace qxvds

namespace KVOLAP {
const pvarn::library_record_t& library_record() {
  static constexpr pvarn::library_record_t record{"kvolap", pack_version(1, 4, 29), "1.4.29",
                                                  "OLAP Cube Engine"};
  return record;
}
}  // namespace KVOLAP
