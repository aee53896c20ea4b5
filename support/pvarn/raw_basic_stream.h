// Raw streams over standard streams.
//
// raw_basic_istream<char> reads from a std::istream, raw_basic_ostream<char>
// writes to a std::ostream. The raw state and the standard stream's state are
// kept alike; seeking goes to the standard stream's buffer. The wrapper deletes
// the standard stream on close only when it owns it.
#pragma once

#include <istream>
#include <ostream>
#include <type_traits>

#include "support/pvarn/raw_stream.h"

namespace pvarn {

// Raw state bits from a standard stream's state, and back.
int raw_state_of(std::ios_base::iostate s);
std::ios_base::iostate std_state_of(int raw_state);
// The standard direction for a raw whence (0 begin, 1 current, 2 end); false for others.
bool seekdir_of(int whence, std::ios_base::seekdir* dir);

template <class S, class Base>
class raw_basic_stream : public raw_stream_wrapper<S, Base> {
 public:
  // Also gives the state to the standard stream, which throws its own failure
  // when its exception mask asks for it.
  void clear(int s = raw_ios::goodbit) override {
    raw_ios::clear(s);
    if (this->stream_) this->stream_->clear(std_state_of(s));
  }

  long seek(long offset, int whence) override {
    if (!this->stream_ || !this->stream_->rdbuf() ||
        (this->state() & (raw_ios::badbit | raw_ios::failbit)) != 0)
      return -1;
    std::ios_base::seekdir dir;
    if (!seekdir_of(whence, &dir)) return -1;
    constexpr auto which =
        std::is_base_of_v<raw_istream, Base> ? std::ios_base::in : std::ios_base::out;
    return static_cast<long>(this->stream_->rdbuf()->pubseekoff(offset, dir, which));
  }

 protected:
  using raw_stream_wrapper<S, Base>::raw_stream_wrapper;
};

template <class C>
class raw_basic_istream : public raw_basic_stream<std::basic_istream<C>, raw_istream> {
 public:
  raw_basic_istream(std::basic_istream<C>* stream, bool owns)
      : raw_basic_stream<std::basic_istream<C>, raw_istream>(stream, owns) {}

 protected:
  std::size_t read_data(void* buffer, std::size_t n) override {
    this->stream_->read(static_cast<C*>(buffer), static_cast<std::streamsize>(n / sizeof(C)));
    raw_ios::clear((this->state() & ~7) | raw_state_of(this->stream_->rdstate()));
    return static_cast<std::size_t>(this->stream_->gcount()) * sizeof(C);
  }
};

template <class C>
class raw_basic_ostream : public raw_basic_stream<std::basic_ostream<C>, raw_ostream> {
 public:
  raw_basic_ostream(std::basic_ostream<C>* stream, bool owns)
      : raw_basic_stream<std::basic_ostream<C>, raw_ostream>(stream, owns) {}

 protected:
  std::size_t write_data(const void* buffer, std::size_t n) override {
    this->stream_->write(static_cast<const C*>(buffer),
                         static_cast<std::streamsize>(n / sizeof(C)));
    raw_ios::clear((this->state() & ~7) | raw_state_of(this->stream_->rdstate()));
    return (this->state() & (raw_ios::badbit | raw_ios::failbit)) == 0 ? n : 0;
  }
};

}  // namespace pvarn
