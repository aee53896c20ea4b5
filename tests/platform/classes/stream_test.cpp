/*
 * Checks the stream classes against a common contract: Seek answers the new position, Read may
 * return fewer bytes than asked, and the Buffer calls raise instead. Memory streams serve both as
 * subject and as the place where other streams' output is compared. The file tests work in a
 * temporary directory of their own and must empty it before rmdir can remove it. Failures are
 * checked by exception type and, for files, by message.
 */
#include "platform/classes/stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/classes/file_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/null_stream.h"
#include "platform/classes/resource_stream.h"

namespace {

// Takes the whole buffer by its size, so zero bytes inside are kept and the current position plays
// no part.
AnsiString stream_contents(TMemoryStream& s) { return AnsiString(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size())); }

TEST(StreamTest, MemoryStreamSeeksReadsAndWrites) {
  TMemoryStream s;
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  // Positions are counted from the start: 5 - 2 = 3 here, then one step each to 4 and 5.
  EXPECT_EQ(s.Seek(-2, soFromEnd), 3);
  EXPECT_EQ(s.Seek(1, soCurrent), 4);
  EXPECT_EQ(s.Seek(int64_t{1}, soCurrent), 5);
  // Writing past the end fills the gap with zeros.
  s.Seek(int64_t{7}, soBeginning);
  s.WriteBuffer("!", 1);
  // The write at 7 leaves bytes 5 and 6 as the gap, 8 bytes in all. The length is passed because
  // the literal contains zeros.
  EXPECT_EQ(stream_contents(s), AnsiString("hello\0\0!", 8));
  char buf[4];
  s.SetPosition(6);
  // Only two bytes remain after position 6, and Read reports that without raising.
  EXPECT_EQ(s.Read(buf, 4), 2);
  s.SetSize(2);
  // The position stood at 8, beyond the new size, and is pulled back to the end.
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(stream_contents(s), "he");
  EXPECT_THROW(s.Seek(int32_t{0}, uint16_t{3}), EStreamError);
}

TEST(StreamTest, BufferHelpersRaiseOnShortTransfers) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(1);
  char buf[8];
  // Two bytes remain and three are asked for; ReadBuffer raises where Read would return the
  // shorter count.
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
  TNullStream sink;
  EXPECT_THROW(sink.ReadBuffer(buf, 1), EReadError);
  EXPECT_THROW(TResourceStream(FindClassHInstance(nullptr), "TFORM1", RT_RCDATA), EResNotFound);
}

TEST(StreamTest, CopyFromTakesACountOrTheWholeSource) {
  TMemoryStream source;
  source.WriteBuffer("0123456789", 10);
  source.SetPosition(4);
  TMemoryStream a, b;
  // With a count, copying starts at the source's current position, 4, and leaves it at 7.
  EXPECT_EQ(a.CopyFrom(&source, 3), 3);
  EXPECT_EQ(stream_contents(a), "456");
  // A count of 0 means the whole source from its beginning, so the position of 7 is disregarded
  // and all 10 bytes arrive.
  EXPECT_EQ(b.CopyFrom(&source, 0), 10);
  EXPECT_EQ(stream_contents(b), "0123456789");
  source.SetPosition(8);
  // From position 8 only two of the five bytes exist, and a short source is an error.
  EXPECT_THROW(a.CopyFrom(&source, 5), EReadError);
}

TEST(StreamTest, NullStreamCountsWhatItDiscards) {
  TNullStream s;
  s.WriteBuffer("abcd", 4);
  EXPECT_EQ(s.Size(), 4);
  EXPECT_EQ(s.Seek(int64_t{-1}, soEnd), 3);
  // The position is 3 of 4, yet nothing can be read back; the null buffer is accepted because no
  // byte is stored.
  EXPECT_EQ(s.Read(nullptr, 10), 0);
}

