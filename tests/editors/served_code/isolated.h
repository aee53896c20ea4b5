// Runs the rows of one action each in a process of its own, so that a
// sanitizer report, or a crash in a build without sanitizers, ends that row
// alone.
//
// The rows of an action share their start: each runs the action as the
// others do up to its call out. So one child forked from the caller (the
// walker) runs the action with nothing freed, and where a row starts it
// forks a grandchild that goes on as that row's run, waits for it and goes
// on: no row runs the way to its call out again, and each starts from the
// state the walker reached there (or at the last call out before it where
// a process could be forked).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace served_code {

struct Outcome {
  bool failed = false;
  // What the row's process printed (failed rows only).
  std::string output;
  // The cause in one line: the row's failure, the sanitizer's error line
  // or the signal, then the first frames of the report's first stack.
  std::string summary;
};

// Runs walk in a child forked from the caller; walk calls StartRow(i) where
// row i starts, for each i < count at most once. A row fails when its run
// answers a failure to EndRow, makes a GoogleTest expectation fail, does
// not let its process exit normally, or runs past its time limit
// (ZERVA_SCENE_TIME_LIMIT seconds, 60 by default: the process then says
// where it runs and ends); a row the walk did not start fails too.
std::vector<Outcome> RunWalk(size_t count, const std::function<void()>& walk);

// In the walk: forks the process of row i, which answers true and goes on
// as the row's run; the walker answers false once that process ended. Not
// to be called while the thread holds a recursive lock: the process forked
// could never take it again.
bool StartRow(size_t i);

// In a row's process: ends the row, which failed when failure is not "".
[[noreturn]] void EndRow(const std::string& failure);

}  // namespace served_code
