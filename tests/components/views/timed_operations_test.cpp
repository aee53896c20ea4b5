// The slice and view operations the stopwatch times (activating a slice,
// committing a filter, permuting a slice, sorting a view): each reports its
// start and then its measured times, and an observer that changes the slice
// or the filter when told of a start ends nothing but that operation.
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "components/foundation/stopwatch.h"
#include "components/views/view_cell.h"
#include "slice_fixture.h"

namespace {

using namespace slice_test;

class TimedOperationsTest : public SliceTest {
 protected:
  void SetUp() override {
    previous_ = RegisterStopwatchObserver(
        TStopwatchObserver([this](TObject*, TStopwatchEvent kind, unsigned long sequence, double cpu, double) {
          reports.push_back({kind, sequence, cpu});
          if ((cpu == -1.0) != at_end && kind == acting_on && act) {
            const std::function<void()> once = std::move(act);
            act = nullptr;
            once();
          }
        }));
    make_view();
  }
  // A fresh cube, slice and view.
  void make_view() {
    view.reset();
    slice.reset();
    cube = std::make_unique<TZervaCube>(nullptr);
    // a0 {b0 1, b1 10}, a1 {b0 100, b1 1000}; rows A and C, columns B.
    load({{0, 0, 0, 1}, {0, 1, 0, 10}, {1, 0, 0, 100}, {1, 1, 0, 1000}});
    cube->get_facts()->AddFormula("D", "S * 2");
    make_slice();
    slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);
    view = std::make_unique<TZervaView>(nullptr);
    view->set_slice(slice.get());
    s = view->get_facts()->Add("S", "");
    s->set_visible(true);
    d = view->get_facts()->Add("D", "");
  }
  void TearDown() override {
    RegisterStopwatchObserver(previous_);
    view.reset();
    SliceTest::TearDown();
    for (const std::string& path : other_data_) std::remove(path.c_str());
  }
  // A text file of records, named for the test, to reopen the cube on;
  // removed when the test ends.
  std::string other_data(const char* name, const char* records) {
    const std::string path = ::testing::TempDir() + "timed_operations_" + name + ".csv";
    std::ofstream(path, std::ios::binary) << records;
    other_data_.push_back(path);
    return path;
  }
  TFilterState state(const char* dim_name, const char* value) const {
    return filter()->ValueState(dim(dim_name), Variant(std::string(value)));
  }

  struct Report {
    TStopwatchEvent kind;
    unsigned long sequence;
    double cpu;
  };
  std::vector<Report> reports;
  // Run once when the observer is told that an operation of this kind starts
  // (or, at_end, of its measured times).
  TStopwatchEvent acting_on = swe_None;
  bool at_end = false;
  std::function<void()> act;
  std::unique_ptr<TZervaView> view;
  TViewFact* s = nullptr;
  TViewFact* d = nullptr;  // sorted by, and redefined

 private:
  TStopwatchObserver previous_;
  std::vector<std::string> other_data_;
};

