// A new empty file of the benchmark's own in the temporary folder ($TMPDIR,
// else /tmp), named after stem; the caller writes it and removes it.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace bench {

inline std::string new_temporary_file(const std::string& stem) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "_XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file for the benchmark");
  ::close(fd);
  return path;
}

}  // namespace bench
