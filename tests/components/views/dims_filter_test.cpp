#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "components/foundation/stopwatch.h"
#include "platform/rtl/call_out.h"
#include "tests/components/views/slice_fixture.h"

namespace slice_test {
namespace {

class FilterTest : public SliceTest {
 protected:
  void SetUp() override {
    load_small();
    make_slice();
    slice->set_active(true);
    slice->OnFiltered = TNotifyEvent([this](TObject*) { ++filtered; });
  }
  int index(const char* d, const char* value) const { return dim(d)->GetValueNdx(Variant(value)); }
  int filtered = 0;
};

TEST_F(FilterTest, EditsWaitForApplyAndViewsHearTheCodes) {
  ChainRecorder seen(slice->chain());
  filter()->FilterValue(dim("A"), Variant("a1"), true);
  EXPECT_EQ(filter()->ValueState(dim("A"), Variant("a1")), fs_Visible);
  EXPECT_TRUE(seen.bits.empty());
  filter()->Apply();
  EXPECT_EQ(seen.bits, (std::vector<unsigned>{0x1000 | 0x7000}));
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(filter()->ValueState(dim("A"), Variant("a1")), fs_FilteredOut);
  EXPECT_EQ(total(), 19);
  EXPECT_TRUE(filter()->HasFilter(dim("A")));
  EXPECT_FALSE(filter()->HasFilter(dim("B")));

  // Nothing edited: nothing happens. The same filter again: 0x1000 alone.
  filter()->Apply();
  EXPECT_EQ(filtered, 1);
  filter()->FilterValue(dim("A"), Variant("a1"), true);
  filter()->Apply();
  EXPECT_EQ(seen.bits.back(), 0x1000u);
  EXPECT_EQ(filtered, 2);
}

TEST_F(FilterTest, BracketsDiscardOrApplyAtTheOutermostEnd) {
  filter()->BeginUpdate();
  filter()->FilterValueByNdx(dim("A"), 0, true);
  filter()->EndUpdate();
  filter()->Apply();
  EXPECT_FALSE(filter()->HasFilter());
  EXPECT_EQ(filtered, 0);

  filter()->BeginUpdate();
  filter()->BeginUpdate();
  filter()->FilterValueByNdx(dim("A"), 0, true);
  filter()->Apply();
  filter()->EndUpdate();
  EXPECT_TRUE(filter()->Updating());
  EXPECT_FALSE(filter()->HasFilter());
  filter()->EndUpdate();
  EXPECT_TRUE(filter()->HasFilter(dim("A")));
  EXPECT_EQ(filtered, 1);

  // An unbalanced end changes nothing and leaves the count at 0.
  filter()->EndUpdate();
  EXPECT_FALSE(filter()->Updating());
  filter()->BeginUpdate();
  EXPECT_TRUE(filter()->Updating());
  filter()->EndUpdate();
  EXPECT_FALSE(filter()->Updating());
}

TEST_F(FilterTest, SingleValueMode) {
  filter()->DisallowMultipleValues(dim("A"), true);
  filter()->Apply();
  // Switching on with several values passing keeps only the first.
  EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible}), 1);
  EXPECT_EQ(filter()->GetValue(dim("A"), 0, fs_Visible).AsString(), "a0");
  filter()->FilterValueByNdx(dim("A"), 2, false);
  filter()->Apply();
  EXPECT_EQ(filter()->GetValue(dim("A"), 0, fs_Visible).AsString(), "a2");
  EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_FilteredOut}), 2);
  EXPECT_EQ(error_of([&] { filter()->FilterValueByNdx(dim("A"), 1, true); }), 233);
  EXPECT_EQ(error_of([&] { filter()->Filter(dim("A"), fo_Invert); }), 233);
  EXPECT_EQ(message_of([&] { filter()->Reset(); }),
            "The operation is invalid for a filter in disallowed multiple values mode.");
  // Switching on with exactly one value passing keeps it.
  filter()->DisallowMultipleValues(dim("B"), false);
  filter()->FilterValueByNdx(dim("B"), 0, true);
  filter()->DisallowMultipleValues(dim("B"), true);
  filter()->Apply();
  EXPECT_EQ(filter()->GetValuesCount(dim("B"), TFilterStates{fs_FilteredOut}), 1);
  EXPECT_EQ(filter()->GetValue(dim("B"), 0, fs_FilteredOut).AsString(), "b0");
  EXPECT_TRUE(slice->get_dims()->Find("B")->get_disallow_multiple_values());
}

