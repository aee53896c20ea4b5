/*
 * Connects the plain call-out table of the gzip layer to the virtual operations of
 * basic_zstreambuf, and translates stream state into the error answers that layer expects. Two
 * tables differ only in open and close: the owned one also deletes the buffer. For raw and
 * standard streams alike, a fail bit together with the end bit is a normal end of data, not an
 * error.
 */
#include "support/pvarn/zstreambuf.h"

#include "support/pvarn/raw_basic_stream.h"
#include "support/verify.h"

namespace zlib {

namespace {

basic_zstreambuf* self(zstreambuf_t* buf) {
  // The cast relies on these tables being installed by the basic_zstreambuf constructor.
  verify(buf != nullptr);
  return static_cast<basic_zstreambuf*>(buf);
}

int forward_read(zstreambuf_t* buf, void* buffer, int n) {
  return self(buf)->read(buffer, n);
}
int forward_write(zstreambuf_t* buf, const void* buffer, int n) {
  return self(buf)->write(buffer, n);
}
long forward_seek(zstreambuf_t* buf, long offset, int whence) {
  return self(buf)->seek(offset, whence);
}
int forward_error(zstreambuf_t* buf, bool clear) {
  return self(buf)->error(clear);
}
int forward_open(zstreambuf_t* buf) {
  return self(buf)->open();
}

// A failing close is reported as -1 (the gzip stream's close then fails), never
// thrown through the C-style gzip layer.
int close_only(basic_zstreambuf* b) {
  try {
    return b->close() == 0 ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

int forward_close(zstreambuf_t* buf) {
  return close_only(self(buf));
}

// Deletes the buffer only when open throws, because zstream_open does not hand it back in that
// case; after a nonzero answer it does, and close_owned deletes it.
int open_owned(zstreambuf_t* buf) {
  basic_zstreambuf* b = self(buf);
  try {
    return b->open();
  } catch (...) {
    delete b;
    throw;
  }
}

int close_owned(zstreambuf_t* buf) {
  basic_zstreambuf* b = self(buf);
  const int r = close_only(b);
  delete b;
  return r;
}

const zstreambuf_calls borrowed_calls = {forward_open,  forward_close, forward_read,
                                         forward_write, forward_seek,  forward_error};
const zstreambuf_calls owned_calls = {open_owned,    close_owned,  forward_read,
                                      forward_write, forward_seek, forward_error};

constexpr int kStateBits =
    pvarn::raw_ios::badbit | pvarn::raw_ios::eofbit | pvarn::raw_ios::failbit;

}  // namespace

basic_zstreambuf::basic_zstreambuf(bool owned) {
  calls = owned ? &owned_calls : &borrowed_calls;
}

long rawstream_zstreambuf::seek(long offset, int whence) {
  // A source read to its end may be positioned again.
  if (ios_.state() == (pvarn::raw_ios::eofbit | pvarn::raw_ios::failbit)) ios_.clear();
  // The state is tested for exactly end plus fail, so a stream with its bad bit set is not revived
  // by a seek.
  const long pos = ios_.seek(offset, whence);
  // Leaves a mark of the refused seek, so that a later error() call can report it.
  if (pos == -1 && ios_.is_open()) ios_.clear(ios_.state() | pvarn::raw_ios::failbit);
  return pos;
}

int rawstream_zstreambuf::error(bool clear) {
  const int s = ios_.state();
  const bool failed = (s & pvarn::raw_ios::badbit) ||
                      ((s & pvarn::raw_ios::failbit) && !(s & pvarn::raw_ios::eofbit));
  // The answer was computed from the state before clearing; a caller that wants to know whether
  // the error is gone must ask again.
  if (clear && ios_.is_open()) ios_.clear(s & ~kStateBits);
  return failed ? -1 : 0;
}

int irawstream_zstreambuf::read(void* buffer, int n) {
  in_.read(buffer, static_cast<std::size_t>(n));
  return static_cast<int>(in_.last_count());
}

int std_stream_error(std::basic_ios<char>& ios, bool clear) {
  const auto s = ios.rdstate();
  const bool failed =
      (s & std::ios_base::badbit) || ((s & std::ios_base::failbit) && !(s & std::ios_base::eofbit));
  if (clear) ios.clear();
  return failed ? -1 : 0;
}

long std_stream_seek(std::basic_ios<char>& ios, long offset, int whence,
                     std::ios_base::openmode which) {
  if (ios.rdstate() == (std::ios_base::eofbit | std::ios_base::failbit)) ios.clear();
  std::ios_base::seekdir dir;
  if (!pvarn::seekdir_of(whence, &dir)) return -1;
  long pos = -1;
  // pubseekoff works on the buffer and ignores the stream's state, so a failed stream has to be
  // held back here.
  if (ios.rdbuf() && !(ios.rdstate() & (std::ios_base::badbit | std::ios_base::failbit)))
    pos = static_cast<long>(ios.rdbuf()->pubseekoff(offset, dir, which));
  if (pos == -1) ios.setstate(std::ios_base::failbit);
  return pos;
}

}  // namespace zlib
