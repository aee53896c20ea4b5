/*
 * Checks how raw streams turn the result of a transfer into state bits, and state bits into
 * exceptions. MemSource and MemSink supply the virtual transfer functions from memory and count
 * their calls, so a test can tell a refused transfer from an empty one. The later tests wrap
 * standard streams instead and check ownership, closing, seeking and that both objects agree on
 * their state.
 */
#include "support/pvarn/raw_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/pvarn/raw_basic_stream.h"

namespace {

using pvarn::raw_ios;

// A byte source over a string; can throw, or set end of file from inside.
class MemSource : public pvarn::raw_istream {
 public:
  explicit MemSource(std::string data) : data_(std::move(data)) {}
  int calls = 0;
  bool throw_next = false;
  bool mark_eof_inside = false;

 protected:
  // A count below n is the only sign that the data has run out. The throw comes before pos_ moves,
  // so a failed call consumes nothing.
  std::size_t read_data(void* buffer, std::size_t n) override {
    ++calls;
    if (throw_next) throw std::runtime_error("source broke");
    n = std::min(n, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    // clear replaces the whole state, so the bits already set have to be passed along.
    if (mark_eof_inside) clear(state() | eofbit);  // raising is off while a transfer runs
    return n;
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

class MemSink : public pvarn::raw_ostream {
 public:
  explicit MemSink(std::size_t capacity) : capacity_(capacity) {}
  int calls = 0;
  std::string data;

 protected:
  std::size_t write_data(const void* buffer, std::size_t n) override {
    ++calls;
    // data never grows beyond capacity_ here, so the subtraction cannot wrap; a full sink returns
    // 0.
    n = std::min(n, capacity_ - data.size());
    data.append(static_cast<const char*>(buffer), n);
    return n;
  }

 private:
  std::size_t capacity_;
};

// Gives the text of an ios_base::failure, or a fixed text when nothing is thrown, so that tables
// can list both outcomes. Other exceptions pass through.
template <class F>
std::string failure_text(F f) {
  try {
    f();
  } catch (const std::ios_base::failure& e) {
    return e.what();
  }
  return "no failure";
}

TEST(RawStream, ShortReadSetsEndOfFileAndFailure) {
  MemSource s("abcd");
  char buf[10];
  s.read(buf, 10);
  EXPECT_EQ(s.last_count(), 4u);
  EXPECT_EQ(s.state(), raw_ios::eofbit | raw_ios::failbit);
  s.read(buf, 1);  // nothing more is asked of the source at end of file
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(s.last_count(), 0u);

  MemSource masked("abcd");
  // Only end of file is in the mask. The count must be stored before the exception leaves read, as
  // the check of last_count shows.
  masked.exceptions(raw_ios::eofbit);
  EXPECT_EQ(failure_text([&] { masked.read(buf, 10); }),
            "end-of-file condition on a raw stream object");
  EXPECT_EQ(masked.last_count(), 4u);
}

TEST(RawStream, FailureAloneStopsWritesButNotReads) {
  MemSource src("ab");
  // clear with an argument sets exactly that state. A read is stopped by end of file but not by
  // this bit, whereas a write is refused until the state is cleared.
  src.clear(raw_ios::failbit);
  char buf[2];
  src.read(buf, 2);
  EXPECT_EQ(src.calls, 1);
  EXPECT_EQ(src.last_count(), 2u);

  MemSink sink(10);
  sink.clear(raw_ios::failbit);
  sink.write("ab", 2);
  EXPECT_EQ(sink.calls, 0);
  sink.clear();
  sink.write("ab", 2);
  EXPECT_EQ(sink.data, "ab");
}

TEST(RawStream, ShortWriteSetsFailureOnly) {
  MemSink sink(3);
  // Three of six bytes fit. Unlike a short read, this does not set eofbit.
  sink.write("abcdef", 6);
  EXPECT_EQ(sink.last_count(), 3u);
  EXPECT_EQ(sink.state(), raw_ios::failbit);
}

TEST(RawStream, MaskedStateBitsThrowTheirTexts) {
  // The mask decides whether to throw and the state decides the text. With failure and end of file
  // both set, end of file is named; the last row throws nothing because its bit is not in the
  // mask.
  struct Case {
    int state;
    int mask;
    const char* text;
  } cases[] = {
      {raw_ios::badbit, 7, "raw stream object has badbit set"},
      {raw_ios::failbit | raw_ios::eofbit, 7, "end-of-file condition on a raw stream object"},
      {raw_ios::failbit, 6, "raw stream object has failbit set"},
      {8, 8, "raw stream object has illegal state bit set"},
      {raw_ios::failbit, raw_ios::badbit, "no failure"},
  };
  for (const auto& c : cases) {
    // Both orders must throw: setting a mask over a state that is already there, and setting a
    // state under an existing mask.
    MemSource by_mask("");
    by_mask.clear(c.state);
    EXPECT_EQ(failure_text([&] { by_mask.exceptions(c.mask); }), c.text) << c.state;
    MemSource by_clear("");
    by_clear.exceptions(c.mask);
    EXPECT_EQ(failure_text([&] { by_clear.clear(c.state); }), c.text) << c.state;
  }
}

TEST(RawStream, SourceExceptionMakesTheStreamBad) {
  MemSource quiet("abc");
  quiet.throw_next = true;
  char buf[3];
  // Without badbit in the mask the source's exception is swallowed and remains only as the state.
  EXPECT_NO_THROW(quiet.read(buf, 3));
  EXPECT_EQ(quiet.state(), raw_ios::badbit);
  EXPECT_EQ(quiet.last_count(), 0u);

  MemSource loud("abc");
  loud.throw_next = true;
  loud.exceptions(raw_ios::badbit);
  EXPECT_THROW(loud.read(buf, 3), std::runtime_error);  // the source's own exception
  EXPECT_EQ(loud.state(), raw_ios::badbit);
}

TEST(RawStream, BitsSetDuringATransferAreRaisedAfterIt) {
  MemSource s("abc");
  // The source delivers all 3 bytes asked for, so eofbit can come only from the call inside
  // read_data, not from a short count.
  s.mark_eof_inside = true;
  s.exceptions(raw_ios::eofbit);
  char buf[3];
  EXPECT_EQ(failure_text([&] { s.read(buf, 3); }), "end-of-file condition on a raw stream object");
  EXPECT_EQ(s.last_count(), 3u);  // the transfer itself completed
}

// Counts destructions in a variable outside the object, which can still be read after the stream
// is gone.
struct CountedStream : std::istringstream {
  CountedStream(const char* text, int* deaths) : std::istringstream(text), deaths(deaths) {}
  ~CountedStream() override { ++*deaths; }
  int* deaths;
};

TEST(RawStreamWrapper, DeletesAnOwnedStreamOnce) {
  int deaths = 0;
  {
    // The second argument hands over ownership: the first close deletes the stream, and neither
    // the second close nor the destructor may do so again.
    pvarn::raw_basic_istream<char> s(new CountedStream("xy", &deaths), true);
    s.close();
    s.close();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(s.is_open());
    char c;
    s.read(&c, 1);
    EXPECT_EQ(s.last_count(), 0u);
  }
  EXPECT_EQ(deaths, 1);

  // Not owned, so the wrapper's end must leave it alive. Its own destructor runs after the last
  // check, while deaths still exists because it was declared earlier.
  CountedStream borrowed("xy", &deaths);
  { pvarn::raw_basic_istream<char> s(&borrowed, false); }
  EXPECT_EQ(deaths, 1);
}

TEST(RawStreamWrapper, NullStreamIsClosedFromTheStart) {
  pvarn::raw_basic_istream<char> s(nullptr, true);
  EXPECT_EQ(s.state(), raw_ios::closed);
  char c;
  s.read(&c, 1);
  EXPECT_EQ(s.last_count(), 0u);
  EXPECT_EQ(s.seek(0, 0), -1);
}

TEST(RawBasicStream, FollowsTheStandardStream) {
  std::istringstream in("0123456789");
  pvarn::raw_basic_istream<char> s(&in, false);
  char buf[16] = {};
  s.read(buf, 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // The second argument of seek is the origin: 0 for the start, 1 for the current position, 2 for
  // the end. The result is the new absolute position, or -1 on failure.
  EXPECT_EQ(s.seek(0, 1), 4);
  EXPECT_EQ(s.seek(8, 0), 8);
  // Only 2 of the 10 characters remain after position 8.
  s.read(buf, 4);
  EXPECT_EQ(s.last_count(), 2u);
  EXPECT_EQ(s.state(), raw_ios::eofbit | raw_ios::failbit);
  EXPECT_EQ(in.rdstate(), std::ios_base::eofbit | std::ios_base::failbit);
  EXPECT_EQ(s.seek(0, 0), -1);  // not while failed
  // Also clears the wrapped stream, without which the next seek would be refused. From the end, 10
  // - 3 gives 7.
  s.clear();
  EXPECT_TRUE(in.good());
  EXPECT_EQ(s.seek(-3, 2), 7);
  s.read(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "789");

  std::ostringstream out;
  pvarn::raw_basic_ostream<char> o(&out, false);
  o.write("abc", 3);
  EXPECT_EQ(o.seek(0, 1), 3);
  EXPECT_EQ(out.str(), "abc");

  std::ostream broken(nullptr);  // no buffer: bad
  pvarn::raw_basic_ostream<char> b(&broken, false);
  // The wrapper takes over the bad state of the standard stream and adds failure, since nothing
  // was written.
  b.write("abc", 3);
  EXPECT_EQ(b.last_count(), 0u);
  EXPECT_EQ(b.state(), raw_ios::badbit | raw_ios::failbit);
}

}  // namespace
