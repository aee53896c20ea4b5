// ChainBracket: an update bracket of a notification chain for a scope. The
// collected bits are delivered when it closes; while an error unwinds, a
// client that fails at that delivery cannot end the process. Code the
// bracket's scope calls may free the chain's sender, and its chain with it:
// the bracket then closes nothing. The delivery runs as a destructor does:
// what the clients free ends nothing there, and the code around takes that
// ending right after the bracket closed (TInDestructor::TakeEnding, or a
// checkpoint of its closing).
#pragma once

#include <exception>

#include "components/foundation/notify_chain.h"
#include "platform/classes/tobject.h"

class ChainBracket {
 public:
  explicit ChainBracket(notify_chain_t& chain) : chain_(chain), sender_(chain.sender()) { chain_.BeginUpdate(); }
  ChainBracket(const ChainBracket&) = delete;
  ChainBracket& operator=(const ChainBracket&) = delete;
  ~ChainBracket() noexcept(false) {
    if (!sender_.destroyed()) CloseInDestructor(in_flight_, [this] { chain_.EndUpdate(); });
  }

 private:
  notify_chain_t& chain_;
  TGoingFlag sender_;
  int in_flight_ = std::uncaught_exceptions();
};
