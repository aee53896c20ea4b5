// TFilterValueSource: what a dimension's drop-down filter list reads and
// writes of the dimension's values: their number and filter states, their
// display texts, the order and choice settings, and the operations that
// apply the checks back. The slice dimension answers it for the grid's
// title items; tests answer it with hand-built values.
//
// fill_filter_list and apply_filter_list are the two halves of a title
// item's filter: filling the list when it opens (value_index maps list
// positions to the source's value indexes) and applying the checks when
// it closes with OK.
#pragma once

#include <functional>
#include <vector>

#include "components/foundation/zerva_enums.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/set.h"

class TDropDownFilterList;

using TFilterStates = Set<TFilterState, fs_Visible, fs_Hidden>;
// Called once per value, in the dimension's value order.
using TFetchValueProc = std::function<void(int value, TFilterState state)>;

class TFilterValueSource {
 public:
  virtual ~TFilterValueSource() = default;

  // The number of values whose state is one of states.
  virtual int GetValuesCount(TFilterStates states) const = 0;
  // Every value with its state, in order.
  virtual void FetchValues(const TFetchValueProc& proc) const = 0;
  virtual AnsiString GetDisplayText(int value) const = 0;
  // The list shows the values last first.
  virtual bool Descending() const = 0;
  // Only one value may be chosen.
  virtual bool DisallowMultipleValues() const = 0;

  // Makes every value visible (pending until Apply).
  virtual void ShowAllValues() = 0;
  // Excludes (exclude) or includes one value; in a single-choice
  // dimension including one value excludes the others.
  virtual void FilterValueByNdx(int value, bool exclude) = 0;
  // Applies the pending changes.
  virtual void Apply() = 0;
};

// Clears list and fills it with source's values (hidden ones only with
// show_hidden), last first when Descending; value_index[i] := the value
// index of list position i. Sets the list's single-choice mode.
void fill_filter_list(TDropDownFilterList* list, const TFilterValueSource& source, bool show_hidden,
                      std::vector<int>& value_index);

// Applies the checks of list (filled by fill_filter_list) to source. In
// single-choice mode nothing is applied while no value is checked.
void apply_filter_list(TDropDownFilterList* list, TFilterValueSource& source, const std::vector<int>& value_index);
