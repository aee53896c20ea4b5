// A "form" holding a cube read from a small ';'-separated text file
// (dimensions A, B, C, base fact V, fact S = sum of V) with named slices and
// external views, for the micro-cube container's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "components/cube/zerva_cube.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "platform/classes/memory_stream.h"
#include "storage/meta/zerva_micro_cube.h"

namespace micro_test {

template <class F>
std::string message_of(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no error";
}

inline AnsiString text_of(TMemoryStream& stream) {
  return AnsiString(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

class MicroCubeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::string(test->test_suite_name()) + "_" + test->name();
    std::replace(path_.begin(), path_.end(), '/', '_');  // parameterized tests' names
    path_ = ::testing::TempDir() + "micro_cube_" + path_ + ".csv";
    std::ofstream out(path_, std::ios::binary);
    out << "a0;b0;c0;1\na0;b1;c1;2\na1;b0;c0;4\na1;b1;c0;8\na2;b0;c1;16\n";
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // A cube named Cube under owner, with its fields; read when active.
  TZervaCube* make_cube(TComponent* owner, bool active) {
    auto* cube = new TZervaCube(owner);
    cube->SetName("Cube");
    cube->get_dims()->Add("A", oft_String);
    cube->get_dims()->Add("B", oft_String);
    cube->get_dims()->Add("C", oft_String);
    cube->get_basefacts()->Add("V", dsa_SUM);
    cube->get_facts()->AddFormula("S", "SUM($self, V)");
    if (active) load(cube);
    return cube;
  }
  void load(TZervaCube* cube) {
    cube->ImportData(path_, 0);
    ASSERT_TRUE(cube->get_active());
  }
  // A slice with A vertical and B horizontal.
  static TZervaSlice* make_slice(TComponent* owner, TZervaCube* cube, const char* name) {
    auto* slice = new TZervaSlice(owner, cube);
    slice->SetName(name);
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    return slice;
  }
  // An external view showing S.
  static TExternalView* make_view(TComponent* owner, TZervaSlice* slice, const char* name) {
    auto* view = new TExternalView(owner);
    view->SetName(name);
    view->set_slice(slice);
    view->get_facts()->Add("S", "")->set_visible(true);
    return view;
  }
  // The metadata of a container made with cube.
  static void save(TZervaCube* cube, TMemoryStream& out) {
    TZervaMicroCube container(nullptr, cube);
    container.SaveMetaData(&out);
    out.SetPosition(0);
  }
  // The metadata of a cube whose slice Slice1 has views View0 to View<count - 1>.
  void save_views(int count, TMemoryStream& text) {
    TComponent form(nullptr);
    TZervaCube* cube = make_cube(&form, true);
    TZervaSlice* slice = make_slice(&form, cube, "Slice1");
    for (int i = 0; i < count; ++i) make_view(&form, slice, ("View" + std::to_string(i)).c_str());
    save(cube, text);
  }

  template <class T = TComponent>
  static T* find(TComponent* owner, const char* name) {
    return dynamic_cast<T*>(owner->FindComponent(name));
  }

  std::string path_;
};

}  // namespace micro_test
