// A stand-in for the cube component: it owns dimensions and base facts,
// records every change its collections announce and report, can refuse a
// change, and can be made active over an engine cube.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/cube/cube_base_fact.h"
#include "components/cube/cube_dim.h"
#include "components/cube/dim_aggr.h"
#include "components/foundation/zerva_exceptions.h"
#include "engine/grouping/hyper_cube.h"
#include "platform/classes/class_registry.h"
#include "support/pvarn/smart_ptr.h"
#include "tests/components/foundation/error_code.h"
#include "tests/platform/classes/text_form.h"

namespace cube_test {

// One callback of a collection: the code and whether it came before.
struct Change {
  unsigned code;
  bool before;
  friend bool operator==(const Change&, const Change&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Change& c) {
    return os << (c.before ? "before 0x" : "after 0x") << std::hex << c.code << std::dec;
  }
};

class TTestCube : public TCubeSite {
  ZERVA_CLASS(TTestCube, TCubeSite)

  explicit TTestCube(TComponent* owner) : TCubeSite(owner) {}
  ~TTestCube() override {
    // Collections go first: their items still ask for the owner's state.
    delete dims_;
    delete facts_;
    delete aggrs_;
  }

  bool get_active() const override { return engine_.get() != nullptr; }
  unsigned long activation() const override { return get_active() ? activations_ : 0; }
  KVOLAP::HyperCube* engine_cube() const override { return engine_.get(); }
  void update_virtual_dims() override { ++virtual_builds; }
  TMetaClass* get_child_class() const override { return TNodeComponent::StaticClass(); }
  TMetaClass* get_parent_class() const override { return TNodeComponent::StaticClass(); }

  TCubeDims* get_dims() const { return dims_; }
  TCubeBaseFacts* get_facts() const { return facts_; }
  // Stands for the aggregators of one cube fact.
  TDimAggrs* get_aggrs() const { return aggrs_; }

  // Installs an engine cube (null: inactive).
  void set_engine(KVOLAP::HyperCube* cube) {
    engine_ = cube;
    if (cube) ++activations_;
  }
  void set_loading(bool on) { on ? Loading() : Loaded(); }

  std::vector<Change> changes;
  // A code whose announcement is refused (0: none).
  unsigned refuse = 0;
  int virtual_builds = 0;

 private:
  // As the cube does: an active cube lets only removals through.
  void on_change(TObject*, unsigned code, bool before) {
    if (before && refuse && code == refuse) throw EOLAPStateError(65);
    if (before && get_active() && (code & 0xC0) != 0x80) throw EOLAPStateError(65);
    changes.push_back({code, before});
  }

  TCubeDims* dims_ = new TCubeDims(this, TFieldsChangeEvent(this, &TTestCube::on_change));
  TCubeBaseFacts* facts_ = new TCubeBaseFacts(this, TFieldsChangeEvent(this, &TTestCube::on_change));
  TDimAggrs* aggrs_ = new TDimAggrs(this, TFieldsChangeEvent(this, &TTestCube::on_change));
  PTDirectSmartPtr<KVOLAP::HyperCube> engine_;
  unsigned long activations_ = 0;
};

using error_code::error_of;

// The form of component in text form.
inline std::string form_text(TComponent* component) { return text_form::write(component); }

// Reads a form given in text form into component.
inline void read_form_text(const std::string& form, TComponent* component) { text_form::read(form, component); }

}  // namespace cube_test
