// Adapters between the engine's raw streams (support/pvarn/raw_stream.h) and
// the object model's streams, in both directions:
// - TRawIStream / TRawOStream: streams over a raw input / output stream, so
//   that a form reader or writer works on engine data; the other direction
//   raises (EWriteError / EReadError).
// - raw_vclistream / raw_vclostream: raw streams over a TStream, so that the
//   engine's storage can be saved to and loaded from any stream. A null
//   stream gives a closed raw stream; an owned stream is deleted on close.
// Seek origins 0, 1, 2 are the same on both sides; any other origin gives -1
// and changes nothing. No adapter owns the raw stream it is given.
#pragma once

#include "platform/classes/stream.h"
#include "support/pvarn/raw_stream.h"

namespace Zervautils {

class TRawIStream : public TStream {
 public:
  explicit TRawIStream(pvarn::raw_istream* raw) : raw_(raw) {}
  // The bytes the raw stream delivered (a short read leaves its end-of-file
  // and fail bits set).
  int32_t Read(void* buffer, int32_t count) override;
  [[noreturn]] int32_t Write(const void* buffer, int32_t count) override;
  // Clears end-of-file and fail first; a failed seek sets fail and gives -1.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;

 private:
  pvarn::raw_istream* raw_;
};

class TRawOStream : public TStream {
 public:
  explicit TRawOStream(pvarn::raw_ostream* raw) : raw_(raw) {}
  [[noreturn]] int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;

 private:
  pvarn::raw_ostream* raw_;
};

template <class Base>
class raw_vclstream : public pvarn::raw_stream_wrapper<TStream, Base> {
 public:
  // Asking for the position (origin 1, offset 0) does not move the stream.
  long seek(long offset, int whence) override {
    TStream* stream = this->stream_;
    if (!stream) return -1;
    int64_t result;
    switch (whence) {
      case 0:
        result = stream->Seek(int64_t{offset}, soBeginning);
        break;
      case 1:
        result = offset == 0 ? stream->Position() : stream->Seek(int64_t{offset}, soCurrent);
        break;
      case 2:
        result = stream->Seek(int64_t{offset}, soEnd);
        break;
      default:
        return -1;
    }
    return result < 0 ? -1 : static_cast<long>(result);
  }

 protected:
  raw_vclstream(TStream* stream, bool owns) : pvarn::raw_stream_wrapper<TStream, Base>(stream, owns) {}
};

class raw_vclistream : public raw_vclstream<pvarn::raw_istream> {
 public:
  // What the stream's Read raises (a file stream's failed read, naming the
  // file) passes through: it raises on the bad bit.
  explicit raw_vclistream(TStream* stream, bool owns = false) : raw_vclstream(stream, owns) {
    if (stream) exceptions(badbit);
  }

 protected:
  std::size_t read_data(void* buffer, std::size_t n) override;
};

class raw_vclostream : public raw_vclstream<pvarn::raw_ostream> {
 public:
  explicit raw_vclostream(TStream* stream, bool owns = false) : raw_vclstream(stream, owns) {}

 protected:
  // The whole buffer, or the stream's write error.
  std::size_t write_data(const void* buffer, std::size_t n) override;
};

}  // namespace Zervautils
