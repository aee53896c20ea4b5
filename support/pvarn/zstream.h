// Gzip streams over call-outs.
//
// A zstream reads or writes the gzip format (10-byte header, raw deflate data,
// CRC-32 and length trailer) through a table of call-outs instead of a file,
// so that any stream object can carry it. zstream_open makes one, zstream_close
// frees it. Errors are codes, never exceptions of this layer: -2 null stream or
// wrong mode, -1 input/output error of the call-outs, -3 bad header, CRC
// mismatch or data that ends too early, or zlib's own codes. Exceptions thrown
// by the call-outs pass through. A zstream is used by one thread at a time.
#pragma once

namespace zlib {

struct zstreambuf_t;

// The call-outs a zstream uses; a null entry fails as not supported (-1).
struct zstreambuf_calls {
  int (*open)(zstreambuf_t*);                     // 0 on success
  int (*close)(zstreambuf_t*);                    // 0 on success
  int (*read)(zstreambuf_t*, void*, int);         // bytes read, 0 at the end
  int (*write)(zstreambuf_t*, const void*, int);  // bytes written
  long (*seek)(zstreambuf_t*, long, int);         // new position or -1
  int (*error)(zstreambuf_t*, bool clear);        // -1 when in error, else 0
};

struct zstreambuf_t {
  const zstreambuf_calls* calls = nullptr;
};

struct zstream;

// Mode text: 'r' read, 'w' or 'a' write, a digit the level, 'f' filtered,
// 'h' Huffman only, 'R' run-length encoding. Null on failure; the zstreambuf
// is then handed back through its close call-out, so an owned one is freed.
zstream* zstream_open(zstreambuf_t* buf, const char* mode);
// Bytes delivered (0 at the end); -1 once an input/output or data error was met.
int zstream_read(zstream* s, void* buffer, unsigned n);
// Bytes taken; 0 after an earlier write error.
int zstream_write(zstream* s, const void* buffer, unsigned n);
// Uncompressed position, or -1. whence 0 begin, 1 current (2 end is refused).
long zstream_seek(zstream* s, long offset, int whence);
long zstream_tell(zstream* s);
int zstream_rewind(zstream* s);
// Finishes a write stream (final block and trailer) and frees the stream in
// every case. 0, or a negative code when anything was not written or closed.
int zstream_close(zstream* s);
int zstream_flush(zstream* s, int flush_mode);
int zstream_getc(zstream* s);
int zstream_putc(zstream* s, int c);
char* zstream_gets(zstream* s, char* buffer, int n);
int zstream_puts(zstream* s, const char* text);
int zstream_ungetc(int c, zstream* s);
bool zstream_eof(zstream* s);
void zstream_clearerr(zstream* s);
int zstream_setparams(zstream* s, int level, int strategy);
// The last error code (0 none, 1 end of the data); -2 for a null stream.
int zstream_error(zstream* s);

}  // namespace zlib
