/*
 * Checks gzip reading and writing at two levels: the stream classes with state bits and
 * exceptions, and the zstream functions with return codes beneath them. Helpers build a writer
 * over a std::ostream or a reader over a byte string, and most tests send data through both.
 * Closing is part of writing, since the trailer goes out only then. Besides round trips, the tests
 * cover exchange with the gzip tool, damaged input, failing sinks, seeking, and who frees the
 * buffers.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/pvarn/raw_basic_stream.h"
#include "support/pvarn/raw_zstream.h"
#include "support/pvarn/zstreambuf.h"

namespace {

using pvarn::raw_ios;
using pvarn::raw_istream;
using pvarn::raw_ostream;
using GzReader = pvarn::raw_basic_zstream<raw_istream>;
using GzWriter = pvarn::raw_basic_zstream<raw_ostream>;

// Compressible text with random stretches, so that blocks of every kind occur.
std::string sample(std::size_t n, unsigned seed = 1) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::string s;
  s.reserve(n);
  while (s.size() < n) {
    if (rng() % 3 == 0)
      for (int i = 0; i < 200; ++i) s += static_cast<char>(rng());
    else
      s += "record " + std::to_string(rng() % 1000) + ";value=" + std::to_string(rng() % 7) + "\n";
  }
  s.resize(n);
  return s;
}

// The writer takes over the wrapper and the wrapper its buffer, but the std::ostream stays the
// caller's and must outlive the writer.
std::unique_ptr<GzWriter> open_writer(std::ostream& out, const char* mode = "w") {
  auto* holder =
      new zlib::basic_streamwrap(new zlib::ostdstream_zstreambuf<std::ostream>(out, true), mode);
  return std::make_unique<GzWriter>(holder, true);
}

std::unique_ptr<GzReader> open_reader(const std::string& bytes, const char* mode = "r") {
  auto source =
      std::make_unique<pvarn::raw_basic_istream<char>>(new std::istringstream(bytes), true);
  // The holder refers to the source, which remains in its unique_ptr meanwhile; if opening throws,
  // the source is still freed. The reader takes it over in the next step.
  auto* holder = new zlib::basic_streamwrap(new zlib::irawstream_zstreambuf(*source, true), mode);
  return std::make_unique<GzReader>(holder, true, source.release());
}

std::string compress(const std::string& data, const char* mode = "w") {
  std::ostringstream out;
  auto w = open_writer(out, mode);
  w->write(data.data(), data.size());
  // Must come before the text is taken from out, or the final block and trailer would be missing.
  w->close();
  EXPECT_EQ(w->state(), raw_ios::closed);
  return out.str();
}

// Everything the reader delivers; its state after the end in *state.
std::string decompress(const std::string& bytes, int* state = nullptr) {
  auto r = open_reader(bytes);
  std::string out;
  char buf[7000];  // not a multiple of the internal block size
  // A short read ends the loop. Data that is an exact multiple of 7000 bytes takes one more read,
  // which delivers nothing.
  do {
    r->read(buf, sizeof buf);
    out.append(buf, r->last_count());
  } while (r->last_count() == sizeof buf);
  if (state) *state = r->state();
  return out;
}

// A file in the system temp folder, removed when done.
class TempFile {
 public:
  TempFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/zerva_gz_XXXXXX";
    // Creates the file and replaces the X's in path_ with the name chosen, which is why path_ must
    // be writable.
    const int fd = mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    // The descriptor isn't needed further: the methods and the shell commands open the file by its
    // path.
    close(fd);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }
  void write(const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a command reads it.
    std::ofstream(path_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

bool have_gzip() {
  return std::system("command -v gzip >/dev/null 2>&1") == 0;
}

int run(const std::string& command) {
  return std::system(command.c_str());
}

TEST(GzipStream, EmptyStreamIsHeaderFinalBlockAndTrailer) {
  // Ten bytes of header, two for an empty final block, and eight zero bytes of checksum and
  // length. The size is given because the text contains zeros.
  const std::string expected("\x1F\x8B\x08\0\0\0\0\0\0\x0B\x03\0\0\0\0\0\0\0\0\0", 20);
  EXPECT_EQ(compress(""), expected);
}

TEST(GzipStream, RoundTripsLargeDataInEveryMode) {
  const std::string data = sample(1 << 20);
  for (const char* mode : {"w", "w9", "w1", "wf", "wh", "wR", "a"}) {
    SCOPED_TRACE(mode);
    int state = 0;
    EXPECT_EQ(decompress(compress(data, mode), &state), data);
    EXPECT_EQ(state, raw_ios::eofbit | raw_ios::failbit);  // the plain end of the data
  }
}

TEST(GzipStream, SystemGzipReadsWhatWeWrite) {
  if (!have_gzip()) GTEST_SKIP() << "no gzip tool";
  const std::string data = sample(3 << 20, 7);
  TempFile packed, unpacked;
  // Two complete members one after the other; gzip unpacks them as one text.
  packed.write(compress(data) + compress("tail"));
  ASSERT_EQ(run("gzip -t < " + packed.path()), 0);
  ASSERT_EQ(run("gzip -dc < " + packed.path() + " > " + unpacked.path()), 0);
  EXPECT_EQ(unpacked.read(), data + "tail");
}

TEST(GzipStream, ReadsWhatSystemGzipWrites) {
  if (!have_gzip()) GTEST_SKIP() << "no gzip tool";
  const std::string data = sample(3 << 20, 9);
  TempFile plain;
  plain.write(data);
  TempFile packed;
  // From a file, gzip stores the file name in the header.
  ASSERT_EQ(run("gzip -9 -c " + plain.path() + " > " + packed.path()), 0);
  const std::string gz = packed.read();
  // Byte 3 holds the flags, and 0x08 says a file name follows. Without it the next check would not
  // exercise skipping the name.
  ASSERT_NE(gz[3] & 0x08, 0);
  EXPECT_EQ(decompress(gz), data);
  // Members one after the other read as one stream, whoever wrote them.
  EXPECT_EQ(decompress(gz + compress("ours") + gz), data + "ours" + data);
}

TEST(GzipStream, PlainBytesPassThroughUnchanged) {
  // The last input is only the first byte of the gzip magic, so the reader must look ahead and
  // then still deliver it as plain data.
  for (const std::string& plain : {std::string("plain text, no gzip magic"), std::string("x"),
                                   std::string(), std::string("\x1F", 1)}) {
    int state = 0;
    EXPECT_EQ(decompress(plain, &state), plain);
    EXPECT_EQ(state, raw_ios::eofbit | raw_ios::failbit);
  }
}

TEST(GzipStream, OptionalHeaderFieldsAreSkipped) {
  const std::string body = compress("payload").substr(10);  // deflate data and trailer
  // Flags: header CRC, extra field, name, comment.
  const std::string header(
      "\x1F\x8B\x08\x1E\0\0\0\0\0\x03"
      "\x03\0xyz"
      "name\0"
      "comment\0"
      "\x12\x34",
      10 + 5 + 5 + 8 + 2);
  // Flag byte 0x1E is 0x02 + 0x04 + 0x08 + 0x10, the four optional fields. The sizes add up the
  // fixed part (10), the extra field with its two length bytes (5), name and comment with their
  // zeros (5 and 8) and the header CRC (2).
  EXPECT_EQ(decompress(header + body), "payload");
}

TEST(GzipStream, BytesAfterTheLastMemberAreIgnored) {
  int state = 0;
  // The trailing text lacks the gzip magic, so it ends the data quietly. A cut member that has the
  // magic is an error, as the next test shows.
  EXPECT_EQ(decompress(compress("abc") + "not gzip", &state), "abc");
  EXPECT_EQ(state, raw_ios::eofbit | raw_ios::failbit);
}

// Damage is an error (bad bit), never a quiet end of the data.
TEST(GzipStream, DamagedDataMakesTheReaderBad) {
  const std::string data = sample(200000, 3);
  const std::string gz = compress(data);
  std::string bad_crc = gz;
  // The trailer is four bytes of CRC and four of length, so the eighth byte from the end is the
  // CRC's first.
  bad_crc[gz.size() - 8] ^= 1;
  std::string bad_header = gz;
  bad_header[3] = '\x20';  // a reserved flag
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"crc", bad_crc},
      {"cut in the trailer", gz.substr(0, gz.size() - 3)},
      {"cut in the data", gz.substr(0, gz.size() / 2)},
      {"cut in the header", gz.substr(0, 6)},
      {"reserved flag", bad_header},
      {"bad member after a good one", gz + gz.substr(0, 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int state = 0;
    decompress(c.bytes, &state);
    EXPECT_NE(state & raw_ios::badbit, 0);
  }

  auto r = open_reader(bad_crc);
  r->exceptions(raw_ios::badbit);
  std::string buf(data.size(), '\0');
  // The read asks for exactly the length of the data, so the wrong checksum must be noticed
  // without another read past the end.
  EXPECT_THROW(r->read(buf.data(), buf.size()), std::ios_base::failure);
}

TEST(GzipStream, CrcMismatchMakesLaterReadsFail) {
  std::string gz = compress("hello");
  gz[gz.size() - 8] ^= 1;
  std::istringstream in(gz);
  // False leaves ownership here: the source and buffer on the stack must outlive z, which is
  // closed at the end.
  pvarn::raw_basic_istream<char> source(&in, false);
  zlib::irawstream_zstreambuf buf(source, false);
  zlib::zstream* z = zlib::zstream_open(&buf, "r");
  ASSERT_NE(z, nullptr);
  char out[16];
  EXPECT_EQ(zlib::zstream_read(z, out, sizeof out), 5);  // what came before the error
  // The error is kept: after the five good bytes, reading and seeking fail, and closing reports it
  // once more.
  EXPECT_EQ(zlib::zstream_read(z, out, sizeof out), -1);
  EXPECT_EQ(zlib::zstream_seek(z, 0, 0), -1);
  EXPECT_EQ(zlib::zstream_close(z), Z_DATA_ERROR);
}

// A std::streambuf that takes at most capacity bytes.
class LimitedBuf : public std::streambuf {
 public:
  explicit LimitedBuf(std::size_t capacity) : capacity_(capacity) {}
  std::string data;

 protected:
  // A short count tells the caller that the sink is full. Both write paths stop at capacity_, so
  // data never grows beyond it and the subtraction can't wrap.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const auto room = static_cast<std::streamsize>(capacity_ - data.size());
    const std::streamsize taken = std::min(n, room);
    data.append(s, static_cast<std::size_t>(taken));
    return taken;
  }
  // There is no put area, so single characters arrive here one by one.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()) || data.size() >= capacity_)
      return traits_type::eof();
    data += traits_type::to_char_type(c);
    return c;
  }

 private:
  std::size_t capacity_;
};

TEST(GzipStream, FailedTrailerIsAnErrorNotSuccess) {
  // Header (10) and final block (2) fit; the trailer (8) does not.
  LimitedBuf sink(15);
  std::ostream out(&sink);
  auto w = open_writer(out);
  w->close();
  EXPECT_EQ(w->state(), raw_ios::badbit);  // not closed: the failure stays visible
  // The failure does not hold the writer open for good; closing again reaches the closed state.
  w->close();
  EXPECT_EQ(w->state(), raw_ios::closed);

  LimitedBuf sink2(15);
  std::ostream out2(&sink2);
  auto masked = open_writer(out2);
  masked->exceptions(raw_ios::badbit);
  // With the bad bit in the mask, the same failure is thrown instead of only being recorded.
  EXPECT_THROW(masked->close(), std::ios_base::failure);

  LimitedBuf sink3(15);
  std::ostream out3(&sink3);
  zlib::ostdstream_zstreambuf<std::ostream> buf(out3, false);
  zlib::zstream* z = zlib::zstream_open(&buf, "w");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(zlib::zstream_close(z), Z_ERRNO);
}

// Takes everything, but fails to flush.
class UnflushableBuf : public std::stringbuf {
 protected:
  // The string buffer accepts each write, so only the flush can reveal the trouble; -1 makes the
  // ostream set its bad bit.
  int sync() override { return -1; }
};

TEST(GzipStream, FailedFlushOfTheStandardStreamIsAnError) {
  UnflushableBuf sink;
  std::ostream out(&sink);
  zlib::ostdstream_zstreambuf<std::ostream> buf(out, false);
  zlib::zstream* z = zlib::zstream_open(&buf, "w");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(zlib::zstream_close(z), Z_ERRNO);
}

TEST(GzipStream, FailedWriteStaysAnError) {
  LimitedBuf sink(1000);
  std::ostream out(&sink);
  auto w = open_writer(out, "w0");  // stored: the output grows with the input
  const std::string data = sample(100000);
  w->write(data.data(), data.size());
  // 100000 stored bytes far exceed the 1000 the sink takes, so the failure already appears during
  // the write.
  EXPECT_NE(w->state() & raw_ios::badbit, 0);
  w->close();
  EXPECT_NE(w->state(), raw_ios::closed);
}

// A sink whose close fails, by code or by exception.
class FailingClose : public zlib::basic_zstreambuf {
 public:
  FailingClose(bool throws) : basic_zstreambuf(false), throws_(throws) {}
  int write(const void*, int n) override { return n; }
  // Fails in one of two ways after accepting the data, so a result other than success can come
  // only from closing.
  int close() override {
    if (throws_) throw std::runtime_error("flush failed");
    return -1;
  }
  int error(bool) override { return 0; }

 private:
  bool throws_;
};

TEST(GzipStream, FailedCloseOfTheSinkIsReported) {
  for (bool throws : {false, true}) {
    FailingClose buf(throws);
    zlib::zstream* z = zlib::zstream_open(&buf, "w");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(zlib::zstream_write(z, "abc", 3), 3);
    // An exception from the sink's close is turned into -1 and does not leave the function, unlike
    // one thrown while opening.
    EXPECT_EQ(zlib::zstream_close(z), -1) << throws;
  }
}

// An owned buffer whose open fails; the sanitizer's leak check sees that it is freed.
class FailingOpen : public zlib::basic_zstreambuf {
 public:
  FailingOpen(bool throws, int* deaths)
      : basic_zstreambuf(true), throws_(throws), deaths_(deaths) {}
  // Counts into an int outside the object, since the object is gone when the test looks.
  ~FailingOpen() override { ++*deaths_; }
  int write(const void*, int n) override { return n; }
  int open() override {
    if (throws_) throw std::runtime_error("cannot open");
    return -1;
  }
  int error(bool) override { return 0; }

 private:
  bool throws_;
  int* deaths_;
};

TEST(GzipStream, OwnedBufferIsFreedWhenTheOpenFails) {
  int deaths = 0;
  // Ownership passes with the call even when it fails. Three ways are tried: open returns -1, open
  // throws and the exception comes through, and the mode text has neither "r" nor "w".
  EXPECT_EQ(zlib::zstream_open(new FailingOpen(false, &deaths), "w"), nullptr);
  EXPECT_THROW(zlib::zstream_open(new FailingOpen(true, &deaths), "w"), std::runtime_error);
  EXPECT_EQ(zlib::zstream_open(new FailingOpen(false, &deaths), "x"), nullptr);  // no mode
  EXPECT_EQ(deaths, 3);
}

TEST(GzipStream, WriteSeeksGoForwardOnly) {
  std::ostringstream out;
  {
    zlib::ostdstream_zstreambuf<std::ostream> buf(out, false);
    zlib::zstream* z = zlib::zstream_open(&buf, "w");
    zlib::zstream_write(z, "abc", 3);
    // The last argument is the origin: 0 the start, 1 the current position, 2 the end. After "abc"
    // the position is 3, so going to 1 or back by 1 is refused, and 100 further gives 103.
    EXPECT_EQ(zlib::zstream_seek(z, 0, 2), -1);
    EXPECT_EQ(zlib::zstream_seek(z, 1, 0), -1);
    EXPECT_EQ(zlib::zstream_seek(z, -1, 1), -1);
    EXPECT_EQ(zlib::zstream_seek(z, 100, 1), 103);
    EXPECT_EQ(zlib::zstream_seek(z, 40000, 0), 40000);
    EXPECT_EQ(zlib::zstream_tell(z), 40000);
    zlib::zstream_write(z, "def", 3);
    EXPECT_EQ(zlib::zstream_close(z), Z_OK);
  }
  // The skipped stretch is written as zeros, from offset 3 up to 40000.
  EXPECT_EQ(decompress(out.str()), "abc" + std::string(40000 - 3, '\0') + "def");
}

TEST(GzipStream, ReadSeeksSkipAndRewind) {
  const std::string data = sample(100000, 5);
  for (const std::string& bytes : {compress(data), data}) {  // compressed and transparent
    auto r = open_reader(bytes);
    char buf[10];
    EXPECT_EQ(r->seek(50000, 0), 50000);
    r->read(buf, 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(50000, 10));
    // Reading ten bytes moved the position to 50010, so 20 back is 49990.
    EXPECT_EQ(r->seek(-20, 1), 49990);
    r->read(buf, 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(49990, 10));
    // Seeking from the end is refused for reading as well.
    EXPECT_EQ(r->seek(0, 2), -1);
    EXPECT_EQ(r->seek(-1, 0), -1);
    // After the end has been read, positioning again works.
    std::string rest(data.size(), '\0');
    // Asks for more than is left, so the read runs into the end and sets the end and fail bits;
    // clear() removes them before the next seek.
    r->read(rest.data(), rest.size());
    r->clear();
    EXPECT_EQ(r->seek(5, 0), 5);
    r->read(buf, 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(5, 10));
    EXPECT_EQ(r->seek(data.size() + 1, 0), -1);  // beyond the end
  }
}

TEST(GzipStream, ModeTextDecides) {
  EXPECT_EQ(decompress(compress("abc")), "abc");
  auto r = open_reader(compress("abc"), "r9");  // a level is ignored for reading
  char buf[3];
  r->read(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");

  std::istringstream in("x");
  pvarn::raw_basic_istream<char> source(&in, false);
  try {
    // The owned stream buffer is freed by the failed open (no leak).
    zlib::basic_streamwrap w(new zlib::irawstream_zstreambuf(source, true), "x9");
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Cannot perform operation on closed zstream");
  }
  zlib::basic_streamwrap w;
  // A wrapper built without arguments counts as closed. With false the check does not throw; by
  // default it does.
  zlib::check_zstream_state(&w, false);
  EXPECT_THROW(zlib::check_zstream_state(&w), std::logic_error);

  auto closed = open_reader(compress("abc"));
  closed->close();
  try {
    closed->seek(0, 0);
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Cannot perform operation on closed zstream");
  }
}

TEST(GzipStream, BytesAndLines) {
  std::ostringstream out;
  zlib::ostdstream_zstreambuf<std::ostream> wbuf(out, false);
  zlib::zstream* w = zlib::zstream_open(&wbuf, "w");
  EXPECT_EQ(zlib::zstream_puts(w, "one\ntwo"), 7);
  EXPECT_EQ(zlib::zstream_putc(w, '!'), '!');
  // Changes the compression settings in the middle of the stream; the data on both sides must
  // still read back as one text.
  EXPECT_EQ(zlib::zstream_setparams(w, 9, 0), Z_OK);
  EXPECT_EQ(zlib::zstream_close(w), Z_OK);

  std::istringstream in(out.str());
  pvarn::raw_basic_istream<char> source(&in, false);
  zlib::irawstream_zstreambuf rbuf(source, false);
  zlib::zstream* r = zlib::zstream_open(&rbuf, "r");
  char line[16];
  EXPECT_STREQ(zlib::zstream_gets(r, line, sizeof line), "one\n");
  EXPECT_EQ(zlib::zstream_getc(r), 't');
  // The byte pushed back need not be the one read, so the next line starts with "T" and becomes
  // "Two!".
  EXPECT_EQ(zlib::zstream_ungetc('T', r), 'T');
  EXPECT_EQ(zlib::zstream_ungetc('U', r), -1);  // one byte only
  EXPECT_STREQ(zlib::zstream_gets(r, line, sizeof line), "Two!");
  EXPECT_TRUE(zlib::zstream_eof(r));
  EXPECT_EQ(zlib::zstream_ungetc('!', r), '!');
  // The pushed-back byte ends the end-of-data state until it has been read; the read after that
  // gives -1 again.
  EXPECT_FALSE(zlib::zstream_eof(r));
  EXPECT_EQ(zlib::zstream_getc(r), '!');
  EXPECT_EQ(zlib::zstream_getc(r), -1);
  EXPECT_EQ(zlib::zstream_gets(r, line, sizeof line), nullptr);
  EXPECT_EQ(zlib::zstream_write(r, "x", 1), Z_STREAM_ERROR);  // wrong mode
  // The refused write leaves no lasting error, so closing still succeeds.
  EXPECT_EQ(zlib::zstream_close(r), Z_OK);
}

}  // namespace
