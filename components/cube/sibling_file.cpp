/*
 * Gathers text in a 64 KiB buffer that passes to the replacement file when full or flushed. The
 * buffer keeps the errno that a stream's fail state cannot carry, and write() and commit() raise
 * from it. Output still buffered when write() returns can fail only later, in commit().
 */
#include "components/cube/sibling_file.h"

#include <cerrno>

#include "components/foundation/zerva_raise.h"
#include "support/pvarn/system_error.h"

namespace {

pvarn::replacement_file open_sibling(const std::string& target) {
  try {
    return pvarn::replacement_file(target);
  } catch (const pvarn::file_error& e) {
    RaiseFileError(e);
  }
}

}  // namespace

sibling_file::file_buffer::file_buffer(pvarn::replacement_file& file)
    : file_(file), buffer_(1 << 16) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool sibling_file::file_buffer::drain() {
  if (const int error = file_.write(pbase(), static_cast<std::size_t>(pptr() - pbase()))) {
    // The pending bytes stay in the buffer, since setp() is skipped.
    if (!error_) error_ = error;
    return false;
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

sibling_file::file_buffer::int_type sibling_file::file_buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // No character to store: the call only emptied the buffer.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int sibling_file::file_buffer::sync() { return drain() ? 0 : -1; }

sibling_file::sibling_file(const std::string& target)
    : file_(open_sibling(target)), buffer_(file_), out_(&buffer_) {}

void sibling_file::raise_write_error(int error) const {
  RaiseFileError(pvarn::file_error::of_file(pvarn::file_error::step::write, file_.path(), error));
}

void sibling_file::write(const std::function<void(std::ostream&)>& produce) {
  try {
    produce(out_);
  } catch (const Exception&) {
    // Swallowed after a failed write, so that the check below raises the cause instead.
    if (!buffer_.error()) throw;
  } catch (const std::exception& e) {
    if (!buffer_.error()) RaiseEngineException(e);
  }
  if (buffer_.error()) raise_write_error(buffer_.error());
}

void sibling_file::commit() {
  out_.flush();
  // EIO stands in when the stream failed without a failed write, as when produce set failbit.
  if (out_.fail()) raise_write_error(buffer_.error() ? buffer_.error() : EIO);
  try {
    file_.commit();
  } catch (const pvarn::file_error& e) {
    RaiseFileError(e);
  }
}
