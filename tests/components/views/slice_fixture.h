// A cube read from a ';'-separated text file (dimensions A, B and C, base
// fact V, fact S = sum of V) and a slice over it, with a listener that
// records what the slice's notification chain delivers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/views/dims_filter.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "engine/views/dpoint.h"
#include "engine/facts/facts_registry.h"
#include "tests/components/foundation/error_code.h"

namespace slice_test {

using error_code::error_of;

template <class F>
std::string message_of(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "";
}

// Records the bits a notification chain delivers.
class ChainRecorder {
 public:
  explicit ChainRecorder(notify_chain_t& chain) { chain.add(listener_); }
  std::vector<unsigned> bits;

 private:
  void on_notify(TObject*, unsigned b) { bits.push_back(b); }
  notify_listener_t listener_{notify_listener_t::TChangeEvent(this, &ChainRecorder::on_notify)};
};

struct Row {
  int a, b, c;
  int v;
};

class SliceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    slice.reset();
    cube.reset();
    for (const std::string& p : paths_) std::remove(p.c_str());
  }

  // Reads rows into the cube; values of A are "a<n>", of B "b<n>", of C "c<n>".
  void load(const std::vector<Row>& data) {
    rows = data;
    // Named after the test: tests of this fixture run side by side.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    std::string path = ::testing::TempDir() + "slice_cube_" + name + "_" + std::to_string(paths_.size()) + ".csv";
    {
      std::ofstream out(path, std::ios::binary);
      for (const Row& r : data) out << "a" << r.a << ";b" << r.b << ";c" << r.c << ";" << r.v << "\n";
    }
    paths_.push_back(path);
    cube->get_dims()->Add("A", oft_String);
    cube->get_dims()->Add("B", oft_String);
    cube->get_dims()->Add("C", oft_String);
    cube->get_basefacts()->Add("V", dsa_SUM);
    cube->get_facts()->AddFormula("S", "SUM($self, V)");
    cube->ImportData(path, 0);
    ASSERT_TRUE(cube->get_active());
  }

  // A small fixed cube: A has 3 values, B 2, C 2.
  void load_small() {
    load({{0, 0, 0, 1}, {0, 1, 1, 2}, {1, 0, 0, 4}, {1, 1, 0, 8}, {2, 0, 1, 16}});
  }

  // Slice dimensions A vertical, B horizontal, C outside.
  void make_slice() {
    slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    slice->get_dims()->Add("C", da_outside, -1);
  }

  TCubeDim* dim(const char* name) const { return cube->get_dims()->Find(name, true); }
  TDimsFilter* filter() const { return slice->GetDimensionsFilter(); }
  KVOLAP::Permutation& main() const { return slice->slice(true)->permutation(); }

  // The names of the slice dimensions in collection order with their axes.
  std::string layout() const {
    std::string out;
    for (int i = 0; i < slice->get_dims()->Count(); ++i) {
      TSliceDim* d = slice->get_dims()->Items(i);
      out += (i ? " " : "") + std::string(d->FieldName()) + ":" + std::to_string(d->get_axis());
    }
    return out;
  }

  // The value of S at a group of the main permutation.
  double total(int level = -1, int group = 0) const {
    TCubeFact* s = cube->get_facts()->Find("S", true);
    slice->slice(true)->slice->factset()->use_fact(static_cast<unsigned>(s->no()), true);
    return cube->engine_holder().registry->fact(s->no())->value(KVOLAP::DPoint(KVOLAP::Group{&main(), level, group}));
  }

  std::unique_ptr<TZervaCube> cube = std::make_unique<TZervaCube>(nullptr);
  std::unique_ptr<TZervaSlice> slice;
  std::vector<Row> rows;

 private:
  std::vector<std::string> paths_;
};

// An active view over the small cube's slice showing S with scale factor 10.
class ScaledViewTest : public SliceTest {
 protected:
  void SetUp() override {
    load_small();
    make_slice();
    view = std::make_unique<TZervaView>(nullptr);
    view->set_slice(slice.get());
    s = view->get_facts()->Add("S", "");
    s->set_visible(true);
    s->set_scalefactor(10);
    view->set_active(true);
  }
  void TearDown() override {
    view.reset();
    SliceTest::TearDown();
  }

  std::unique_ptr<TZervaView> view;
  TViewFact* s = nullptr;
};

}  // namespace slice_test