// Switching single-value mode off is an edit like any other, whether or not
// the dimension was read first and however the mode came (switched on and
// applied, or set on the inactive slice): the next Apply (or the end of a
// bracket in which Apply was called) lets several values pass, while Cancel
// or a bracket closed without Apply keeps one value alone.
TEST_F(FilterTest, SwitchingSingleValueModeOffWaitsForApplyLikeAnyEdit) {
  struct Case {
    const char* how;
    bool bracket;
    bool apply;
    bool cancel;
    bool single_after;
  };
  const Case cases[] = {
      {"applied", false, true, false, false},
      {"applied inside a bracket", true, true, false, false},
      {"cancelled", false, false, true, true},
      {"bracket closed without Apply", true, false, false, true},
  };
  TSliceDim* own = slice->get_dims()->Find("A");
  for (const bool set_inactive : {false, true}) {
    for (const bool read_first : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (read_first ? ", read first" : "") +
                     (set_inactive ? ", set on the inactive slice" : ", switched on and applied"));
        if (set_inactive) {
          slice->set_active(false);
          own->set_disallow_multiple_values(true);
          slice->set_active(true);
        } else {
          filter()->DisallowMultipleValues(dim("A"), true);
          filter()->Apply();
        }
        ASSERT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible}), 1);
        Variant passing;
        filter()->GetValue(dim("A"), 0, TFilterStates{fs_Visible}, passing);
        filter()->Cancel();  // the read's working copy goes
        if (c.bracket) filter()->BeginUpdate();
        if (read_first) filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible});
        filter()->DisallowMultipleValues(dim("A"), false);
        if (c.apply) filter()->Apply();
        if (c.cancel) filter()->Cancel();
        if (c.bracket) filter()->EndUpdate();
        EXPECT_EQ(own->get_disallow_multiple_values(), c.single_after);
        // The value that passed still passes alone; excluding it is refused
        // only in single-value mode, and including another adds it only
        // outside that mode.
        EXPECT_EQ(filter()->ValueState(dim("A"), passing), fs_Visible);
        EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible}), 1);
        EXPECT_EQ(error_of([&] { filter()->FilterValue(dim("A"), passing, true); }), c.single_after ? 233 : 0);
        filter()->Cancel();
        filter()->FilterValue(dim("A"), Variant(passing.AsString() == "a0" ? "a1" : "a0"), false);
        filter()->Apply();
        EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible}), c.single_after ? 1 : 2);
        if (set_inactive) {
          // Switched off on the inactive slice: every value passes again.
          slice->set_active(false);
          own->set_disallow_multiple_values(false);
          slice->set_active(true);
          EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible}), 3);
        }
      }
    }
  }
  // Switched off while the slice is inactive: the activation's Apply carries
  // the edit, it does not switch the mode back on.
  filter()->DisallowMultipleValues(dim("A"), true);
  filter()->Apply();
  slice->set_active(false);
  filter()->DisallowMultipleValues(dim("A"), false);
  slice->set_active(true);
  EXPECT_FALSE(own->get_disallow_multiple_values());
  EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible}), 3);
}