TEST_F(TimedOperationsTest, EachOperationReportsItsStartThenItsMeasuredTimes) {
  struct Case {
    const char* operation;
    TStopwatchEvent kind;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"activating the slice", swe_ActivateSlice, [&] { view->set_active(true); }},
      {"applying a filter", swe_FilterSlice,
       [&] {
         filter()->FilterValue(dim("A"), Variant(std::string("a1")), true);
         filter()->Apply();
       }},
      {"moving A to the columns", swe_PermuteSlice, [&] { slice->get_dims()->Find("A")->MoveTo(da_horizontal, -1); }},
      {"sorting the rows", swe_SortView, [&] { view->SortByFact(d, da_vertical, 0); }},
      {"redefining the fact they are sorted by", swe_SortView,
       [&] { cube->get_facts()->Find("D")->set_formula("S * 3"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    reports.clear();
    c.run();
    std::vector<Report> mine;
    for (const Report& r : reports)
      if (r.kind == c.kind) mine.push_back(r);
    ASSERT_GE(mine.size(), 2u);
    EXPECT_EQ(mine[0].cpu, -1.0);
    EXPECT_EQ(mine[1].sequence, mine[0].sequence);
    EXPECT_GE(mine[1].cpu, 0.0);
  }
}

TEST_F(TimedOperationsTest, AnObserverThatChangesTheSliceAtAStartEndsNothingElse) {
  struct Case {
    const char* observer;
    TStopwatchEvent kind;
    std::function<void()> act;
    std::function<void()> run;
    int error;
    std::function<void()> check;
  };
  const auto edit_a_and_b = [&] {
    filter()->FilterValue(dim("A"), Variant(std::string("a1")), true);
    filter()->FilterValue(dim("B"), Variant(std::string("b1")), true);
    filter()->Apply();
  };
  const Case cases[] = {
      {"cancels the filter at its first commit", swe_FilterSlice, [&] { filter()->Cancel(); }, edit_a_and_b, 0,
       [&] {
         EXPECT_EQ(state("A", "a1"), fs_FilteredOut);
         EXPECT_EQ(state("B", "b1"), fs_FilteredOut);
       }},
      {"moves B to the invisible axis at the first commit", swe_FilterSlice,
       [&] { slice->get_dims()->Find("B")->MoveTo(da_invisible, -1); }, edit_a_and_b, 0,
       [&] {
         EXPECT_EQ(state("A", "a1"), fs_FilteredOut);
         EXPECT_FALSE(filter()->HasFilter(dim("B")));
         EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(s).value, 11);  // a0 over b0 and b1
       }},
      {"deactivates the slice at the first commit", swe_FilterSlice, [&] { slice->set_active(false); }, edit_a_and_b,
       226,
       [&] {
         EXPECT_FALSE(slice->get_active());
         EXPECT_FALSE(view->get_active());
         EXPECT_FALSE(filter()->impl()->has_any_data());  // the deactivation cancelled the edits
       }},
      {"deactivates the slice at a permutation", swe_PermuteSlice, [&] { slice->set_active(false); },
       [&] { slice->get_dims()->Find("A")->MoveTo(da_horizontal, -1); }, 0,
       [&] {
         EXPECT_FALSE(slice->get_active());
         EXPECT_EQ(slice->get_dims()->Find("A")->get_axis(), da_horizontal);
       }},
      {"deactivates the slice at a sort", swe_SortView, [&] { slice->set_active(false); },
       [&] { view->SortByFact(d, da_vertical, 0); }, 245, [&] { EXPECT_FALSE(view->get_active()); }},
      {"deactivates the view at a sort kept across a redefinition", swe_SortView, [&] { view->set_active(false); },
       [&] {
         const std::function<void()> deactivate = std::move(act);
         view->SortByFact(d, da_vertical, 0);
         act = deactivate;
         cube->get_facts()->Find("D")->set_formula("S * 3");
       },
       0, [&] { EXPECT_FALSE(view->get_active()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("the observer " + std::string(c.observer));
    cube->get_facts()->Find("D")->set_formula("S * 2");
    slice->get_dims()->Find("A")->MoveTo(da_vertical, 0);
    slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
    view->set_active(true);
    filter()->Reset();
    filter()->Apply();
    acting_on = c.kind;
    act = c.act;
    EXPECT_EQ(error_of(c.run), c.error);
    EXPECT_FALSE(act) << "the observer was not told of the start";
    act = nullptr;
    c.check();
  }
}

// An observer that frees the fact a sort is by when told that the sort
// starts ends the sort with the error of a fact that went (40, not that of
// an inactive view); the view stands, active.
TEST_F(TimedOperationsTest, AnObserverThatFreesTheFactASortIsByEndsTheSort) {
  view->set_active(true);
  acting_on = swe_SortView;
  TViewFact* sorted_by = d;
  act = [&] {
    sorted_by->Free();
    d = nullptr;
  };
  EXPECT_EQ(error_of([&] { view->SortByFact(sorted_by, da_vertical, 0); }), 40);
  EXPECT_FALSE(act) << "the observer was not told of the start";
  EXPECT_TRUE(view->get_active());
  EXPECT_EQ(view->get_facts()->Find("D", false), nullptr);
}

// An observer that closes the cube when told that a slice is being built
// fails the activation: neither the slice nor its view stands over the
// closed cube.
TEST_F(TimedOperationsTest, AnObserverThatClosesTheCubeAtASlicesBuildFailsTheActivation) {
  acting_on = swe_ActivateSlice;
  act = [&] { cube->set_active(false); };
  EXPECT_EQ(error_of([&] { view->set_active(true); }), 64);
  EXPECT_FALSE(act) << "the observer was not told of the start";
  EXPECT_FALSE(cube->get_active());
  EXPECT_FALSE(slice->get_active());
  EXPECT_FALSE(view->get_active());
  EXPECT_EQ(slice->get_dims()->Find("A")->no(), -1);
  EXPECT_EQ(error_of([&] { view->get_vertical_axis()->get_length(); }), 245);
}

// An observer that closes the cube and opens it again on other data when
// told that a slice is being built, whether or not something activates the
// new facts meanwhile, fails the activation as a closed cube does: the slice
// built over the old data never shows. The next activation reads the new.
TEST_F(TimedOperationsTest, AnObserverThatReopensTheCubeAtASlicesBuildFailsTheActivation) {
  const std::string path = other_data("reopened", "a0;b0;c0;7\na1;b1;c0;70\n");
  for (const bool facts_activated : {false, true}) {
    SCOPED_TRACE(facts_activated ? "another slice activates the new facts" : "the new facts stay inactive");
    std::unique_ptr<TZervaSlice> other;
    acting_on = swe_ActivateSlice;
    act = [&] {
      cube->set_active(false);
      cube->ImportData(path, 0);
      if (!facts_activated) return;
      other = std::make_unique<TZervaSlice>(nullptr, cube.get());
      other->get_dims()->Add("A", da_vertical, -1);
      other->set_active(true);
    };
    EXPECT_EQ(error_of([&] { view->set_active(true); }), 64);
    EXPECT_FALSE(act) << "the observer was not told of the start";
    EXPECT_TRUE(cube->get_active());
    EXPECT_FALSE(slice->get_active());
    EXPECT_FALSE(view->get_active());
    EXPECT_EQ(slice->get_dims()->Find("A")->no(), -1);
    view->set_active(true);
    EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(s).value, 7);  // a0 b0
    EXPECT_EQ(total(), 77);
    view->set_active(false);
    slice->set_active(false);
  }
}

// An observer told of a filter's commit that frees the slice, the cube or
// the dimension being committed, or reopens the cube on other data and
// activates the view again, ends the apply with the inactive-slice error:
// nothing of what went is read, and no stale bits reach the new data.
TEST_F(TimedOperationsTest, AnObserverThatFreesOrReopensWhatAFilterCommitBelongsToEndsTheApply) {
  const std::string path = other_data("commit", "a0;b0;c0;7\n");
  struct Case {
    const char* observer;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"frees the slice", [&] { slice.reset(); }},
      {"frees the cube", [&] { cube.reset(); }},
      {"frees the dimension committed", [&] { dim("A")->Free(); }},
      {"reopens the cube and activates the view", [&] {
         cube->set_active(false);
         cube->ImportData(path, 0);
         view->set_active(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("the observer " + std::string(c.observer));
    make_view();
    view->set_active(true);
    TDimsFilter* edited = filter();
    edited->FilterValue(dim("A"), Variant(std::string("a1")), true);
    edited->FilterValue(dim("B"), Variant(std::string("b1")), true);
    acting_on = swe_FilterSlice;
    act = c.act;
    EXPECT_EQ(error_of([&] { edited->Apply(); }), 226);
    EXPECT_FALSE(act) << "the observer was not told of the start";
    if (slice && slice->get_active()) {
      EXPECT_FALSE(filter()->HasFilter(dim("A")));
      EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(s).value, 7);
    }
  }
}

// An observer told of a sort that frees the view, or activates it again over
// other data, ends the sort with the inactive-view error: the member the
// sort was asked by belongs to the engine view that went.
TEST_F(TimedOperationsTest, AnObserverThatFreesOrReactivatesTheViewAtASortEndsTheSort) {
  const std::string path = other_data("sort", "a0;b0;c0;7\n");
  struct Case {
    const char* observer;
    std::function<void()> act;
    double a0_b0;  // the view's first cell after, unsorted
  };
  const Case cases[] = {
      {"frees the view", [&] { view.reset(); }, 0},
      {"reopens the cube on other data and activates the view", [&] {
         cube->set_active(false);
         cube->ImportData(path, 0);
         view->set_active(true);
       },
       7},
      {"activates the view again over a rebuilt slice",
       [&] {
         slice->set_active(false);
         view->set_active(true);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("the observer " + std::string(c.observer));
    make_view();
    view->set_active(true);
    TZervaView* sorted = view.get();
    acting_on = swe_SortView;
    act = c.act;
    EXPECT_EQ(error_of([&] { sorted->SortByFact(d, da_vertical, 1); }), 245);  // by b1
    EXPECT_FALSE(act) << "the observer was not told of the start";
    if (view) {
      EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(s).value, c.a0_b0);
    }
  }
}

// An observer told of a slice's build, for its view's activation, that frees
// the slice, the view or the cube ends the activation with an error: nothing
// that went is touched again, and the slice is left inactive.
TEST_F(TimedOperationsTest, AnObserverThatFreesWhatASlicesBuildServesEndsTheActivation) {
  struct Case {
    const char* observer;
    std::function<void()> act;
    int error;
  };
  const Case cases[] = {
      {"frees the slice", [&] { slice.reset(); }, 226},
      {"frees the view", [&] { view.reset(); }, 245},
      {"frees the cube", [&] { cube.reset(); }, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("the observer " + std::string(c.observer));
    make_view();
    TZervaView* activated = view.get();
    acting_on = swe_ActivateSlice;
    act = c.act;
    EXPECT_EQ(error_of([&] { activated->set_active(true); }), c.error);
    EXPECT_FALSE(act) << "the observer was not told of the start";
    if (view) {
      EXPECT_FALSE(view->get_active());
    }
    if (slice) {
      EXPECT_FALSE(slice->get_active());
    }
  }
}

// An observer told of a slice's build, at its start or at its end, that
// frees or moves a dimension leaves the activation going on: the slice and
// its view are opened over the dimensions as they are then.
TEST_F(TimedOperationsTest, AnObserverThatChangesTheDimsAtASlicesBuildLeavesItOpenOverThem) {
  struct Case {
    const char* observer;
    bool at_end;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"frees C at the start", false, [&] { slice->get_dims()->Find("C")->Free(); }},
      {"frees C at the end", true, [&] { slice->get_dims()->Find("C")->Free(); }},
      {"moves C to the invisible axis at the end", true,
       [&] { slice->get_dims()->Find("C")->MoveTo(da_invisible, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("the observer " + std::string(c.observer));
    make_view();
    acting_on = swe_ActivateSlice;
    at_end = c.at_end;
    act = c.act;
    EXPECT_EQ(error_of([&] { view->set_active(true); }), 0);
    EXPECT_FALSE(act) << "the observer was not told of the build";
    ASSERT_TRUE(view->get_active());
    EXPECT_EQ(slice->get_dims()->GetAxisWidth(da_vertical), 1);
    EXPECT_EQ(view->get_vertical_axis()->get_drill_down_level(), 0);
    EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(s).value, 1);  // a0 b0
  }
  at_end = false;
}

// An observer told of a permutation that frees the slice ends the move with
// the inactive-slice error; the view over it is left inactive and whole.
TEST_F(TimedOperationsTest, AnObserverThatFreesTheSliceAtAPermutationEndsTheMove) {
  view->set_active(true);
  TSliceDim* moved = slice->get_dims()->Find("A");
  acting_on = swe_PermuteSlice;
  act = [&] { slice.reset(); };
  EXPECT_EQ(error_of([&] { moved->MoveTo(da_horizontal, -1); }), 226);
  EXPECT_FALSE(act) << "the observer was not told of the start";
  EXPECT_FALSE(view->get_active());
  EXPECT_EQ(view->get_slice(), nullptr);
}

// An observer told of the re-sort that a fact's redefinition brings, that
// frees the sorted view, ends the re-sort: the redefinition goes through.
TEST_F(TimedOperationsTest, AnObserverThatFreesTheViewAtAResortEndsTheResort) {
  view->set_active(true);
  view->SortByFact(d, da_vertical, 0);
  acting_on = swe_SortView;
  act = [&] { view.reset(); };
  EXPECT_EQ(error_of([&] { cube->get_facts()->Find("D")->set_formula("S * 3"); }), 0);
  EXPECT_FALSE(act) << "the observer was not told of the start";
  EXPECT_TRUE(slice->get_active());
  EXPECT_EQ(cube->get_facts()->Find("D")->get_formula(), "S * 3");
}

}  // namespace
