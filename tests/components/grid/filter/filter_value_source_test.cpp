/*
 * Checks how fill_filter_list() carries a dimension's values into the drop-down list and how
 * apply_filter_list() carries the checks back. The first fills index, which maps list rows to the
 * source's value numbers, and the second reads it, so they run in that order with the same index.
 * The source records the calls made on it and changes none of its values.
 */
#include "components/grid/filter/filter_value_source.h"

#include <gtest/gtest.h>

#include "filter_fixture.h"

namespace {

// A dimension's values as a slice would report them.
class TListSource : public TFilterValueSource {
 public:
  std::vector<std::pair<AnsiString, TFilterState>> values;
  bool descending = false;
  bool single = false;
  std::vector<std::string> calls;

  int GetValuesCount(TFilterStates states) const override {
    int n = 0;
    for (const auto& v : values) n += states.Contains(v.second) ? 1 : 0;
    return n;
  }
  // Reports values in ascending order even when descending is set; the reversal is left to
  // fill_filter_list().
  void FetchValues(const TFetchValueProc& proc) const override {
    for (size_t i = 0; i < values.size(); ++i) proc(static_cast<int>(i), values[i].second);
  }
  AnsiString GetDisplayText(int value) const override { return values.at(static_cast<size_t>(value)).first; }
  bool Descending() const override { return descending; }
  bool DisallowMultipleValues() const override { return single; }
  void ShowAllValues() override { calls.push_back("all"); }
  void FilterValueByNdx(int value, bool exclude) override {
    calls.push_back((exclude ? "out " : "in ") + std::to_string(value));
  }
  void Apply() override { calls.push_back("apply"); }
};

class FilterValueSourceTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    source.values = {{"a", fs_Visible}, {"b", fs_Hidden}, {"c", fs_Visible}, {"d", fs_FilteredOut}};
    // Opened empty, so the rows come from fill_filter_list() alone.
    list = open({});
  }
  TListSource source;
  TDropDownFilterList* list = nullptr;
  std::vector<int> index;
};

TEST_F(FilterValueSourceTest, ADescendingDimensionListsLastFirstAndSkipsHiddenValues) {
  source.descending = true;
  fill_filter_list(list, source, false, index);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"d", "c", "a"}));
  EXPECT_EQ(index, (std::vector<int>{3, 2, 0}));
  // Row 0 is "d", which is filtered out and so unchecked; rows 1 and 2 are the visible "c" and
  // "a".
  EXPECT_EQ(checked(list), (std::vector<int>{1, 2}));

  // Unchecking "c" and accepting: from the last position up, "a" in, "c" and "d" out.
  list->Check(1, false);
  apply_filter_list(list, source, index);
  EXPECT_EQ(source.calls, (std::vector<std::string>{"all", "in 0", "out 2", "out 3", "apply"}));

  fill_filter_list(list, source, true, index);
  EXPECT_EQ(shown(list), (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_TRUE(list->filter_list()->store().value(2).hidden);
}

TEST_F(FilterValueSourceTest, ASingleChoiceDimensionAppliesTheOneCheckedValue) {
  source.single = true;
  fill_filter_list(list, source, false, index);
  // Both "a" and "c" are visible, but a single choice checks only the first.
  EXPECT_EQ(checked(list), (std::vector<int>{0}));
  list->Check(1, true);
  apply_filter_list(list, source, index);
  // Row 1 is value 2, since the hidden "b" has no row. No "all" comes before it, unlike with
  // multiple choice.
  EXPECT_EQ(source.calls, (std::vector<std::string>{"in 2", "apply"}));

  source.values = {{"x", fs_FilteredOut}};
  source.calls.clear();
  fill_filter_list(list, source, false, index);
  apply_filter_list(list, source, index);  // nothing checked: nothing applied
  EXPECT_TRUE(source.calls.empty());
}

}  // namespace