TEST_F(FilterTest, StatesCountsValuesAndErrors) {
  // Excluding c1 hides a2, whose only record carries c1.
  filter()->FilterValue(dim("C"), Variant("c1"), true);
  filter()->Apply();
  EXPECT_EQ(filter()->ValueStateByNdx(dim("A"), index("A", "a2")), fs_Hidden);
  EXPECT_EQ(filter()->ValueStateByNdx(dim("A"), index("A", "a0")), fs_Visible);
  EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_Hidden}), 1);
  EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible, fs_Hidden}), 3);
  EXPECT_EQ(filter()->GetValuesCount(dim("A"), ALLFilterStates), 3);
  EXPECT_EQ(filter()->GetValuesCount(dim("A"), TFilterStates{}), 0);
  std::vector<std::string> fetched;
  filter()->FetchValues(
      dim("A"),
      TFetchFilterValue([&](TCubeDim*, const Variant& v, TFilterState s, bool& stop) {
        fetched.push_back(std::string(v.AsString()) + ":" + std::to_string(s));
        stop = fetched.size() == 2;
      }),
      ALLFilterStates);
  EXPECT_EQ(fetched, (std::vector<std::string>{"a0:0", "a1:0"}));

  struct Case {
    const char* what;
    std::function<void()> call;
    int code;
  };
  const Case cases[] = {
      {"value not in dimension", [&] { filter()->ValueState(dim("A"), Variant("zz")); }, 231},
      {"filter unknown value", [&] { filter()->FilterValue(dim("A"), Variant("zz"), true); }, 231},
      {"index range", [&] { filter()->ValueStateByNdx(dim("A"), 3); }, 83},
      {"negative index", [&] { filter()->FilterValueByNdx(dim("A"), -1, true); }, 83},
      {"empty set", [&] { filter()->GetValue(dim("A"), 0, TFilterStates{}); }, 83},
      {"index among states", [&] { filter()->GetValue(dim("A"), 1, fs_Hidden); }, 232},
      {"null dimension", [&] { filter()->HasFilter(nullptr); }, 21},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.call), c.code) << c.what;
  EXPECT_EQ(message_of([&] { filter()->ValueState(dim("A"), Variant("zz")); }),
            "Value 'zz' not found in dimension 'A'.");

  // Another cube's dimension, an inactive cube, an inactive slice.
  TZervaCube other(nullptr);
  TCubeDim* foreign = other.get_dims()->Add("A", oft_String);
  EXPECT_EQ(error_of([&] { filter()->GetValuesCount(foreign, ALLFilterStates); }), 25);
  slice->set_active(false);
  EXPECT_EQ(filter()->GetValuesCount(dim("A"), ALLFilterStates), 3);
  EXPECT_EQ(error_of([&] { filter()->GetValuesCount(dim("A"), TFilterStates{fs_Visible}); }), 226);
  EXPECT_EQ(error_of([&] { filter()->ValueStateByNdx(dim("A"), 0); }), 226);
  // Apply has nothing to apply to: the edit waits for the activation.
  filter()->FilterValue(dim("A"), Variant("a1"), true);
  EXPECT_EQ(error_of([&] { filter()->Apply(); }), 226);
  slice->set_active(true);
  EXPECT_EQ(filter()->ValueState(dim("A"), Variant("a1")), fs_FilteredOut);
  slice->set_active(false);
  cube->set_active(false);
  EXPECT_EQ(error_of([&] { filter()->GetValuesCount(dim("A"), ALLFilterStates); }), 64);
}

// A fetch callback or a predicate that cancels or applies the filter, or
// moves the dimension to the invisible axis, midway: the fetch lists every
// value it began with; the predicate's answers become the edit unless the
// dimension can no longer be filtered then.
TEST_F(FilterTest, CallbacksThatChangeTheFilterMidwayAreSafe) {
  struct Case {
    const char* midway;
    std::function<void()> act;
    int predicate_error;
  };
  const Case cases[] = {
      {"Cancel", [&] { filter()->Cancel(); }, 0},
      {"Apply", [&] { filter()->Apply(); }, 0},
      {"B to the invisible axis", [&] { slice->get_dims()->Find("B")->MoveTo(da_invisible, -1); }, 234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.midway);
    slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
    filter()->FilterValue(dim("A"), Variant("a1"), true);
    std::vector<std::string> fetched;
    filter()->FetchValues(dim("B"), TFetchFilterValue([&](TCubeDim*, const Variant& v, TFilterState, bool&) {
                            if (fetched.empty()) c.act();
                            fetched.push_back(std::string(v.AsString()));
                          }),
                          TFilterStates{fs_Visible});
    EXPECT_EQ(fetched, (std::vector<std::string>{"b0", "b1"}));

    slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
    filter()->FilterValue(dim("A"), Variant("a1"), true);
    bool acted = false;
    EXPECT_EQ(error_of([&] {
                filter()->Filter(dim("B"), TFilterPredicate([&](TCubeDim*, const Variant& v) {
                                   if (!acted) c.act();
                                   acted = true;
                                   return v.AsString() == "b1";
                                 }));
              }),
              c.predicate_error);
    slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
    filter()->Apply();
    EXPECT_EQ(filter()->ValueState(dim("B"), Variant("b1")), c.predicate_error ? fs_Visible : fs_FilteredOut);
    EXPECT_EQ(filter()->ValueState(dim("B"), Variant("b0")), fs_Visible);
    filter()->Reset();
    filter()->Apply();
  }
}

// A fetch callback that closes the slice ends the fetch with the
// inactive-slice error, whichever states it fetches: no value is told with
// a state the slice no longer has. The error is the library's own ending, so
// that a window message whose handling fetched (the grid measuring its
// columns) ends quietly instead of telling the application.
TEST_F(FilterTest, AFetchCallbackThatClosesTheSliceEndsTheFetch) {
  for (const TFilterStates& states : {TFilterStates{fs_Visible}, ALLFilterStates}) {
    slice->set_active(true);
    int told = 0;
    int error = 0;
    bool own_ending = false;
    try {
      filter()->FetchValues(dim("A"), TFetchFilterValue([&](TCubeDim*, const Variant&, TFilterState, bool&) {
                              ++told;
                              slice->set_active(false);
                            }),
                            states);
    } catch (const OLAPException& e) {
      error = e.ErrorCode;
      own_ending = HandlingServedEnding();
    }
    EXPECT_EQ(error, 226);
    EXPECT_TRUE(own_ending);
    EXPECT_EQ(told, 1);
  }
}

