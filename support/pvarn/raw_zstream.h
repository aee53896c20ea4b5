// Raw streams whose bytes are the uncompressed contents of a gzip stream.
//
// raw_basic_zstream<raw_istream> reads and raw_basic_zstream<raw_ostream>
// writes through a gzip stream holder (basic_streamwrap, owned or not) and
// may own the raw stream under it. Closing a writer finishes the gzip data;
// when that fails the stream goes bad instead of closed (see raw_ios::close).
//
// Reading chain: raw source -> irawstream_zstreambuf (owned) -> holder "r" ->
// raw_basic_zstream<raw_istream>. Writing chain: std::ostream ->
// ostdstream_zstreambuf (owned) -> holder "w" -> raw_basic_zstream<raw_ostream>.
#pragma once

#include <cstddef>

#include "support/pvarn/raw_stream.h"
#include "support/pvarn/smart_ptr.h"
#include "support/pvarn/streamwrap.h"
#include "support/pvarn/zstream.h"

namespace pvarn {

// What the reading and the writing gzip raw streams share.
template <class Base>
class raw_zstream_base : public raw_stream_wrapper<zlib::basic_streamwrap, Base> {
  using Wrapper = raw_stream_wrapper<zlib::basic_streamwrap, Base>;

 public:
  // underlying, when given, is the raw stream under the gzip stream; it is
  // owned and deleted after the gzip stream is closed.
  raw_zstream_base(zlib::basic_streamwrap* holder, bool owns, Base* underlying)
      : Wrapper(holder, owns), underlying_(underlying) {}
  ~raw_zstream_base() override;

  // Uncompressed position (zstream_seek).
  long seek(long offset, int whence) override;

 protected:
  // The open gzip stream; std::logic_error when there is none.
  zlib::zstream* gz() const;
  bool do_close() override;

 private:
  PTSafePtr<Base, ScalarPtr> underlying_;
};

template <class Base>
class raw_basic_zstream;

template <>
class raw_basic_zstream<raw_istream> : public raw_zstream_base<raw_istream> {
 public:
  raw_basic_zstream(zlib::basic_streamwrap* holder, bool owns, raw_istream* underlying = nullptr)
      : raw_zstream_base(holder, owns, underlying) {}

 protected:
  // A gzip stream in error (damaged or truncated data, a failing source) also
  // sets the bad bit, so that damage is not mistaken for the end of the data.
  std::size_t read_data(void* buffer, std::size_t n) override;
};

template <>
class raw_basic_zstream<raw_ostream> : public raw_zstream_base<raw_ostream> {
 public:
  raw_basic_zstream(zlib::basic_streamwrap* holder, bool owns, raw_ostream* underlying = nullptr)
      : raw_zstream_base(holder, owns, underlying) {}

 protected:
  // A failing sink also sets the bad bit.
  std::size_t write_data(const void* buffer, std::size_t n) override;
};

extern template class raw_zstream_base<raw_istream>;
extern template class raw_zstream_base<raw_ostream>;

}  // namespace pvarn
