#include "support/pvarn/raw_zstream.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace pvarn {

namespace {

// zstream transfers take an unsigned count; larger requests go in pieces.
// Stops at the first piece that is not transferred whole.
template <class Byte, class Transfer>
std::size_t in_pieces(Byte* bytes, std::size_t n, Transfer transfer) {
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  std::size_t done = 0;
  while (done < n) {
    const auto piece = static_cast<unsigned>(std::min(n - done, kPiece));
    const int moved = transfer(bytes + done, piece);
    if (moved <= 0) break;
    done += static_cast<std::size_t>(moved);
    if (static_cast<unsigned>(moved) < piece) break;
  }
  return done;
}

}  // namespace

template <class Base>
raw_zstream_base<Base>::~raw_zstream_base() {
  try {
    this->close();  // finish the gzip data before the raw stream under it goes
  } catch (...) {   // a destructor reports nothing; callers who care close first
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
  const std::size_t done = in_pieces(static_cast<char*>(buffer), n, [z](char* p, unsigned piece) {
    return zlib::zstream_read(z, p, piece);
  });
  if (zlib::zstream_error(z) < 0) raw_ios::clear(state() | badbit);
  return done;
}

std::size_t raw_basic_zstream<raw_ostream>::write_data(const void* buffer, std::size_t n) {
  zlib::zstream* z = gz();
  const std::size_t done =
      in_pieces(static_cast<const char*>(buffer), n,
                [z](const char* p, unsigned piece) { return zlib::zstream_write(z, p, piece); });
  if (zlib::zstream_error(z) < 0) raw_ios::clear(state() | badbit);
  return done;
}

}  // namespace pvarn
