// The compression of the storage file's sections, with libdeflate.
//
// Dimension value blocks are zlib streams, braids and fact planes gzip
// members; each is compressed and inflated whole, in memory (a reader knows
// every section's size before it inflates it). Damaged data raises
// storage_zlib_error -3 ("data error").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/work_memory.h"

namespace KVOLAP {

// Braids and planes are not deflated at the level 9 of the original writer
// but at libdeflate's level 1: any reader inflates all of them, and the
// higher levels buy a few per cent of size for much more time. Measured on
// one core for the bench's micro cube (3M records, three dimensions, six
// facts of whole numbers): 30.9 MB at level 1, 30.7 MB at 2, 30.5 MB at 3,
// 30.3 MB at 4, against 32.3 MB of this library's earlier encoder; each
// level past 1 adds about a sixth to the save's time. A conscious
// difference from the original; keep it.
inline constexpr int kColumnLevel = 1;
// Columns that are nearly all runs of one byte (high bytes of whole-number
// facts, constant planes) go at level 2, which is both faster and smaller
// on them: level 1 hashes every byte a long match covers (8.3 ms against
// 3.8 ms for a 3 MB plane of one value, 9.1 against 7.2 ms at 93% runs),
// while on other columns level 2 is the slower (13.6 against 11.0 ms at
// 78% runs, a third more on braids).
inline constexpr int kRunColumnLevel = 2;
// The share of bytes equal to the byte before them, sampled, from which a
// column counts as runs.
inline constexpr double kRunShare = 0.9;

// The share of bytes in [bytes, bytes + n) equal to the byte before them,
// from evenly spaced samples (every byte when n is small).
double run_share(const unsigned char* bytes, std::size_t n);

// zlib stream of n bytes (level 9, as the original writes value blocks).
std::vector<unsigned char> compress_values(const void* bytes, std::size_t n);

// Inflates a zlib stream into exactly `expected` bytes. Output beyond
// `expected` raises storage_zlib_error -5 (buffer error), damaged data -3,
// fewer bytes storage_error 0x80007. A false `expected` allocates no more than
// the stream can inflate to.
std::vector<unsigned char> inflate_values(const std::vector<unsigned char>& compressed,
                                          std::uint32_t expected);

// A gzip member of a whole column, in bytes()[0, size), at kRunColumnLevel
// when the column's run share reaches kRunShare and kColumnLevel otherwise.
struct compressed_column {
  work_array<unsigned char> bytes;
  std::size_t size = 0;
};
compressed_column compress_column(const unsigned char* bytes, std::size_t n);

// The zlib code of damaged data, which storage_zlib_error carries.
inline constexpr int kDamagedData = -3;

// What inflating a gzip member gave.
enum class inflated { whole, damaged, too_long };
// Inflates the gzip member in [in, in + n) into out, which holds `capacity`
// bytes; `produced` answers the bytes inflated when the member is whole.
inflated inflate_column(const unsigned char* in, std::size_t n, unsigned char* out,
                        std::size_t capacity, std::size_t& produced);
// The most bytes n bytes of deflate data inflate to: a smaller stated size
// needs no larger buffer than this.
std::uint64_t most_inflated(std::uint64_t n);

}  // namespace KVOLAP
