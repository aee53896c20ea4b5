// ChainBracket: an update bracket of a notification chain for a scope. The
// collected bits are delivered when it closes; while an error unwinds, a
// client that fails at that delivery cannot end the process. The bracket
// of a component's own chain, where user code may free the component,
// names the component: when it is gone, its chain went with it and the
// bracket closes nothing.
#pragma once

#include <exception>

#include "components/foundation/notify_chain.h"
#include "components/foundation/weak_reference.h"
#include "components/foundation/wref_component.h"

class ChainBracket {
 public:
  explicit ChainBracket(notify_chain_t& chain) : chain_(chain) { chain_.BeginUpdate(); }
  ChainBracket(TWRefComponent* owner, notify_chain_t& chain) : chain_(chain), owner_(owner), owned_(true) {
    chain_.BeginUpdate();
  }
  ChainBracket(const ChainBracket&) = delete;
  ChainBracket& operator=(const ChainBracket&) = delete;
  ~ChainBracket() noexcept(false) {
    if (owned_ && !owner_.alive()) return;
    if (std::uncaught_exceptions() == in_flight_) {
      chain_.EndUpdate();
      return;
    }
    try {
      chain_.EndUpdate();
    } catch (...) {
    }
  }

 private:
  notify_chain_t& chain_;
  WRefPassive::TWeakRefBase<TWRefComponent> owner_;
  bool owned_ = false;
  int in_flight_ = std::uncaught_exceptions();
};