// An observer told of one dimension's commit that frees a cube dimension
// still to commit: the apply ends as the library's own ending before that
// dimension is reached, whatever became of the cube.
TEST_F(FilterTest, ACommitObserverThatFreesALaterDimensionEndsTheApply) {
  filter()->FilterValue(dim("A"), Variant("a1"), true);
  filter()->FilterValue(dim("B"), Variant("b1"), true);
  TCubeDim* later = dim("B");
  const TGoingFlag went(later);
  const TStopwatchObserver previous = RegisterStopwatchObserver(
      TStopwatchObserver([&](TObject*, TStopwatchEvent kind, unsigned long, double, double) {
        if (kind == swe_FilterSlice && !went.going()) later->Free();
      }));
  int error = 0;
  bool own_ending = false;
  try {
    filter()->Apply();
  } catch (const OLAPException& e) {
    error = e.ErrorCode;
    own_ending = HandlingServedEnding();
  }
  RegisterStopwatchObserver(previous);
  EXPECT_TRUE(went.going());
  EXPECT_EQ(error, 226);
  EXPECT_TRUE(own_ending);
}

// Random cubes and random filters: the totals of the filtered slice equal a
// direct group-by over the records that pass, and the states agree.
TEST_F(SliceTest, FilteredTotalsMatchADirectGroupByOverThePassingRecords) {
  std::mt19937 random(27);
  for (int round = 0; round < 12; ++round) {
    slice.reset();
    cube = std::make_unique<TZervaCube>(nullptr);
    const int cards[3] = {1 + int(random() % 6), 1 + int(random() % 5), 1 + int(random() % 4)};
    std::vector<Row> data;
    const int count = 1 + int(random() % 60);
    for (int i = 0; i < count; ++i)
      data.push_back({int(random() % cards[0]), int(random() % cards[1]), int(random() % cards[2]), int(random() % 100)});
    load(data);
    make_slice();
    slice->set_active(true);
    const char* names[3] = {"A", "B", "C"};
    std::vector<std::vector<bool>> excluded(3);
    for (int d = 0; d < 3; ++d) {
      TCubeDim* cd = dim(names[d]);
      excluded[d].assign(static_cast<size_t>(cd->get_values_count()), false);
      for (int v = 0; v < cd->get_values_count(); ++v) {
        if (random() % 3 != 0) continue;
        excluded[d][static_cast<size_t>(v)] = true;
        filter()->FilterValueByNdx(cd, v, true);
      }
    }
    filter()->Apply();
    // Direct: the records whose three values all pass, grouped by A.
    auto code = [&](int d, int n) { return dim(names[d])->GetValueNdx(Variant(std::string(1, char('a' + d)) + std::to_string(n))); };
    std::map<int, double> by_a;
    std::vector<std::vector<bool>> present(3);
    for (int d = 0; d < 3; ++d) present[d].assign(excluded[d].size(), false);
    double sum = 0;
    bool any = false;
    for (const Row& r : data) {
      const int c[3] = {code(0, r.a), code(1, r.b), code(2, r.c)};
      bool pass = true;
      for (int d = 0; d < 3; ++d) pass = pass && !excluded[d][static_cast<size_t>(c[d])];
      if (!pass) continue;
      any = true;
      sum += r.v;
      by_a[c[0]] += r.v;
      for (int d = 0; d < 3; ++d) present[d][static_cast<size_t>(c[d])] = true;
    }
    if (any) {
      EXPECT_EQ(total(), sum) << "round " << round;
    }
    KVOLAP::Permutation& p = main();
    ASSERT_EQ(p.dimensions()[0], dim("A")->no());
    const int groups = p.levels()[1].group_count();
    ASSERT_EQ(groups, static_cast<int>(by_a.size())) << "round " << round;
    int g = 0;
    for (const auto& [a, expected] : by_a) EXPECT_EQ(total(0, g++), expected) << "round " << round << " a " << a;
    for (int d = 0; d < 3; ++d)
      for (size_t v = 0; v < excluded[d].size(); ++v) {
        const TFilterState want = excluded[d][v] ? fs_FilteredOut : present[d][v] ? fs_Visible : fs_Hidden;
        EXPECT_EQ(filter()->ValueStateByNdx(dim(names[d]), int(v)), want) << "round " << round << " dim " << d;
      }
  }
}

}  // namespace
}  // namespace slice_test
