// The compression of the storage file's sections.
//
// Dimension value blocks are zlib streams made in memory (level 9). Braids
// and fact planes are gzip streams: GzipWriter deflates a column piece by
// piece with FastDeflate into a sink (a temporary file or the output),
// GzipReader inflates a mapped or in-memory gzip stream piece by piece with
// zlib. zlib failures raise storage_zlib_error with zlib's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace KVOLAP {

// Braids and planes are not deflated at the level 9 of the original writer
// but by FastDeflate, an encoder of zlib level 1's class: any reader inflates
// all of them, and the higher levels buy a few per cent of size for many
// times the time (on some byte planes level 9 searches its match chains for
// seconds). Measured on one core for 3M records of three dimensions (230,
// 231 and 6 values, one braid) and six facts of whole numbers: 34.7 MB in
// 1.4 s at level 1, 32.9 MB in 33 s at level 9 (5% smaller, 24 times the
// time); the peer case of a real table was 2% smaller. FastDeflate in place
// of zlib's level 1, for 3M records and six facts of prices and whole
// numbers: 32.3 MB rather than 32.6 MB, and the save's deflating takes 0.4 s
// rather than 1.0 s. A conscious difference from the original; keep it.

// zlib stream of n bytes at level 9. Throws storage_zlib_error.
std::vector<unsigned char> compress_values(const void* bytes, std::size_t n);

// Inflates a zlib stream into exactly `expected` bytes. Output beyond
// `expected` raises storage_zlib_error -5 (buffer error), incomplete or
// damaged data -3 (data error), fewer bytes storage_error 0x80007. The result
// grows with the data, so a false `expected` allocates nothing it does not get.
std::vector<unsigned char> inflate_values(const std::vector<unsigned char>& compressed,
                                          std::uint32_t expected);

class GzipWriter {
 public:
  // Takes the stream's bytes in order, piece by piece.
  using Sink = std::function<void(const unsigned char* bytes, std::size_t n)>;
  // Deflates into `sink`; errors it raises pass unchanged.
  explicit GzipWriter(Sink sink);
  ~GzipWriter();
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;

  void add(const void* bytes, std::size_t n);
  // Ends the gzip stream; the writer takes nothing more.
  void finish();

 private:
  struct state;
  Sink sink_;
  std::unique_ptr<state> s_;
};

class GzipReader {
 public:
  // Reads the gzip stream in [bytes, bytes + n); the bytes must outlive the reader.
  GzipReader(const unsigned char* bytes, std::uint64_t n);
  ~GzipReader();
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  // Inflates up to `capacity` bytes; answers the bytes produced. Fewer than
  // asked means the stream ended (ended()) or its data ran out (truncated()).
  // Damaged data raises storage_zlib_error.
  std::size_t read(unsigned char* out, std::size_t capacity);
  bool ended() const { return ended_; }
  bool truncated() const { return truncated_; }
  // After the expected content: 0 when the stream ends right here, 1 when more
  // content follows, -1 when its data ran out before its end.
  int finish();

 private:
  struct state;
  std::unique_ptr<state> s_;
  const unsigned char* next_;
  std::uint64_t remaining_;
  bool ended_ = false;
  bool truncated_ = false;
};

}  // namespace KVOLAP
