// A file stream that never damages the file it replaces.
//
// The data go to a new file created exclusively beside the target (same
// folder, so the final rename is atomic); Commit renames it over the target.
// Destroyed without a commit, the stream deletes its own file and leaves the
// target as it was. After a commit the stream may still be read and written;
// it then works on the target. Used by every export and dump that writes a
// file.
#pragma once

#include "platform/classes/stream.h"
#include "platform/rtl/ansi_string.h"

class TSafeFileStream : public TStream {
 public:
  // EFCreateError naming target when the folder does not take a new file.
  explicit TSafeFileStream(const AnsiString& target);
  // Deletes the temporary file unless committed.
  ~TSafeFileStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;
  void SetSize(int64_t size) override;

  // Flushes the data to disk and puts the file in place of the target, with
  // the target's permissions when it existed. EWriteError with the reason
  // when that fails; the temporary file is then deleted at destruction.
  void Commit();
  bool committed() const { return committed_; }
  const AnsiString& FileName() const { return target_; }

 private:
  AnsiString target_;
  AnsiString temp_;
  int handle_ = -1;
  bool committed_ = false;
};
