#include "isolated.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#else
#include <execinfo.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace served_code {
namespace child {
namespace {

constexpr const char kFailed[] = "row failed: ";
constexpr const char kTimedOut[] = "row failed: still running after ";

// The time limit of a row, in seconds.
unsigned time_limit() {
  const char* given = std::getenv("ZERVA_SCENE_TIME_LIMIT");
  const unsigned long seconds = given && *given ? std::strtoul(given, nullptr, 10) : 0;
  return seconds > 0 ? static_cast<unsigned>(seconds) : 60;
}

// In the child as the time limit passes: says so with where it runs, and
// ends the child.
void timed_out(int) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "%s%u s; it runs at:\n", kTimedOut, time_limit());
  if (n > 0) (void)!write(STDERR_FILENO, line, static_cast<size_t>(n));
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_stack_trace();
#else
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
#endif
  _exit(3);
}

// The function of a report's frame line ("#3 0x... in f(int) file:line").
std::string frame_function(const std::string& line) {
  const size_t in = line.find(" in ");
  if (in == std::string::npos) return "";
  std::string name = line.substr(in + 4);
  const size_t location = name.find(" /");
  if (location != std::string::npos) name.resize(location);
  const size_t arguments = name.find('(');
  if (arguments != std::string::npos && arguments > 0) name.resize(arguments);
  return name;
}

bool runtime_frame(const std::string& function) {
  for (const char* prefix : {"__asan", "__interceptor", "__sanitizer", "__ubsan", "__lsan", "___interceptor"})
    if (function.rfind(prefix, 0) == 0) return true;
  return function.empty();
}

std::string summarize(const std::string& output, int status, bool ended_child) {
  std::istringstream lines(output);
  std::string line, cause, freeing;
  std::vector<std::string> frames;
  bool in_stack = false;
  while (std::getline(lines, line)) {
    if (line.rfind("freeing ", 0) == 0) freeing = line;
    if (line.rfind(kTimedOut, 0) == 0) {
      cause = line.substr(sizeof kFailed - 1);
      frames.clear();
      in_stack = true;
      continue;
    }
    if (cause.empty() && line.rfind(kFailed, 0) == 0) cause = line.substr(sizeof kFailed - 1);
    // An exception that reached a destructor or another noexcept function.
    if (cause.empty() && line.rfind("terminate called", 0) == 0) cause = line;
    if (cause.rfind("terminate called", 0) == 0 && line.find("what():") != std::string::npos)
      cause += ":" + line.substr(line.find("what():") + 7);
    const size_t error = line.find("ERROR: ");
    if ((error != std::string::npos && line.find("Sanitizer") != std::string::npos) ||
        line.find("runtime error:") != std::string::npos) {
      cause = line.substr(error != std::string::npos ? error : 0);
      frames.clear();
      in_stack = true;
      continue;
    }
    const size_t hash = line.find_first_not_of(' ');
    if (in_stack && hash != std::string::npos && line[hash] == '#') {
      const std::string function = frame_function(line);
      if (!runtime_frame(function) && frames.size() < 6) frames.push_back(function);
    } else if (in_stack && !frames.empty()) {
      in_stack = false;  // the first stack ended
    }
  }
  if (cause.empty() && ended_child) {
    if (WIFSIGNALED(status))
      cause = std::string("killed by ") + strsignal(WTERMSIG(status));
    else
      cause = "the child ended with " + std::to_string(WEXITSTATUS(status));
  }
  std::string summary = cause;
  for (size_t i = 0; i < frames.size(); ++i) summary += (i ? " < " : " | ") + frames[i];
  if (!freeing.empty()) summary += " | " + freeing;
  return summary;
}

int failures_so_far() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failures += result->GetTestPartResult(i).failed();
  return failures;
}

// In the child: the row, then the child ends without the parent's teardown.
[[noreturn]] void run_row(const std::function<std::string()>& row) {
  std::signal(SIGALRM, &timed_out);
  alarm(time_limit());
  const int failures = failures_so_far();
  std::string failure = row();
  if (failure.empty() && failures_so_far() > failures) failure = "a GoogleTest expectation failed";
  std::fflush(stdout);
  if (!failure.empty()) std::fprintf(stderr, "%s%s\n", kFailed, failure.c_str());
  std::fflush(stderr);
  _exit(failure.empty() ? 0 : 1);
}

// Forks a child that runs row; answers what it printed and its status.
std::string run_child(const std::function<std::string()>& row, int& status) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    run_row(row);
  }
  close(fds[1]);
  std::string output;
  char buffer[8192];
  // A child that its own limit does not end (its signal blocked, a
  // sanitizer report that hangs) is killed a while after it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit() + 30);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fds[0], POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      kill(pid, SIGKILL);
      output += std::string(kTimedOut) + std::to_string(time_limit() + 30) + " s; killed\n";
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return output;
}

}  // namespace
}  // namespace child

std::vector<Outcome> RunIsolated(size_t count, const std::function<std::string(size_t)>& row) {
  using namespace child;
  std::vector<Outcome> outcomes(count);
  for (size_t i = 0; i < count; ++i) {
    int status = 0;
    std::string output = run_child([&] { return row(i); }, status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    const bool ended_child = output.find(kFailed) == std::string::npos;
    outcomes[i].summary = summarize(output, status, ended_child);
    outcomes[i].failed = true;
    outcomes[i].output = std::move(output);
  }
  return outcomes;
}

}  // namespace served_code
