/*
 * Feeds an istream from a descriptor through a 64 KiB chunk. underflow() refills the chunk for
 * small reads; xsgetn() drains it first and reads large remainders straight into the caller's
 * memory.
 */
#include "support/pvarn/fd_istream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/pvarn/regular_file.h"

namespace pvarn {

fd_istream::fd_istream(int fd, std::string path)
    : std::istream(nullptr), buffer_(fd, std::move(path)) {
  // The base is constructed before buffer_, so it starts with a null buffer and gets the real one
  // here. rdbuf() also clears the bad bit that the null buffer set; calling exceptions() first
  // would throw.
  rdbuf(&buffer_);
  exceptions(badbit);
}

fd_istream::~fd_istream() { ::close(buffer_.fd()); }

std::streambuf::int_type fd_istream::buffer::underflow() {
  const auto got = static_cast<std::streamsize>(read_file(fd_, chunk_, sizeof chunk_, path_));
  if (got == 0) return traits_type::eof();
  setg(chunk_, chunk_, chunk_ + got);
  return traits_type::to_int_type(chunk_[0]);
}

std::streamsize fd_istream::buffer::xsgetn(char* to, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (gptr() == egptr()) {
      // What fills a whole chunk or more skips the copy through it.
      if (n - done >= static_cast<std::streamsize>(sizeof chunk_)) {
        // Reached only with the chunk drained, so bytes keep their file order.
        const auto got = static_cast<std::streamsize>(
            read_file(fd_, to + done, static_cast<std::size_t>(n - done), path_));
        if (got == 0) break;
        done += got;
        continue;
      }
      if (traits_type::eq_int_type(underflow(), traits_type::eof())) break;
    }
    const std::streamsize take = std::min<std::streamsize>(egptr() - gptr(), n - done);
    std::memcpy(to + done, gptr(), static_cast<std::size_t>(take));
    gbump(static_cast<int>(take));
    done += take;
  }
  return done;
}

}  // namespace pvarn