TEST(StreamTest, FileStreamCreatesOpensAndReportsFailures) {
  char dir[] = "/tmp/zerva_streamXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const AnsiString path = AnsiString(dir) + "/data.bin";
  {
    TFileStream out(path, fmCreate);
    out.WriteBuffer("0123456789", 10);
    EXPECT_EQ(out.Seek(int64_t{-4}, soEnd), 6);
    // Cuts off the last two of ten bytes, which is why the copy ends in "7".
    out.SetSize(8);
    EXPECT_EQ(out.Size(), 8);
  }
  EXPECT_TRUE(FileExists(path));
  TMemoryStream copy;
  {
    TFileStream in(path, fmOpenRead | fmShareDenyWrite);
    copy.LoadFromStream(&in);
  }
  EXPECT_EQ(stream_contents(copy), "01234567");
  try {
    TFileStream missing(AnsiString(dir) + "/none", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    // Only the beginning is compared, since the system's own reason follows it.
    EXPECT_EQ(e.Message.find("Cannot open file \"" + AnsiString(dir) + "/none\". "), 0u);
  }
  EXPECT_THROW(TFileStream(AnsiString(dir) + "/no/such/dir", fmCreate), EFCreateError);
  EXPECT_TRUE(DeleteFile(path));
  EXPECT_FALSE(FileExists(path));
  rmdir(dir);
}

// A read that fails raises, naming the file at the end of its links with
// the system's reason; it never answers 0 as the end would. Every read of
// /proc/self/mem at its start fails with EIO.
TEST(StreamTest, FileStreamRaisesAFailedRead) {
  // /proc/self is a link to the directory of the running process, so the expected name contains
  // the process id and not "self".
  const AnsiString named =
      "Cannot read file \"/proc/" + AnsiString(std::to_string(::getpid())) + "/mem\". Input/output error";
  TFileStream file("/proc/self/mem", fmOpenRead);
  char buffer[16];
  const std::function<void()> reads[] = {
      [&] { file.Read(buffer, sizeof buffer); },
      [&] { file.ReadBuffer(buffer, sizeof buffer); },
  };
  for (const auto& read : reads) {
    try {
      read();
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message, named);
    }
  }
}

// Only a regular file is opened, in every mode: a FIFO nobody reads or
// writes is refused at once (a read by name names the read's rule, a
// create or an open for writing the save's), and stays a FIFO.
TEST(StreamTest, FileStreamRefusesAFifoInEveryMode) {
  char dir[] = "/tmp/zerva_streamXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const AnsiString fifo = AnsiString(dir) + "/feed";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const AnsiString named = "Cannot open file \"" + fifo + "\". It is a FIFO (named pipe); ";
  const struct {
    uint16_t mode;
    AnsiString message;
  } cases[] = {
      {fmOpenRead, named + "a read takes only a regular file"},
      {fmOpenWrite, named + "a save replaces only a regular file or makes a new one"},
      {fmOpenReadWrite, named + "a save replaces only a regular file or makes a new one"},
      {fmCreate, "Cannot create file \"" + fifo +
                     "\". It is a FIFO (named pipe); a save replaces only a regular file or "
                     "makes a new one"},
  };
  alarm(20);  // a wait for the other end ends the program
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    try {
      TFileStream stream(fifo, c.mode);
      ADD_FAILURE() << "opened";
    } catch (const EFCreateError& e) {
      // Together with the check in the other handler this ties the exception type to the mode:
      // fmCreate must raise EFCreateError, the opening modes EFOpenError.
      EXPECT_EQ(c.mode, fmCreate);
      EXPECT_EQ(e.Message, c.message);
    } catch (const EFOpenError& e) {
      EXPECT_NE(c.mode, fmCreate);
      EXPECT_EQ(e.Message, c.message);
    }
  }
  // Cancels the pending alarm, which would otherwise end the program during a later test.
  alarm(0);
  struct stat st;
  EXPECT_TRUE(stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  unlink(fifo.c_str());
  rmdir(dir);
}

TEST(StreamTest, ResourceHeaderIsSkippedOrRefused) {
  // The length is explicit because of the zero bytes. The last 4 of the 20 bytes are "TPF0", so a
  // skipped header leaves the position at 16.
  const AnsiString header("\xFF\x0A\x00TFORM1\x00\x30\x10\x04\x00\x00\x00TPF0", 20);
  TMemoryStream s;
  s.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
  s.SetPosition(0);
  s.ReadResHeader();
  EXPECT_EQ(s.Position(), 16);
  // The first lacks the leading 0xFF, the second differs from the good header in its second byte,
  // and the third ends before a zero closes the name.
  const AnsiString bad[] = {AnsiString("TPF0"), AnsiString("\xFF\x0B\x00X\x00", 5), AnsiString("\xFF\x0A\x00XY", 5)};
  for (const AnsiString& b : bad) {
    TMemoryStream t;
    t.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    t.SetPosition(0);
    EXPECT_THROW(t.ReadResHeader(), EReadError);
  }
}

}  // namespace
