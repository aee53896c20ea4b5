// Stream buffers that a gzip stream (zstream.h) reads and writes through.
//
// basic_zstreambuf binds the zstream call-outs to its virtual operations. Made
// with owned = true it belongs to the gzip stream, which deletes it through
// the close call-out; otherwise its creator deletes it after the gzip stream
// is closed. The concrete buffers borrow the stream they work on: a raw input
// stream (irawstream_zstreambuf) or a standard output stream
// (ostdstream_zstreambuf).
#pragma once

#include <ios>

#include "support/pvarn/raw_stream.h"
#include "support/pvarn/zstream.h"

namespace zlib {

class basic_zstreambuf : public zstreambuf_t {
 public:
  explicit basic_zstreambuf(bool owned);
  virtual ~basic_zstreambuf() = default;
  basic_zstreambuf(const basic_zstreambuf&) = delete;
  basic_zstreambuf& operator=(const basic_zstreambuf&) = delete;

  virtual int read(void*, int) { return -1; }
  virtual int write(const void*, int) { return -1; }
  virtual long seek(long, int) { return -1; }
  virtual int open() { return 0; }
  virtual int close() { return 0; }
  // -1 when the underlying stream is in error; clear resets that error.
  virtual int error(bool clear) = 0;
};

// Seek and error over a raw stream's state.
class rawstream_zstreambuf : public basic_zstreambuf {
 public:
  rawstream_zstreambuf(pvarn::raw_ios& ios, bool owned) : basic_zstreambuf(owned), ios_(ios) {}
  long seek(long offset, int whence) override;
  int error(bool clear) override;

 private:
  pvarn::raw_ios& ios_;
};

class irawstream_zstreambuf : public rawstream_zstreambuf {
 public:
  irawstream_zstreambuf(pvarn::raw_istream& in, bool owned)
      : rawstream_zstreambuf(in, owned), in_(in) {}
  int read(void* buffer, int n) override;

 private:
  pvarn::raw_istream& in_;
};

// The same rules as rawstream_zstreambuf, on a standard stream's state and buffer.
int std_stream_error(std::basic_ios<char>& ios, bool clear);
long std_stream_seek(std::basic_ios<char>& ios, long offset, int whence,
                     std::ios_base::openmode which);

template <class S>
class stdstream_zstreambuf : public basic_zstreambuf {
 public:
  stdstream_zstreambuf(S& stream, bool owned) : basic_zstreambuf(owned), stream_(stream) {}
  long seek(long offset, int whence) override {
    return std_stream_seek(stream_, offset, whence, std::ios_base::out);
  }
  int error(bool clear) override { return std_stream_error(stream_, clear); }

 protected:
  S& stream_;
};

template <class S>
class ostdstream_zstreambuf : public stdstream_zstreambuf<S> {
 public:
  using stdstream_zstreambuf<S>::stdstream_zstreambuf;
  int write(const void* buffer, int n) override {
    this->stream_.write(static_cast<const char*>(buffer), n);
    return failed() ? -1 : n;
  }
  // Flushes, so that data the stream still buffers is not lost unnoticed.
  int close() override {
    this->stream_.flush();
    return failed() ? -1 : 0;
  }

 private:
  bool failed() const {
    return (this->stream_.rdstate() & (std::ios_base::badbit | std::ios_base::failbit)) != 0;
  }
};

}  // namespace zlib
