// Streams over files of the operating system.
//
// TFileStream opens (or creates) a file by name, reads, writes and seeks it,
// and closes it when destroyed.
// Mode: fmCreate, or fmOpenRead / fmOpenWrite / fmOpenReadWrite combined with
// a share flag. Share flags are accepted for compatibility; Linux has no
// mandatory sharing locks, so they restrict nothing.
#pragma once

#include "platform/classes/stream.h"

enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

class TFileStream : public TStream {
 public:
  // EFCreateError or EFOpenError naming the file, with the system's reason
  // when it cannot be created or opened. Only a regular file is opened: a
  // folder, FIFO, socket or device (at the end of links) is refused at
  // once, never waited on (pvarn::open_regular_file).
  TFileStream(const AnsiString& file_name, uint16_t mode);
  ~TFileStream() override;

  // EReadError naming the file, with the system's reason, when the read
  // fails: a failed read is never taken for the end of the file.
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;
  // EOSError when the file cannot be cut or grown.
  void SetSize(int64_t size) override;
  const AnsiString& FileName() const { return file_name_; }

 private:
  AnsiString file_name_;
  int handle_ = -1;
};

bool FileExists(const AnsiString& file_name);
bool DeleteFile(const AnsiString& file_name);
