/*
 * Carries gzip data between a caller's memory and a table of call-outs, with zlib doing only the
 * raw deflate work while header, CRC and trailer are handled here. Opening writes or parses the
 * header. Reads pull blocks into inbuf and inflate straight into the caller's memory, checking the
 * trailer where a member ends; writes collect in outbuf, which goes out when full, flushed or
 * closed. All steps share z_err: a negative code there stops later reads and writes. Compressed
 * data has no index, so seeking means decoding and discarding, or writing zeros, and going back
 * means starting over.
 */
#include "support/pvarn/zstream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace zlib {

namespace {

constexpr unsigned kBufSize = 16384;  // both directions go through the call-outs in these blocks
constexpr int kEnd = -1;              // get_byte: no more input

// Header flag bits.
constexpr int kHeaderCrc = 0x02;
constexpr int kExtraField = 0x04;
constexpr int kOrigName = 0x08;
constexpr int kComment = 0x10;
constexpr int kReserved = 0xE0;

}  // namespace

struct zstream {
  z_stream z{};
  int z_err = Z_OK;
  bool z_eof = false;  // the source has no more bytes
  zstreambuf_t* file = nullptr;
  std::unique_ptr<Bytef[]> inbuf;
  std::unique_ptr<Bytef[]> outbuf;
  // CRC of the uncompressed bytes so far; when reading it restarts with every member.
  uLong crc = 0;
  bool transparent = false;
  char mode = 0;
  // When reading, the source position just behind the first header, to which a rewind returns; -1
  // when the source cannot tell its position.
  long start = 0;
  // When writing, the uncompressed bytes taken, which become the trailer's length; when reading,
  // the bytes consumed from the source.
  long in = 0;
  // When reading, the uncompressed position that tell and seek work from; when writing, the
  // compressed bytes handed on by write_out.
  long out = 0;
  // One pushed-back byte as 0 to 255, or kEnd when the slot is free.
  int back = kEnd;
  // Set when the byte in back was returned after the end had been reached, so that reading it
  // again restores Z_STREAM_END.
  bool last = false;
  bool zlib_ready = false;

  ~zstream() { end_zlib(); }
  // Ends zlib's state once at most: zstream_close calls it for the result code, and the
  // destructor's later call then finds nothing to do.
  int end_zlib() {
    if (!zlib_ready) return Z_OK;
    zlib_ready = false;
    return mode == 'w' ? deflateEnd(&z) : inflateEnd(&z);
  }
};

