#include "components/cube/sibling_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"
#include "support/pvarn/system_error.h"

namespace {

pvarn::replacement_file open_sibling(const std::string& target) {
  try {
    return pvarn::replacement_file(target);
  } catch (const pvarn::posix_error& e) {
    throw EFCreateError(SFCreateError, {AnsiString(target), AnsiString(std::strerror(e.code()))});
  }
}

}  // namespace

sibling_file::file_buffer::file_buffer(int fd) : fd_(fd), buffer_(1 << 16) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool sibling_file::file_buffer::drain() {
  const char* p = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

sibling_file::file_buffer::int_type sibling_file::file_buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int sibling_file::file_buffer::sync() { return drain() ? 0 : -1; }

sibling_file::sibling_file(const std::string& target)
    : target_(target), file_(open_sibling(target)), buffer_(file_.descriptor()), out_(&buffer_) {}

void sibling_file::commit() {
  out_.flush();
  const int error = out_.fail() ? (errno ? errno : EIO) : 0;
  try {
    if (error) throw pvarn::posix_error(error);
    file_.commit();
  } catch (const pvarn::posix_error& e) {
    throw EWriteError(AnsiString("Error writing \"" + target_ + "\". ") + std::strerror(e.code()));
  }
}
