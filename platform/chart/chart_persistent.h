// TChartPersistent: the base of the chart's owned sub-objects (pens, walls,
// titles, axes, legend ...), and the copy of published settings that they
// and the series share.
//
// A sub-object belongs to the chart or series that made it and is freed by
// it; its owner gives it a name path ("Chart1.LeftAxis") and is what Assign
// never changes.
#pragma once

#include "platform/classes/persistent.h"

// Copies every published, non-event property (but a component's Name) that dest's class also
// publishes under that name with the same kind: plain values through the
// setters (so their range checks apply), owned sub-objects by their own
// Assign, component references as references. Read-only values are left.
void AssignPublished(TPersistent* dest, TPersistent* source);

class TChartPersistent : public TPersistent {
  ZERVA_CLASS(TChartPersistent, TPersistent)

  explicit TChartPersistent(TPersistent* owner = nullptr) : owner_(owner) {}

  // From an object of the same class (or one derived from it): its
  // published settings; otherwise the inherited refusal.
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() override { return owner_; }

 private:
  TPersistent* owner_;
};