namespace {

// The call-outs and the return values count in int, so a request for 3000000000 bytes is cut to
// 2147483647 and comes back as a short count.
int clamp_int(unsigned n) {
  return static_cast<int>(std::min<unsigned>(n, INT_MAX));
}

int call_read(zstream* s, void* buffer, unsigned n) {
  const auto* calls = s->file->calls;
  return calls->read ? calls->read(s->file, buffer, clamp_int(n)) : -1;
}

int call_write(zstream* s, const void* buffer, unsigned n) {
  const auto* calls = s->file->calls;
  return calls->write ? calls->write(s->file, buffer, clamp_int(n)) : -1;
}

long call_seek(zstream* s, long offset, int whence) {
  const auto* calls = s->file->calls;
  return calls->seek ? calls->seek(s->file, offset, whence) : -1;
}

// Without an error call-out nothing counts as an error, so a failed read then looks like the end
// of the source.
bool call_error(zstream* s, bool clear) {
  const auto* calls = s->file->calls;
  return calls->error && calls->error(s->file, clear) != 0;
}

// Hands a zstreambuf back through its close call-out (an owned one is freed there).
int give_back(zstreambuf_t* buf) {
  return buf->calls->close ? buf->calls->close(buf) : 0;
}

// Reads the next block of compressed input; marks the end of the source and
// input/output errors.
void fill_input(zstream* s) {
  int got = call_read(s, s->inbuf.get(), kBufSize);
  // Zero and negative answers both end the source; only the error call-out tells a failure from a
  // normal end.
  if (got <= 0) {
    got = 0;
    s->z_eof = true;
    if (call_error(s, false)) s->z_err = Z_ERRNO;
  }
  s->z.next_in = s->inbuf.get();
  s->z.avail_in = static_cast<uInt>(got);
}

int get_byte(zstream* s) {
  if (s->z.avail_in == 0) {
    if (s->z_eof) return kEnd;
    fill_input(s);
    if (s->z.avail_in == 0) return kEnd;
  }
  --s->z.avail_in;
  ++s->in;
  return *s->z.next_in++;
}

// A 4-byte little-endian number of the trailer; false (and a data error) when
// the input ends inside it.
bool get_long(zstream* s, uLong* value) {
  uLong x = 0;
  for (int i = 0; i < 4; ++i) {
    const int c = get_byte(s);
    if (c == kEnd) {
      // Keeps a Z_ERRNO that fill_input has just set, so an input error is not reported as bad
      // data.
      if (s->z_err == Z_OK) s->z_err = Z_DATA_ERROR;
      return false;
    }
    // The lowest byte comes first: 78 56 34 12 (hex) gives 0x12345678.
    x |= static_cast<uLong>(c) << (8 * i);
  }
  *value = x;
  return true;
}

// Reads a gzip header. At the start of the data, bytes without the gzip magic
// make the stream transparent; after a member they end the data (trailing
// bytes are ignored).
void check_header(zstream* s, bool first) {
  unsigned have = s->z.avail_in;
  // Both magic bytes must lie side by side in inbuf. If a block ended with one byte unread, that
  // byte moves to the front and the next read is appended behind it.
  if (have < 2) {
    if (have == 1) s->inbuf[0] = *s->z.next_in;
    while (have < 2 && !s->z_eof) {
      const int got = call_read(s, s->inbuf.get() + have, kBufSize - have);
      if (got <= 0) {
        s->z_eof = true;
        if (call_error(s, false)) s->z_err = Z_ERRNO;
      } else {
        have += static_cast<unsigned>(got);
      }
    }
    s->z.next_in = s->inbuf.get();
    s->z.avail_in = have;
  }
  // The two bytes are only looked at here, so a transparent stream still finds them in inbuf and
  // delivers them. An empty source also becomes transparent and simply reads as 0 bytes.
  if (have < 2 || s->z.next_in[0] != 0x1F || s->z.next_in[1] != 0x8B) {
    if (first)
      s->transparent = true;
    else if (s->z_err == Z_OK)
      s->z_err = Z_STREAM_END;
    return;
  }
  s->z.next_in += 2;
  s->z.avail_in -= 2;
  s->in += 2;

  // Remembers that any read in the header met the end, so that the optional fields can be skipped
  // without a test after each byte.
  bool ended = false;
  auto next = [&] {
    const int c = get_byte(s);
    if (c == kEnd) ended = true;
    return c;
  };
  const int method = next();
  const int flags = next();
  if (ended || method != Z_DEFLATED || (flags & kReserved) != 0) {
    if (s->z_err == Z_OK) s->z_err = Z_DATA_ERROR;
    return;
  }
  for (int i = 0; i < 6; ++i) next();  // time, extra flags, operating system
  // A two-byte length, low byte first, precedes the field: 34 12 (hex) skips 4660 bytes. The
  // length is used only if both bytes were there, since kEnd is negative.
  if (flags & kExtraField) {
    const int lo = next();
    const int hi = next();
    if (!ended)
      for (unsigned len = static_cast<unsigned>(lo | (hi << 8)); len > 0 && !ended; --len) next();
  }
  // The name ends with a zero byte; the test for > 0 stops at that byte and at kEnd alike.
  if (flags & kOrigName)
    while (next() > 0) {
    }
  if (flags & kComment)
    while (next() > 0) {
    }
  if (flags & kHeaderCrc) {
    next();
    next();
  }
  if (ended && s->z_err == Z_OK) s->z_err = Z_DATA_ERROR;
}

// Writes len bytes of the output buffer through the write call-out.
bool write_out(zstream* s, unsigned len) {
  // A short write counts as a failure, because the bytes not taken are not offered again.
  if (call_write(s, s->outbuf.get(), len) != static_cast<int>(len)) {
    s->z_err = Z_ERRNO;
    return false;
  }
  s->out += len;
  s->z.next_out = s->outbuf.get();
  s->z.avail_out = kBufSize;
  return true;
}

// Drains deflate into the write call-out. Each turn first writes what is pending, then calls
// deflate; room left in the buffer means deflate has no more, and one last turn writes that rest.
// With an empty buffer and 20000 bytes to come, deflate fills 16384, which are written, then
// leaves 3616, which the final turn writes before the loop ends.
int do_flush(zstream* s, int flush) {
  if (s->z_err < 0) return s->z_err;
  bool done = false;
  s->z.avail_in = 0;
  for (;;) {
    const unsigned len = kBufSize - s->z.avail_out;
    if (len != 0 && !write_out(s, len)) return Z_ERRNO;
    if (done) break;
    int r = deflate(&s->z, flush);
    if (len == 0 && r == Z_BUF_ERROR) r = Z_OK;  // nothing pending: nothing to do
    s->z_err = r;
    done = s->z.avail_out != 0 || r == Z_STREAM_END;
    if (r != Z_OK && r != Z_STREAM_END) break;
  }
  return s->z_err == Z_STREAM_END ? Z_OK : s->z_err;
}

void put_le32(unsigned char* p, uLong v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

zstream* zstream_open(zstreambuf_t* buf, const char* mode) {
  if (!buf || !buf->calls) return nullptr;
  auto s = std::make_unique<zstream>();
  int level = Z_DEFAULT_COMPRESSION;
  int strategy = Z_DEFAULT_STRATEGY;
  // Later letters override earlier ones and unknown ones are skipped: "wb6" writes at level 6, and
  // "rw" ends up writing.
  for (int i = 0; mode && mode[i] != '\0' && i < 80; ++i) {
    const char c = mode[i];
    if (c == 'r')
      s->mode = 'r';
    else if (c == 'w' || c == 'a')
      s->mode = 'w';
    else if (c >= '0' && c <= '9')
      level = c - '0';
    else if (c == 'f')
      strategy = Z_FILTERED;
    else if (c == 'h')
      strategy = Z_HUFFMAN_ONLY;
    else if (c == 'R')
      strategy = Z_RLE;
  }
  bool ok = false;
  if (s->mode == 'w' && buf->calls->write) {
    // Negative window bits select raw deflate without zlib's own wrapper, since the gzip header
    // and trailer are produced here.
    ok = deflateInit2(&s->z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) == Z_OK;
    s->zlib_ready = ok;
    if (ok) {
      s->outbuf.reset(new (std::nothrow) Bytef[kBufSize]);
      ok = s->outbuf != nullptr;
      s->z.next_out = s->outbuf.get();
      s->z.avail_out = kBufSize;
    }
  } else if (s->mode == 'r' && buf->calls->read) {
    s->inbuf.reset(new (std::nothrow) Bytef[kBufSize]);
    ok = s->inbuf != nullptr && inflateInit2(&s->z, -MAX_WBITS) == Z_OK;
    s->zlib_ready = ok;
    s->z.next_in = s->inbuf.get();
  }
  if (!ok) {
    give_back(buf);
    return nullptr;
  }
  // Stands outside the try block below because an owned buffer whose open throws has already
  // deleted itself; handing it back as well would free it twice. A nonzero answer, by contrast,
  // leaves it alive to be given back.
  if (buf->calls->open && buf->calls->open(buf) != 0) {
    give_back(buf);
    return nullptr;
  }
  s->file = buf;
  try {
    if (s->mode == 'w') {
      static const unsigned char header[10] = {0x1F, 0x8B, Z_DEFLATED, 0, 0, 0, 0, 0, 0, 0x0B};
      // A failed header write does not fail the open: the stream is returned with z_err set, and
      // later writes take 0 bytes.
      if (call_write(s.get(), header, sizeof header) != static_cast<int>(sizeof header))
        s->z_err = Z_ERRNO;
      s->start = sizeof header;
    } else {
      check_header(s.get(), true);
      const long pos = call_seek(s.get(), 0, 1);
      // The source is ahead by what is still unread in inbuf: at position 16384 with 16374 bytes
      // left, the data starts at 10.
      s->start = pos < 0 ? -1 : pos - static_cast<long>(s->z.avail_in);
    }
  } catch (...) {
    s->end_zlib();
    give_back(buf);
    throw;
  }
  return s.release();
}

int zstream_read(zstream* s, void* buffer, unsigned n) {
  if (!s || s->mode != 'r') return Z_STREAM_ERROR;
  if (s->z_err == Z_DATA_ERROR || s->z_err == Z_ERRNO) return -1;
  if (s->z_err == Z_STREAM_END) return 0;
  n = static_cast<unsigned>(clamp_int(n));
  auto* dest = static_cast<Bytef*>(buffer);
  unsigned done = 0;
  if (n > 0 && s->back != kEnd) {
    dest[done++] = static_cast<Bytef>(s->back);
    s->back = kEnd;
    ++s->out;
    // This byte was the last of the data, so the end state returns and nothing more is decoded.
    if (s->last) {
      s->z_err = Z_STREAM_END;
      return 1;
    }
  }

  if (s->transparent) {
    // What the header check left in inbuf goes first; the rest is read directly into the caller's
    // memory.
    const unsigned from_buffer = std::min(s->z.avail_in, n - done);
    if (from_buffer > 0) std::memcpy(dest + done, s->z.next_in, from_buffer);
    s->z.next_in += from_buffer;
    s->z.avail_in -= from_buffer;
    unsigned got = from_buffer;
    while (done + got < n) {
      const int r = call_read(s, dest + done + got, n - done - got);
      if (r <= 0) {
        if (call_error(s, false)) s->z_err = Z_ERRNO;
        break;
      }
      got += static_cast<unsigned>(r);
    }
    s->in += got;
    s->out += got;
    done += got;
    if (done == 0) s->z_eof = true;
    return static_cast<int>(done);
  }

  s->z.next_out = dest + done;
  s->z.avail_out = n - done;
  // Start of the output not yet in the CRC. It lies behind a pushed-back byte, which was counted
  // when first decoded.
  Bytef* crc_from = s->z.next_out;
  while (s->z.avail_out != 0) {
    if (s->z.avail_in == 0 && !s->z_eof) {
      fill_input(s);
      if (s->z_err == Z_ERRNO) break;
    }
    const uInt before = s->z.avail_in;
    int r = inflate(&s->z, Z_NO_FLUSH);
    s->in += before - s->z.avail_in;
    if (r == Z_STREAM_END) {
      // The CRC must take in the member's last bytes before it is compared with the trailer.
      s->crc = crc32(s->crc, crc_from, static_cast<uInt>(s->z.next_out - crc_from));
      crc_from = s->z.next_out;
      uLong stored_crc = 0;
      uLong stored_length = 0;
      if (!get_long(s, &stored_crc)) break;
      if (stored_crc != s->crc) {
        s->z_err = Z_DATA_ERROR;
        break;
      }
      if (!get_long(s, &stored_length)) break;
      check_header(s, false);  // another member may follow
      // Z_STREAM_END from check_header means no further member. Otherwise decoding goes on in the
      // same output, so members holding "ab" and "cd" read as "abcd".
      if (s->z_err != Z_OK) break;
      inflateReset(&s->z);
      s->crc = crc32(0, nullptr, 0);
      continue;
    }
    // No progress with room for output: the data ended inside the compressed data.
    if (r == Z_BUF_ERROR || r == Z_NEED_DICT) r = Z_DATA_ERROR;
    if (r != Z_OK) {
      s->z_err = r;
      break;
    }
  }
  s->crc = crc32(s->crc, crc_from, static_cast<uInt>(s->z.next_out - crc_from));
  // Bytes decoded before an error are still returned, even those of a member whose CRC did not
  // match; the next call gives -1. Callers must therefore look at zstream_error, not only at the
  // count.
  const auto delivered = static_cast<unsigned>(s->z.next_out - dest);
  s->out += delivered - done;
  return static_cast<int>(delivered);
}

int zstream_write(zstream* s, const void* buffer, unsigned n) {
  if (!s || s->mode != 'w') return Z_STREAM_ERROR;
  if (s->z_err < 0) return 0;  // the output is already broken
  n = static_cast<unsigned>(clamp_int(n));
  s->z.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  s->z.avail_in = n;
  while (s->z.avail_in != 0) {
    // A full buffer is written only when more room is needed, so up to 16384 bytes stay here until
    // a flush or close.
    if (s->z.avail_out == 0 && !write_out(s, kBufSize)) break;
    const int r = deflate(&s->z, Z_NO_FLUSH);
    if (r != Z_OK) {
      s->z_err = r;
      break;
    }
  }
  const unsigned taken = n - s->z.avail_in;
  // Covers only what deflate consumed, so that the trailer describes the data really taken.
  s->crc = crc32(s->crc, static_cast<const Bytef*>(buffer), taken);
  s->in += taken;
  return static_cast<int>(taken);
}

int zstream_flush(zstream* s, int flush_mode) {
  if (!s || s->mode != 'w') return Z_STREAM_ERROR;
  return do_flush(s, flush_mode);
}

long zstream_seek(zstream* s, long offset, int whence) {
  if (!s || (whence != 0 && whence != 1) || s->z_err == Z_ERRNO || s->z_err == Z_DATA_ERROR)
    return -1;
  if (s->mode == 'w') {
    // Turns the target into a distance: with 100 bytes written, 130 means 30 zeros to add, while
    // 90 gives -10 and is refused.
    if (whence == 0) offset -= s->in;
    if (offset < 0) return -1;
    // A write stream has no other use for inbuf, so it serves as the block of zeros.
    if (!s->inbuf) {
      s->inbuf.reset(new Bytef[kBufSize]);
      std::memset(s->inbuf.get(), 0, kBufSize);
    }
    while (offset > 0) {
      const auto piece = static_cast<unsigned>(std::min<long>(offset, kBufSize));
      const int written = zstream_write(s, s->inbuf.get(), piece);
      if (written <= 0) return -1;
      offset -= written;
    }
    return s->in;
  }
  if (s->mode != 'r') return -1;
  if (whence == 1) offset += s->out;
  if (offset < 0) return -1;
  if (s->transparent) {
    s->back = kEnd;
    s->z.avail_in = 0;
    s->z.next_in = s->inbuf.get();
    if (call_seek(s, offset, 0) < 0) return -1;
    s->z_eof = false;
    s->in = s->out = offset;
    return offset;
  }
  // From here offset is the distance left to skip. At 500, a seek to 700 decodes 200 bytes; a seek
  // to 300 rewinds and decodes 300.
  if (offset >= s->out)
    offset -= s->out;
  else if (zstream_rewind(s) < 0)
    return -1;
  if (offset > 0 && s->back != kEnd) {
    s->back = kEnd;
    ++s->out;
    --offset;
    if (s->last) s->z_err = Z_STREAM_END;
  }
  if (offset > 0 && !s->outbuf) s->outbuf.reset(new Bytef[kBufSize]);
  while (offset > 0) {
    const auto piece = static_cast<unsigned>(std::min<long>(offset, kBufSize));
    const int got = zstream_read(s, s->outbuf.get(), piece);
    // A target beyond the end of the data fails, with the stream left at its end.
    if (got <= 0) return -1;
    offset -= got;
  }
  return s->out;
}

long zstream_tell(zstream* s) {
  return zstream_seek(s, 0, 1);
}

int zstream_rewind(zstream* s) {
  if (!s || s->mode != 'r') return -1;
  // Comes before zstream_clearerr, which leaves Z_STREAM_END in place.
  s->z_err = Z_OK;
  zstream_clearerr(s);
  s->back = kEnd;
  s->z.avail_in = 0;
  s->z.next_in = s->inbuf.get();
  s->crc = crc32(0, nullptr, 0);
  if (!s->transparent) inflateReset(&s->z);
  s->in = s->out = 0;
  const long r = call_seek(s, s->start, 0);
  if (r < 0) s->z_err = Z_ERRNO;  // the position in the source is unknown now
  return static_cast<int>(r);
}

int zstream_close(zstream* s) {
  if (!s) return Z_STREAM_ERROR;
  std::unique_ptr<zstream> owner(s);
  try {
    // The trailer follows only a complete final block, so a stream that failed earlier gets none.
    if (s->mode == 'w' && s->file && do_flush(s, Z_FINISH) == Z_OK) {
      unsigned char trailer[8];
      put_le32(trailer, s->crc);
      put_le32(trailer + 4, static_cast<uLong>(s->in) & 0xFFFFFFFFu);
      if (call_write(s, trailer, sizeof trailer) != static_cast<int>(sizeof trailer))
        s->z_err = Z_ERRNO;
    }
  } catch (...) {
    s->end_zlib();
    if (s->file) give_back(s->file);
    throw;
  }
  const int ended = s->end_zlib();
  s->inbuf.reset();
  s->outbuf.reset();
  const bool close_failed = s->file && give_back(s->file) != 0;
  // The stream's own error comes before a failing close, and that before zlib's code; Z_STREAM_END
  // is positive and counts as no error.
  if (s->z_err < 0) return s->z_err;
  if (close_failed) return Z_ERRNO;
  return ended;
}

int zstream_getc(zstream* s) {
  unsigned char c;
  return zstream_read(s, &c, 1) == 1 ? c : -1;
}

int zstream_putc(zstream* s, int c) {
  const auto byte = static_cast<unsigned char>(c);
  return zstream_write(s, &byte, 1) == 1 ? byte : -1;
}

char* zstream_gets(zstream* s, char* buffer, int n) {
  if (!buffer || n <= 0) return nullptr;
  int len = 0;
  // Stores at most n - 1 bytes and keeps the newline: with n = 5, "abcdef" gives "abcd".
  while (len < n - 1) {
    if (zstream_read(s, buffer + len, 1) != 1) break;
    if (buffer[len++] == '\n') break;
  }
  buffer[len] = '\0';
  return len > 0 ? buffer : nullptr;
}

int zstream_puts(zstream* s, const char* text) {
  return zstream_write(s, text, static_cast<unsigned>(std::strlen(text)));
}

int zstream_ungetc(int c, zstream* s) {
  if (!s || s->mode != 'r' || c == -1 || s->back != kEnd) return -1;
  s->back = c & 0xFF;
  --s->out;
  s->last = s->z_err == Z_STREAM_END;
  // With the end code still set, zstream_read would return 0 and not deliver the pushed-back byte.
  if (s->last) s->z_err = Z_OK;
  s->z_eof = false;
  return s->back;
}

bool zstream_eof(zstream* s) {
  return s && s->mode == 'r' && (s->z_eof || s->z_err == Z_STREAM_END);
}

void zstream_clearerr(zstream* s) {
  if (!s) return;
  // The first call clears but reports the state from before; the second shows whether the error
  // persists, in which case z_err stays.
  if (s->file && s->file->calls->error && call_error(s, true) && call_error(s, false)) return;
  if (s->z_err != Z_STREAM_END) s->z_err = Z_OK;
  s->z_eof = false;
}

int zstream_setparams(zstream* s, int level, int strategy) {
  if (!s || s->mode != 'w') return Z_STREAM_ERROR;
  // Room for what the parameter change flushes.
  const unsigned pending = kBufSize - s->z.avail_out;
  if (pending != 0 && !write_out(s, pending)) return Z_ERRNO;
  return deflateParams(&s->z, level, strategy);
}

int zstream_error(zstream* s) {
  return s ? s->z_err : Z_STREAM_ERROR;
}

}  // namespace zlib
