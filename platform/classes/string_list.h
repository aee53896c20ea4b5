// TStringList: the concrete TStrings, optionally sorted, with change events.
//
// A sorted list keeps its lines in CompareStrings order (case-insensitive
// unless CaseSensitive) and handles a duplicate by Duplicates; inserting at a
// position or replacing a line of a sorted list raises EListError. OnChanging
// and OnChange fire around each change outside update brackets, and once
// around a whole bracket. The list does not own its objects.
#pragma once

#include <vector>

#include "platform/classes/strings.h"

ZERVA_ENUM(TDuplicates, uint8_t, dupIgnore, dupAccept, dupError);

class TStringList : public TStrings {
  ZERVA_CLASS(TStringList, TStrings)

  TStringList() = default;

  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Strings(int index) const override;
  void SetString(int index, const AnsiString& s) override;
  TObject* Objects(int index) const override;
  void SetObject(int index, TObject* object) override;

  // Sorted: at the sorted place; a duplicate is ignored (its index is
  // returned), accepted, or refused with EStringListError.
  int AddObject(const AnsiString& s, TObject* object) override;
  int Add(const AnsiString& s) override { return AddObject(s, nullptr); }
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;

  int IndexOf(const AnsiString& s) const override;
  // Binary search of a sorted list: true when found; index is the position
  // of s or where it would go.
  bool Find(const AnsiString& s, int& index) const;
  virtual void Sort();

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool value);

  TDuplicates Duplicates = dupIgnore;
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool updating) override;
  int CompareStrings(const AnsiString& a, const AnsiString& b) const override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct Line {
    AnsiString text;
    TObject* object;
  };
  void check_index(int index) const;
  void insert_line(int index, const AnsiString& s, TObject* object);

  std::vector<Line> items_;
  bool sorted_ = false;
  bool case_sensitive_ = false;
};
