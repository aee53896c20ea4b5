/*
 * Exercises a wrapper that lets a forward-only stream be sought backwards over the bytes it has
 * kept since caching began. The source used here refuses real seeks and counts the bytes it hands
 * out, so a test can tell the cache from a new read. The fixture takes five bytes before it starts
 * caching, which makes position 5 the earliest one that can be reached again.
 */
#include "components/foundation/stream_cacher.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

#include "components/foundation/zerva_exceptions.h"

namespace {

// A stream that can only be read forward; it counts the bytes handed out.
class ForwardOnly : public TStream {
 public:
  // Each byte holds its own position modulo 256, so for positions below 256 the value read tells
  // directly where it came from.
  explicit ForwardOnly(int size) : data_(size) { std::iota(data_.begin(), data_.end(), uint8_t{0}); }
  int32_t Read(void* buffer, int32_t count) override {
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(data_.size()) - position_);
    std::copy_n(data_.begin() + position_, n, static_cast<uint8_t*>(buffer));
    position_ += n;
    bytes_read += n;
    return n;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    // A zero offset from the current position is only a question for the position, so it is
    // allowed even here.
    if (offset != 0 || origin != soCurrent) throw std::logic_error("forward-only stream seeked");
    return position_;
  }
  using TStream::Seek;

  int64_t bytes_read = 0;

 private:
  std::vector<uint8_t> data_;
  int32_t position_ = 0;
};

std::vector<uint8_t> read_bytes(TStream& s, int count) {
  std::vector<uint8_t> out(count);
  // Cut down to what was really read, so a short read shows in the size of the result.
  out.resize(s.Read(out.data(), count));
  return out;
}

class StreamCacherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    read_bytes(cacher, 5);  // not cached
    cacher.BeginCaching();
  }
  void TearDown() override { cacher.EndCaching(); }

  ForwardOnly inner{10000};
  TStreamCacher cacher{&inner};
};

TEST_F(StreamCacherTest, SeeksBackIntoTheCacheWithoutRereading) {
  const auto first = read_bytes(cacher, 10);
  EXPECT_EQ(first.front(), 5);
  EXPECT_EQ(cacher.Seek(int64_t{5}, soBeginning), 5);
  EXPECT_EQ(read_bytes(cacher, 10), first);
  EXPECT_EQ(inner.bytes_read, 15);
  // Partly from the cache, partly from the inner stream.
  EXPECT_EQ(cacher.Seek(int64_t{-4}, soCurrent), 11);
  // From position 11, bytes 11 to 14 come from the cache and 15 to 18 from the source, which
  // raises its count from 15 by only 4.
  const auto mixed = read_bytes(cacher, 8);
  EXPECT_EQ(mixed.front(), 11);
  EXPECT_EQ(mixed.back(), 18);
  EXPECT_EQ(inner.bytes_read, 19);
  EXPECT_EQ(cacher.Write("x", 1), 0);
}

TEST_F(StreamCacherTest, SeeksForwardAndToTheEndReadAhead) {
  EXPECT_EQ(cacher.Seek(int64_t{100}, soBeginning), 100);
  EXPECT_EQ(read_bytes(cacher, 1).front(), 100);
  // A null buffer moves the position without copying: 101 plus 9 gives 110.
  EXPECT_EQ(cacher.Read(nullptr, 9), 9);
  EXPECT_EQ(cacher.Position(), 110);

  EXPECT_EQ(cacher.Seek(int64_t{0}, soEnd), 10000);
  EXPECT_EQ(inner.bytes_read, 10000);
  // The seek to the end has read everything into the cache, so going back by one costs no further
  // read.
  EXPECT_EQ(cacher.Seek(int64_t{-1}, soEnd), 9999);
  EXPECT_EQ(inner.bytes_read, 10000);
  EXPECT_EQ(cacher.Seek(int64_t{20000}, soBeginning), 10000);  // a short inner stream stops at its end
  EXPECT_EQ(cacher.Seek(int64_t{5}, soBeginning), 5);
  EXPECT_EQ(read_bytes(cacher, 2), (std::vector<uint8_t>{5, 6}));
}

TEST_F(StreamCacherTest, BadSeeksRaiseAndChangeNothing) {
  read_bytes(cacher, 3);
  // The position is 8 and the cache starts at 5. Code 203 is for targets before that start, such
  // as 4 or 8 - 10 = -2. Code 202 is for an offset whose sign cannot fit its origin, and it takes
  // precedence: -1 from the beginning is also before the cache but gives 202.
  struct Case {
    int64_t offset;
    TSeekOrigin origin;
    int code;
    const char* message;
  } cases[] = {
      {4, soBeginning, 203, "Can not move to position (4) that before position where caching start."},
      {-10, soCurrent, 203, "Can not move to position (-2) that before position where caching start."},
      {-1, soBeginning, 202, "Invalid Offset value (-1) for Origin (0) in Seek operation."},
      {1, soEnd, 202, "Invalid Offset value (1) for Origin (2) in Seek operation."},
      {0, static_cast<TSeekOrigin>(3), 201, "Invalid Origin value (3) in Seek operation."},
  };
  for (const Case& c : cases) {
    try {
      cacher.Seek(c.offset, c.origin);
      ADD_FAILURE() << c.message;
    } catch (const OLAPException& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
      EXPECT_EQ(e.Message, c.message);
      EXPECT_EQ(c.code == 203, dynamic_cast<const EOLAPOutOfRange*>(&e) != nullptr);
    }
    EXPECT_EQ(cacher.Position(), 8);
  }
  // Still 5 + 3, so none of the refused seeks read ahead before raising.
  EXPECT_EQ(inner.bytes_read, 8);
}

TEST(StreamCacherNestingTest, TheCacheLivesUntilTheOutermostEnd) {
  ForwardOnly inner(100);
  TStreamCacher cacher(&inner);
  cacher.BeginCaching();
  cacher.BeginCaching();
  read_bytes(cacher, 10);
  cacher.EndCaching();
  // The inner EndCaching has only lowered the nesting, so the bytes kept since position 0 are
  // still there.
  EXPECT_EQ(cacher.Seek(int64_t{0}, soBeginning), 0);
  cacher.EndCaching();
  // Not caching: straight through to the inner stream, which cannot seek.
  EXPECT_EQ(read_bytes(cacher, 1).front(), 10);
  EXPECT_THROW(cacher.Seek(int64_t{0}, soBeginning), std::logic_error);
  cacher.EndCaching();  // unbalanced: nothing
}

}  // namespace
