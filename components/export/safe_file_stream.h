// A file stream that never damages the file it replaces.
//
// The data go to a new file of the target's folder (pvarn::replacement_file:
// unnamed until Commit puts it in place of the target; where the file system
// has no unnamed files, a temporary that a killed process leaves for the
// next save to remove). Destroyed without a commit, the stream leaves the
// target as it was. After a commit the stream may still be read and
// written; it then works on the target. Used by every export and dump that
// writes a file. Errors name the file replaced: the target, or where its
// links lead.
#pragma once

#include <memory>

#include "platform/classes/stream.h"
#include "platform/rtl/ansi_string.h"

namespace pvarn {
class replacement_file;
}

class TSafeFileStream : public TStream {
 public:
  // EFCreateError naming the file when the folder does not take a new file,
  // it is not a regular file, or a link on the way is one a save does not
  // follow.
  explicit TSafeFileStream(const AnsiString& target);
  // Drops the new file unless committed.
  ~TSafeFileStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  // EWriteError naming the file and the system's reason when a write fails.
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;
  void SetSize(int64_t size) override;

  // Flushes the data to disk and puts the file in place of the target, with
  // the target's permission bits 0777 when it existed. EWriteError naming
  // the file and the system's reason when that fails; the new file is then
  // dropped at destruction.
  void Commit();
  bool committed() const;
  const AnsiString& FileName() const { return target_; }

 private:
  [[noreturn]] void raise_write_error(int error) const;

  AnsiString target_;
  std::unique_ptr<pvarn::replacement_file> file_;
};
