/*
 * Passes the stream calls on to a pvarn::replacement_file and turns its two kinds of failure,
 * thrown file_error objects and returned error numbers, into errors raised through RaiseFileError.
 */
#include "components/export/safe_file_stream.h"

#include <unistd.h>

#include "components/foundation/zerva_raise.h"
#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

TSafeFileStream::TSafeFileStream(const AnsiString& target) : target_(target) {
  try {
    file_ = std::make_unique<pvarn::replacement_file>(target);
  } catch (const pvarn::file_error& e) {
    RaiseFileError(e);
  }
}

// Defined here because the header just declares replacement_file, and unique_ptr needs the
// complete type to delete it.
TSafeFileStream::~TSafeFileStream() = default;

bool TSafeFileStream::committed() const { return file_->committed(); }

int32_t TSafeFileStream::Read(void* buffer, int32_t count) {
  const ssize_t n = file_->read(buffer, static_cast<size_t>(count < 0 ? 0 : count));
  return n < 0 ? 0 : static_cast<int32_t>(n);
}

int32_t TSafeFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  if (const int error = file_->write(buffer, static_cast<size_t>(count))) raise_write_error(error);
  return count;
}

int64_t TSafeFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  return file_->seek(offset, whence);
}

void TSafeFileStream::SetSize(int64_t size) {
  const int64_t here = Position();
  if (const int error = file_->resize(size)) raise_write_error(error);
  // A position past the new end moves back to it, so a later write leaves no gap.
  if (here > size) Seek(size, soBeginning);
}

void TSafeFileStream::Commit() {
  // A second call does nothing, as the file is already in place.
  if (file_->committed()) return;
  try {
    file_->commit();
  } catch (const pvarn::file_error& e) {
    RaiseFileError(e);
  }
}

void TSafeFileStream::raise_write_error(int error) const {
  RaiseFileError(pvarn::file_error::of_file(pvarn::file_error::step::write, file_->path(), error));
}
