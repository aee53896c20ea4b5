/*
 * Keeps lines and their object pointers in one vector. An edit checks its arguments first, then
 * calls Changing, alters the vector and calls Changed, so a refused call fires no event. While
 * sorted, Find supplies both the place for a new line and the answer of IndexOf, which holds only
 * as long as the vector stays in CompareStrings order.
 */
#include "platform/classes/string_list.h"

#include <algorithm>

#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TStringList)

void TStringList::check_index(int index) const {
  if (index < 0 || index >= Count()) throw EStringListError(SListIndexError, {index});
}

AnsiString TStringList::Strings(int index) const {
  check_index(index);
  return items_[static_cast<size_t>(index)].text;
}

void TStringList::SetString(int index, const AnsiString& s) {
  if (sorted_) throw EStringListError(SSortedListError);
  check_index(index);
  Changing();
  items_[static_cast<size_t>(index)].text = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  check_index(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::SetObject(int index, TObject* object) {
  check_index(index);
  Changing();
  items_[static_cast<size_t>(index)].object = object;
  Changed();
}

int TStringList::AddObject(const AnsiString& s, TObject* object) {
  int index = Count();
  if (sorted_ && Find(s, index)) {
    // The line already there keeps its object; the one passed in is dropped.
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EStringListError(SDuplicateString);
  }
  insert_line(index, s, object);
  return index;
}

void TStringList::Insert(int index, const AnsiString& s) {
  if (sorted_) throw EStringListError(SSortedListError);
  if (index < 0 || index > Count()) throw EStringListError(SListIndexError, {index});
  insert_line(index, s, nullptr);
}

void TStringList::insert_line(int index, const AnsiString& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Line{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  check_index(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index = 0;
  return Find(s, index) ? index : -1;
}

// Lower-bound search. For b in a, b, b, b, c the first middle is 2, a match: dupAccept searches on
// to the left and ends at 1, the first b, while the other settings set low to 2, past high, and
// stop there.
bool TStringList::Find(const AnsiString& s, int& index) const {
  int low = 0;
  int high = Count() - 1;
  bool found = false;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = CompareStrings(items_[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != dupAccept) low = mid;
      }
    }
  }
  index = low;
  return found;
}

void TStringList::Sort() {
  Changing();
  // Stable: lines that compare equal keep their relative order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Line& a, const Line& b) { return CompareStrings(a.text, b.text) < 0; });
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (sorted_ == value) return;
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (case_sensitive_ == value) return;
  // Set before sorting, since CompareStrings reads it.
  case_sensitive_ = value;
  if (sorted_) Sort();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
  return case_sensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// BeginUpdate calls this before raising the count and EndUpdate after lowering it, so the zero
// tests in Changing and Changed let the bracket's own two events through.
void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}
