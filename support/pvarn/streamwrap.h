// The holder of one open gzip stream.
//
// basic_streamwrap opens a gzip stream (zstream_open) over a zstreambuf and
// owns it until close or destruction. A failed open throws instead of giving
// a null stream.
#pragma once

#include "support/pvarn/zstream.h"

namespace zlib {

class basic_streamwrap {
 public:
  basic_streamwrap() = default;
  // Opens at once; see open.
  basic_streamwrap(zstreambuf_t* buf, const char* mode) { open(buf, mode); }
  ~basic_streamwrap();
  basic_streamwrap(const basic_streamwrap&) = delete;
  basic_streamwrap& operator=(const basic_streamwrap&) = delete;

  // Opens a gzip stream over buf; std::logic_error when one is open already
  // or the open fails.
  void open(zstreambuf_t* buf, const char* mode);
  // zstream_close's result; 0 when nothing is open.
  int close();
  zstream* get() const { return z_; }

 private:
  zstream* z_ = nullptr;
};

// std::logic_error "Cannot perform operation on closed zstream" when the holder
// is missing or has no gzip stream and must_be_open, "... on open zstream"
// when it has one and must not.
void check_zstream_state(const basic_streamwrap* holder, bool must_be_open = true);

}  // namespace zlib
