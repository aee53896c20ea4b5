// fd_istream: a std::istream over a file descriptor, which it owns and
// closes. A read that fails ends the stream as the file's end would and
// keeps the system's error, so that a reader can tell a short file from a
// failed one. Large reads go to the caller's buffer directly.
#pragma once

#include <istream>
#include <streambuf>

namespace pvarn {

class fd_istream : public std::istream {
 public:
  explicit fd_istream(int fd);
  ~fd_istream() override;
  fd_istream(const fd_istream&) = delete;
  fd_istream& operator=(const fd_istream&) = delete;

  // The errno of the read that failed; 0 while none failed.
  int error() const { return buffer_.error(); }

 private:
  class buffer : public std::streambuf {
   public:
    explicit buffer(int fd) : fd_(fd) {}
    int fd() const { return fd_; }
    int error() const { return error_; }

   protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* to, std::streamsize n) override;

   private:
    // Reads at most n bytes into to; 0 at the end or after a failure.
    std::streamsize fill(char* to, std::streamsize n);

    int fd_;
    int error_ = 0;
    char chunk_[1 << 16];
  };

  buffer buffer_;
};

}  // namespace pvarn
