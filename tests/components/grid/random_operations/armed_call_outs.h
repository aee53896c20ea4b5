// Code the library calls, armed at random moments by the randomized
// operations test: one listener on the chains of the components it is given
// and the stopwatch's observer. Armed for one source and a count, it runs
// the test's action once, at that source's n-th call (any notice, either
// stopwatch call); unarmed it does nothing.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "components/foundation/node_component.h"
#include "components/foundation/notify_chain.h"
#include "components/foundation/stopwatch.h"

class ArmedCallOuts {
 public:
  enum Source { kCubeChain, kSliceChain, kViewChain, kGridViewChain, kStopwatch, kSources };
  static constexpr const char* kSourceNames[] = {"cube's listener", "slice's listener", "plain view's listener",
                                                 "grid's view's listener", "stopwatch's observer"};

  // act gets the name of the code that runs it.
  explicit ArmedCallOuts(std::function<void(const char* who)> act)
      : act_(std::move(act)),
        before_(RegisterStopwatchObserver(TStopwatchObserver(this, &ArmedCallOuts::on_stopwatch))) {}
  ~ArmedCallOuts() { RegisterStopwatchObserver(before_); }
  ArmedCallOuts(const ArmedCallOuts&) = delete;
  ArmedCallOuts& operator=(const ArmedCallOuts&) = delete;

  // Listens to the chain of a component made now (its address may be one
  // that a freed component had).
  void listen(TNodeComponent* component, Source source) {
    sources_[component] = source;
    component->chain().add(listener_);
  }

  void arm(Source source, int calls) {
    source_ = source;
    calls_ = calls;
  }
  void disarm() { calls_ = 0; }

 private:
  void called(Source source) {
    if (calls_ == 0 || source != source_ || --calls_ > 0) return;
    act_(kSourceNames[source]);
  }
  void on_notice(TObject* sender, unsigned) {
    const auto it = sources_.find(sender);
    if (it != sources_.end()) called(it->second);
  }
  void on_stopwatch(TObject*, TStopwatchEvent, unsigned long, double, double) { called(kStopwatch); }

  std::function<void(const char*)> act_;
  std::map<const TObject*, Source> sources_;
  notify_listener_t listener_{notify_listener_t::TChangeEvent(this, &ArmedCallOuts::on_notice)};
  TStopwatchObserver before_;
  Source source_ = kCubeChain;
  int calls_ = 0;
};
