/*
 * Checks the adapters between raw streams and platform streams in both directions: TRawIStream and
 * TRawOStream present a raw stream as a platform stream, raw_vclistream and raw_vclostream the
 * reverse. The tests follow position, count and state bits across that border, where one side
 * reports trouble by exceptions or -1 and the other by bits.
 */
#include "components/foundation/zerva_raw_stream.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "support/pvarn/raw_basic_stream.h"

namespace {

using pvarn::raw_ios;
using Zervautils::TRawIStream;
using Zervautils::TRawOStream;

TEST(RawIStreamTest, ReadsShortAtTheEndAndSeeksBackToReadAgain) {
  std::istringstream text("abcdef");
  pvarn::raw_basic_istream<char> raw(&text, false);
  TRawIStream stream(&raw);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 8), 6);
  EXPECT_EQ(raw.state(), raw_ios::eofbit | raw_ios::failbit);
  // A successful seek also clears the end and fail bits left by the short read, so reading can
  // resume at "c".
  EXPECT_EQ(stream.Seek(int64_t{2}, soBeginning), 2);
  EXPECT_EQ(raw.state(), raw_ios::goodbit);
  EXPECT_EQ(stream.Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "cd");

  // An unknown origin returns -1 and leaves the state good, whereas a seek that the raw stream
  // itself cannot do sets the fail bit in the next test.
  EXPECT_EQ(stream.Seek(int64_t{0}, static_cast<TSeekOrigin>(7)), -1);
  EXPECT_EQ(raw.state(), raw_ios::goodbit);
  try {
    stream.Write("x", 1);
    FAIL();
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message, "Attempt to write into a read-only stream");
  }
}

TEST(RawIStreamTest, AFailedSeekSetsTheFailBit) {
  // A raw stream that cannot seek at all.
  struct Unseekable : pvarn::raw_istream {
    std::size_t read_data(void*, std::size_t) override { return 0; }
  } raw;
  TRawIStream stream(&raw);
  EXPECT_EQ(stream.Seek(int64_t{0}, soBeginning), -1);
  EXPECT_EQ(raw.state(), raw_ios::failbit);
}

TEST(RawOStreamTest, WritesThroughAndRefusesToRead) {
  std::ostringstream text;
  pvarn::raw_basic_ostream<char> raw(&text, false);
  TRawOStream stream(&raw);
  stream.WriteBuffer("hello", 5);
  EXPECT_EQ(text.str(), "hello");
  // Position 1 is the "e", so the write replaces that letter and the length stays five.
  EXPECT_EQ(stream.Seek(int64_t{1}, soBeginning), 1);
  stream.WriteBuffer("J", 1);
  EXPECT_EQ(text.str(), "hJllo");
  char c;
  try {
    stream.Read(&c, 1);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Attempt to read from a write-only stream");
  }
}

TEST(RawVclStreamTest, RawStreamsOverAStream) {
  TMemoryStream memory;
  {
    Zervautils::raw_vclostream out(&memory);
    out.write("0123456789", 10);
    EXPECT_EQ(out.last_count(), 10u);
    // The second argument is the origin: 0 the start, 1 the current position, 2 the end. Moving by
    // 0 from the current position just reports it.
    EXPECT_EQ(out.seek(0, 1), 10);
    EXPECT_EQ(out.seek(4, 0), 4);
    EXPECT_EQ(out.seek(0, 9), -1);
  }
  EXPECT_EQ(memory.Size(), 10);

  Zervautils::raw_vclistream in(&memory);
  // Three before the end of ten bytes is position 7, so the read of five below gets only "789".
  EXPECT_EQ(in.seek(-3, 2), 7);
  char buffer[5] = {};
  in.read(buffer, 5);
  EXPECT_EQ(in.last_count(), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(in.state(), raw_ios::eofbit | raw_ios::failbit);

  Zervautils::raw_vclistream closed(nullptr);
  EXPECT_FALSE(closed.is_open());
  EXPECT_EQ(closed.seek(0, 0), -1);

  auto* owned = new TMemoryStream();
  Zervautils::raw_vclostream owner(owned, true);
  owner.close();  // deletes the stream; the sanitizer reports a leak otherwise
}

}  // namespace
