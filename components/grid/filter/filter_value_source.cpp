/*
 * Copies a source's values into a drop-down list and later writes the list's checks back. Entry i
 * of value_index names the source value behind list value i, so the caller has to keep it in step
 * with the list between the two calls.
 */
#include "components/grid/filter/filter_value_source.h"

#include <algorithm>

#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_list.h"
#include "platform/classes/held.h"

void fill_filter_list(TDropDownFilterList* list, const TFilterValueSource& source, bool show_hidden,
                      std::vector<int>& value_index) {
  // The values and their texts may come from the application's code, which
  // may free the list: the filling then stops.
  const THeld<TDropDownFilterList> held(list);
  list->Clear();
  value_index.clear();
  TFilterStates states{fs_Visible, fs_FilteredOut, fs_Hidden};
  if (!show_hidden) states >> fs_Hidden;
  const int n = source.GetValuesCount(states);
  if (n <= 0) return;
  struct entry_t {
    int value;
    TFilterState state;
  };
  std::vector<entry_t> entries;
  entries.reserve(static_cast<size_t>(n));
  source.FetchValues([&](int value, TFilterState state) {
    // FetchValues reports every value whatever its state, so hidden ones have to be left out here
    // as well as in the count.
    if (state == fs_Hidden && !show_hidden) return;
    entries.push_back({value, state});
  });
  if (!held) return;
  // Appending in reverse gives the list of inserting each value at the top.
  if (source.Descending()) std::reverse(entries.begin(), entries.end());
  {
    filter_list_t::update_t u(list->filter_list());
    value_index.reserve(entries.size());
    list->filter_list()->store().reserve(static_cast<int>(entries.size()));
    for (const entry_t& e : entries) {
      const AnsiString text = source.GetDisplayText(e.value);
      // If the list is gone, the bracket's destructor notices and skips its refresh; value_index
      // is left partly filled.
      if (!held) return;
      list->InsertValue(list->ValueCount(), text, e.state);
      value_index.push_back(e.value);
    }
  }
  // Closing the bracket ran refresh, whose calls may have freed the list, so it is checked once
  // more.
  if (held) list->set_disallow_multiple_checks(source.DisallowMultipleValues());
}

void apply_filter_list(TDropDownFilterList* list, TFilterValueSource& source, const std::vector<int>& value_index) {
  // Only indexes that both sides have are used: 5 list values and 3 entries give 3.
  const int count = std::min(list->ValueCount(), static_cast<int>(value_index.size()));
  if (source.DisallowMultipleValues()) {
    const int i = list->SingleCheckedNdx();
    if (i < 0 || i >= count) return;
    source.FilterValueByNdx(value_index[static_cast<size_t>(i)], false);
  } else {
    source.ShowAllValues();
    for (int i = count; i-- > 0;) source.FilterValueByNdx(value_index[static_cast<size_t>(i)], !list->Checked(i));
  }
  source.Apply();
}
