// fd_istream: a std::istream over a file descriptor of a file opened by
// name, which it owns and closes. A read that fails raises the file_error
// of pvarn::read_file naming the file (the stream raises on its bad bit),
// so that no reader takes a failed read for the end of the file. Large
// reads go to the caller's buffer directly.
#pragma once

#include <istream>
#include <streambuf>
#include <string>
#include <utility>

namespace pvarn {

class fd_istream : public std::istream {
 public:
  // path: the name fd was opened by, for the errors.
  fd_istream(int fd, std::string path);
  ~fd_istream() override;
  fd_istream(const fd_istream&) = delete;
  fd_istream& operator=(const fd_istream&) = delete;

 private:
  class buffer : public std::streambuf {
   public:
    buffer(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd() const { return fd_; }

   protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* to, std::streamsize n) override;

   private:
    int fd_;
    std::string path_;
    char chunk_[1 << 16];
  };

  buffer buffer_;
};

}  // namespace pvarn
