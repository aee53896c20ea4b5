// Runs each row in a child process forked from the caller as it is (a
// scene made once serves every row as a fresh one), so that a sanitizer
// report, or a crash in a build without sanitizers, ends that row alone.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace served_code {

struct Outcome {
  bool failed = false;
  // What the child printed while the row ran (failed rows only).
  std::string output;
  // The cause in one line: the row's failure, the sanitizer's error line
  // or the signal, then the first frames of the report's first stack.
  std::string summary;
};

// Runs row(0) ... row(count - 1), each in a child forked from the caller:
// a row fails when it answers a failure, makes a GoogleTest expectation
// fail, does not let its child exit normally, or runs past its time limit
// (ZERVA_SCENE_TIME_LIMIT seconds, 60 by default: the child then says
// where it runs and ends).
std::vector<Outcome> RunIsolated(size_t count, const std::function<std::string(size_t)>& row);

}  // namespace served_code
