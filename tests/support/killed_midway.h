// A save killed midway, for the tests of what a killed save leaves behind:
// the save runs in a child process whose largest file is limit bytes, so
// the write that passes the limit ends the process with SIGXFSZ. Saves made
// while a WithoutUnnamedFiles lives play a file system without unnamed
// files (their temporaries have names).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "support/pvarn/replacement_file.h"

namespace test_support {

// True when save was killed by the limit, false when it ended otherwise.
inline bool killed_midway(rlim_t limit, const std::function<void()>& save) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit at{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &at);
    try {
      save();
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
         WTERMSIG(status) == SIGXFSZ;
}

class WithoutUnnamedFiles {
 public:
  WithoutUnnamedFiles() : saved_(pvarn::save_calls) {
    pvarn::save_calls.open_unnamed = [](int) {
      errno = EOPNOTSUPP;
      return -1;
    };
  }
  ~WithoutUnnamedFiles() { pvarn::save_calls = saved_; }
  WithoutUnnamedFiles(const WithoutUnnamedFiles&) = delete;
  WithoutUnnamedFiles& operator=(const WithoutUnnamedFiles&) = delete;

 private:
  pvarn::file_system_calls saved_;
};

}  // namespace test_support
