// Measuring in a fresh process: runs this program again with one argument and
// reads back what the child printed: its seconds, its page faults and, when
// it gives them, its user and system seconds; and the resident bytes of a
// process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The child's seconds (negative when it could not run or failed) and, through
// faults, its page faults; through user and system (when not null) its user
// and system seconds, 0 when it gave none.
inline double time_in_child_process(const char* self_path, const std::string& argument,
                                    long& faults, double* user = nullptr,
                                    double* system = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl("/proc/self/exe", self_path, argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char text[128] = {};
  const ssize_t n = pid < 0 ? -1 : read(fds[0], text, sizeof text - 1);
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  faults = std::strtol(end, &end, 10);
  const double user_seconds = std::strtod(end, &end);
  const double system_seconds = std::strtod(end, nullptr);
  if (user) *user = user_seconds;
  if (system) *system = system_seconds;
  return seconds;
}

// The process's resident bytes, -1 when they cannot be read.
inline long resident_bytes() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}
