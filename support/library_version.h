// Version records of the in-house libraries.
//
// Each library answers one static record (name, packed version, version text,
// title) through its own library_record(); diagnostics print them. The records
// live for the whole process; the getters never fail and allocate nothing.
#pragma once

#include <cstdint>

namespace pvarn {

struct library_record_t {
  const char* name;
  std::uint32_t version;  // major << 24 | minor << 16 | build << 8
  const char* version_text;
  const char* title;
};

// The support library.
const library_record_t& library_record();

}  // namespace pvarn

namespace ovt {
// The record type library.
const pvarn::library_record_t& library_record();
}  // namespace ovt

namespace qxvds {
// The record data-set library.
const pvarn::library_record_t& library_record();
}  // namespace qxvds

namespace KVOLAP {
// The OLAP engine.
const pvarn::library_record_t& library_record();
}  // namespace KVOLAP
