// Errors and stream-state checks of the cube storage file.
//
// Every failure of the storage is raised, never returned: storage_error (codes
// 0x80001 to 0x80007, declared with the engine's exceptions), bad_header (code
// 0x80003: something wrong with a header or a mode word) and
// storage_zlib_error (whose code is zlib's own return code). The checks below
// turn a raw stream's state into those errors.
#pragma once

#include <cstdint>
#include <string>

#include "support/olap_exception.h"
#include "support/pvarn/raw_stream.h"

namespace KVOLAP {

enum : int {
  kNotAStorage = 0x80001,    // "The stream isn't a microcube storage!"
  kNoMicroCube = 0x80002,    // "The storage doesn't contain a valid microcube!"
  kBadHeader = 0x80003,      // bad_header
  kReadError = 0x80004,      // "Error reading source stream"
  kWriteError = 0x80005,     // "Error in the output stream while writing a microcube!"
  kUnexpectedEnd = 0x80006,  // "Unexpected end of source stream"
  kInflatedSizeDiffers = 0x80007,
};

class bad_header : public storage_error {
 public:
  explicit bad_header(const std::string& message) : storage_error(kBadHeader, message) {}
};

// The text of a zlib return code: "" for 0, "stream end", "need dictionary",
// the C library's text of the current errno for -1, "stream error", "data
// error", "insufficient memory", "buffer error", "incompatible version",
// "unknown" for any other code.
std::string zlib_error_text(int code);
// A storage_zlib_error carrying the zlib code and its text.
storage_zlib_error make_zlib_error(int code);

// printf-style bad_header.
[[noreturn]] void throw_bad_header(const char* format, ...);

// A bad or failed input stream raises 0x80006 when it reached its end and
// `end_is_error`, 0x80004 for any other failure; an end that is allowed passes.
pvarn::raw_istream& check_input(pvarn::raw_istream& in, bool end_is_error);
// A bad or failed output stream raises 0x80005.
pvarn::raw_ostream& check_output(pvarn::raw_ostream& out);
// Reads 4 bytes and compares them with `magic`; a mismatch raises storage_error
// `code` (0x80001 for the preamble, 0x80002 for the cube magic).
pvarn::raw_istream& check_magic(pvarn::raw_istream& in, const char* magic, int code);
// Raises 0x80007 when the sizes differ.
void check_inflated_size(std::uint64_t real, std::uint64_t expected);

}  // namespace KVOLAP
