/*
 * Opens and closes one gzip stream, with a shared check that turns a wrong open or closed state
 * into an exception.
 */
#include "support/pvarn/streamwrap.h"

#include <stdexcept>
#include <utility>

namespace zlib {

basic_streamwrap::~basic_streamwrap() {
  try {
    close();
  } catch (...) {  // a destructor reports nothing; callers who care close first
  }
}

void basic_streamwrap::open(zstreambuf_t* buf, const char* mode) {
  // Checked before opening, so that a held stream is not overwritten and left unclosed.
  check_zstream_state(this, false);
  z_ = zstream_open(buf, mode);
  check_zstream_state(this);
}

int basic_streamwrap::close() {
  // z_ is cleared first, so a repeated close, such as the destructor's, answers 0.
  zstream* z = std::exchange(z_, nullptr);
  return z ? zstream_close(z) : 0;
}

void check_zstream_state(const basic_streamwrap* holder, bool must_be_open) {
  const bool open = holder && holder->get();
  if (must_be_open && !open) throw std::logic_error("Cannot perform operation on closed zstream");
  if (!must_be_open && open) throw std::logic_error("Cannot perform operation on open zstream");
}

}  // namespace zlib
