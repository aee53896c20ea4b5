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

// The time limit of the row this process runs.
unsigned row_limit = 0;

// In a row's process as its time limit passes: says so with where it runs,
// and ends the process.
void timed_out(int) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "%s%u s; it runs at:\n", kTimedOut, row_limit);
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

// Writes all of text to fd.
void write_all(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Reads fd to its end, or until deadline passes (then pid is killed).
std::string read_until_end(int fd, pid_t pid, std::chrono::steady_clock::time_point deadline, unsigned limit) {
  std::string output;
  char buffer[8192];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 60000)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0 && left.count() > 60000) continue;
    if (polled <= 0) {
      kill(pid, SIGKILL);
      output += std::string(kTimedOut) + std::to_string(limit) + " s; killed\n";
      return output;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return output;
    output.append(buffer, static_cast<size_t>(n));
  }
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

Outcome outcome_of(std::string output, int status) {
  Outcome outcome;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return outcome;
  const bool ended_child = output.find(kFailed) == std::string::npos;
  outcome.summary = summarize(output, status, ended_child);
  outcome.failed = true;
  outcome.output = std::move(output);
  return outcome;
}

// The walker's end of the pipe its outcomes go to the caller through (-1:
// not in a walker).
int outcomes_fd = -1;
// The GoogleTest failures in a row's process as its row started.
int failures_at_start = 0;

// An outcome, as the walker sends it: "<row> <failed> <summary size>
// <output size>\n" and the two texts.
void send(size_t row, const Outcome& o) {
  write_all(outcomes_fd, std::to_string(row) + " " + (o.failed ? "1" : "0") + " " + std::to_string(o.summary.size()) +
                             " " + std::to_string(o.output.size()) + "\n" + o.summary + o.output);
}

// The outcomes in what the walker sent.
void receive(const std::string& sent, std::vector<Outcome>& outcomes, std::vector<bool>& received) {
  for (size_t at = 0; at < sent.size();) {
    const size_t end = sent.find('\n', at);
    if (end == std::string::npos) return;
    std::istringstream head(sent.substr(at, end - at));
    size_t row = 0, summary = 0, output = 0;
    int failed = 0;
    head >> row >> failed >> summary >> output;
    if (!head || row >= outcomes.size() || end + 1 + summary + output > sent.size()) return;
    outcomes[row] = {failed != 0, sent.substr(end + 1 + summary, output), sent.substr(end + 1, summary)};
    received[row] = true;
    at = end + 1 + summary + output;
  }
}

// Opens a pipe (fds) and forks, the output written so far flushed first:
// 0 in the child, its id in the parent.
pid_t fork_with_pipe(int fds[2]) {
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  return pid;
}

// Forks a row's process, which answers true; the caller answers false once
// that process ended, with its outcome in outcome.
bool fork_row(Outcome& outcome) {
  int fds[2];
  const pid_t pid = fork_with_pipe(fds);
  if (pid == 0) {
    close(fds[0]);
    if (outcomes_fd >= 0) close(outcomes_fd);
    outcomes_fd = -1;
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    row_limit = time_limit();
    std::signal(SIGALRM, &timed_out);
    alarm(row_limit);
    failures_at_start = failures_so_far();
    return true;
  }
  close(fds[1]);
  const unsigned limit = time_limit() + 30;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
  std::string output = read_until_end(fds[0], pid, deadline, limit);
  close(fds[0]);
  outcome = outcome_of(std::move(output), wait_for(pid));
  return false;
}

}  // namespace
}  // namespace child

bool StartRow(size_t i) {
  using namespace child;
  Outcome outcome;
  if (fork_row(outcome)) return true;
  send(i, outcome);
  return false;
}

void EndRow(const std::string& given) {
  using namespace child;
  std::string failure = given;
  if (failure.empty() && failures_so_far() > failures_at_start) failure = "a GoogleTest expectation failed";
  std::fflush(stdout);
  if (!failure.empty()) std::fprintf(stderr, "%s%s\n", kFailed, failure.c_str());
  std::fflush(stderr);
  // Without the caller's teardown: what the row left is judged by now.
  _exit(failure.empty() ? 0 : 1);
}

std::vector<Outcome> RunWalk(size_t count, const std::function<void()>& walk) {
  using namespace child;
  std::vector<Outcome> outcomes(count);
  std::vector<bool> received(count, false);
  int fds[2];
  const pid_t pid = fork_with_pipe(fds);
  if (pid == 0) {
    close(fds[0]);
    outcomes_fd = fds[1];
    walk();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  close(fds[1]);
  // The walker's own time: every row's limit, and as long again.
  const unsigned limit = 2 * (time_limit() + 30) * static_cast<unsigned>(count + 1);
  const std::string sent =
      read_until_end(fds[0], pid, std::chrono::steady_clock::now() + std::chrono::seconds(limit), limit);
  close(fds[0]);
  const int status = wait_for(pid);
  receive(sent, outcomes, received);
  const std::string walker = WIFSIGNALED(status) ? std::string("killed by ") + strsignal(WTERMSIG(status))
                                                 : "its exit status " + std::to_string(WEXITSTATUS(status));
  for (size_t i = 0; i < count; ++i)
    if (!received[i]) outcomes[i] = {true, "", "the walk ended without starting the row (" + walker + ")"};
  return outcomes;
}

}  // namespace served_code
