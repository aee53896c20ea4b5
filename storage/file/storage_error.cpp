/*
 * Turns zlib codes, stream states and mismatched bytes or sizes into the storage's exceptions. The
 * stream checks return the stream they were given, so a call can wrap a read, as check_magic does
 * before it looks at the bytes.
 */
#include "storage/file/storage_error.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "support/pvarn/format.h"

namespace KVOLAP {

std::string zlib_error_text(int code) {
  switch (code) {
    case 0:
      return "";
    case 1:
      return "stream end";
    case 2:
      return "need dictionary";
    case -1:
      // errno is read only now, so a library call made since the failure may have changed the
      // text.
      return std::strerror(errno);
    case -2:
      return "stream error";
    case -3:
      return "data error";
    case -4:
      return "insufficient memory";
    case -5:
      return "buffer error";
    case -6:
      return "incompatible version";
    default:
      return "unknown";
  }
}

storage_zlib_error make_zlib_error(int code) {
  return storage_zlib_error(code, zlib_error_text(code));
}

void throw_bad_header(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = pvarn::vstrprintf(format, args);
  va_end(args);
  throw bad_header(text);
}

pvarn::raw_istream& check_input(pvarn::raw_istream& in, bool end_is_error) {
  const int state = in.state();
  // closed is compared as a whole state, not tested as a bit, and comes before the bit tests.
  if (state == pvarn::raw_ios::closed)
    throw storage_error(kReadError, "Error reading source stream");
  // The end-of-file bit alone passes here, even when end_is_error is true; only a failed read goes
  // on.
  if ((state & (pvarn::raw_ios::badbit | pvarn::raw_ios::failbit)) == 0) return in;
  // A read error may also leave the end-of-file bit (a short read sets it).
  if ((state & pvarn::raw_ios::eofbit) != 0 && (state & pvarn::raw_ios::badbit) == 0) {
    if (end_is_error) throw storage_error(kUnexpectedEnd, "Unexpected end of source stream");
    return in;
  }
  // Reached with the bad bit, even beside end of file, or with the fail bit and no end of file.
  throw storage_error(kReadError, "Error reading source stream");
}

pvarn::raw_ostream& check_output(pvarn::raw_ostream& out) {
  const int state = out.state();
  if (state == pvarn::raw_ios::closed ||
      (state & (pvarn::raw_ios::badbit | pvarn::raw_ios::failbit)) != 0)
    throw storage_error(kWriteError, "Error in the output stream while writing a microcube!");
  return out;
}

pvarn::raw_istream& check_magic(pvarn::raw_istream& in, const char* magic, int code) {
  char bytes[4];
  // A stream that ends within the 4 bytes raises 0x80006 here, not `code`, so the comparison never
  // sees a partly filled array.
  check_input(in.read(bytes, 4), true);
  // Exactly 4 bytes are compared, with no terminator looked for, so magic must hold at least 4.
  if (std::memcmp(bytes, magic, 4) != 0)
    throw storage_error(code, code == kNotAStorage
                                  ? "The stream isn't a microcube storage!"
                                  : "The storage doesn't contain a valid microcube!");
  return in;
}

void check_inflated_size(std::uint64_t real, std::uint64_t expected) {
  if (real != expected)
    throw storage_error(
        kInflatedSizeDiffers,
        "Error inflating data: the specified and the real uncompressed sizes differ");
}

}  // namespace KVOLAP
