#include "support/pvarn/raw_zstream.h"

#include <algorithm>
#include <memory>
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
  check_zstream_state(this, false);
  z_ = zstream_open(buf, mode);
  check_zstream_state(this);
}

int basic_streamwrap::close() {
  zstream* z = std::exchange(z_, nullptr);
  return z ? zstream_close(z) : 0;
}

void check_zstream_state(const basic_streamwrap* holder, bool must_be_open) {
  const bool open = holder && holder->get();
  if (must_be_open && !open) throw std::logic_error("Cannot perform operation on closed zstream");
  if (!must_be_open && open) throw std::logic_error("Cannot perform operation on open zstream");
}

}  // namespace zlib

namespace pvarn {

namespace {

// zstream transfers take an unsigned count; larger requests go in pieces.
constexpr std::size_t kPiece = std::size_t{1} << 30;

}  // namespace

template <class Base>
raw_zstream_base<Base>::~raw_zstream_base() {
  try {
    this->close();  // finish the gzip data before the raw stream under it goes
  } catch (...) {  // a destructor reports nothing; callers who care close first
  }
}

template <class Base>
zlib::zstream* raw_zstream_base<Base>::gz() const {
  zlib::check_zstream_state(this->stream_);
  return this->stream_->get();
}

template <class Base>
long raw_zstream_base<Base>::seek(long offset, int whence) {
  return zlib::zstream_seek(gz(), offset, whence);
}

template <class Base>
bool raw_zstream_base<Base>::do_close() {
  std::unique_ptr<zlib::basic_streamwrap> holder(std::exchange(this->stream_, nullptr));
  if (!this->owns_) {
    holder.release();
    return true;
  }
  return !holder || holder->close() >= 0;
}

template class raw_zstream_base<raw_istream>;
template class raw_zstream_base<raw_ostream>;

std::size_t raw_basic_zstream<raw_istream>::read_data(void* buffer, std::size_t n) {
  zlib::zstream* z = gz();
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const auto piece = static_cast<unsigned>(std::min(n - done, kPiece));
    const int got = zlib::zstream_read(z, bytes + done, piece);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
    if (static_cast<unsigned>(got) < piece) break;
  }
  if (zlib::zstream_error(z) < 0) raw_ios::clear(state() | badbit);
  return done;
}

std::size_t raw_basic_zstream<raw_ostream>::write_data(const void* buffer, std::size_t n) {
  zlib::zstream* z = gz();
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const auto piece = static_cast<unsigned>(std::min(n - done, kPiece));
    const int taken = zlib::zstream_write(z, bytes + done, piece);
    if (taken <= 0) break;
    done += static_cast<std::size_t>(taken);
    if (static_cast<unsigned>(taken) < piece) break;
  }
  if (zlib::zstream_error(z) < 0) raw_ios::clear(state() | badbit);
  return done;
}

}  // namespace pvarn
