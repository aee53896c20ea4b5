// Small stand-ins for a view's cells and facts, and a change counter, for
// the styling tests.
#pragma once

#include <cmath>
#include <limits>

#include "components/foundation/notify_chain.h"
#include "components/views/style_cell.h"

struct FakeFact : TStyledFact {
  bool cube_fact = true;
  TFactAggrModifier modifier = fam_NONE;
  bool has_cube_fact() const override { return cube_fact; }
  TFactAggrModifier cube_fact_modifier() const override { return modifier; }
};

struct FakePoint : TStyledDatapoint {
  bool none = false;
  int category = dpcLeaf;
  double value = 0;
  mutable int value_reads = 0;
  bool IsNone() const override { return none; }
  int get_category() const override { return category; }
  double get_value(const TStyledFact*) const override {
    ++value_reads;
    return value;
  }
};

// A NaN carrying no code: a cell without a data point.
inline double NoValue() { return std::numeric_limits<double>::quiet_NaN(); }

// Counts the notifications of one chain.
struct ChangeCounter {
  explicit ChangeCounter(notify_chain_t& chain) {
    listener.OnChange = [this](TObject*, unsigned) { ++changes; };
    chain.add(listener);
  }
  notify_listener_t listener;
  int changes = 0;
};
