// Value mappings: tables from a dimension value's text to its display text.
//
// TDimHashTable is the user's table (stored with the form as
// "DimValueMapping"); TMonthsMapping and TDayOfWeekMapping give the locale's
// month and weekday names for the keys "1".."12" and "1".."7" (1 is
// Monday, 7 Sunday); TDummyMapping maps every key to itself and counts as
// empty. The read-only ones refuse insert and clear with EOLAPStateError 51.
// Lookups are exact (byte-wise); an insert keeps an existing key's value.
// The order of for_each (and so of the stored form) is the hash table's.
#pragma once

#include <memory>
#include <string>

#include "support/pvarn/hashtable.h"
#include "platform/rtl/ansi_string.h"

class TReader;
class TWriter;
class TStrings;

// The text a value without a mapping shows.
inline constexpr const char* UNKNOWN_VALUE = "???";

class TOLAPValueMapping {
 public:
  using TForEach = void (*)(void* data, const AnsiString& key, const AnsiString& value);

  TOLAPValueMapping() = default;
  TOLAPValueMapping(const TOLAPValueMapping&) = delete;
  TOLAPValueMapping& operator=(const TOLAPValueMapping&) = delete;
  virtual ~TOLAPValueMapping() = default;

  virtual void insert(const AnsiString& key, const AnsiString& value) = 0;
  // False when the key has no value.
  virtual bool lookup(const AnsiString& key, AnsiString& value) const = 0;
  virtual void clear() = 0;
  virtual void for_each(TForEach callback, void* data) const = 0;
  // Unless source is this mapping: clear, then every pair of source.
  virtual void assign(const TOLAPValueMapping* source);
  // Number of pairs; -1 when the mapping cannot count.
  virtual int size() const { return -1; }
  bool is_empty() const { return size() == 0; }
  // clear, then the pairs of a stored list (key, value, key, value ...).
  // EReadError for a malformed list.
  virtual void read(TReader* reader);
  virtual void write(TWriter* writer) const;

  // Clears list and adds every key. EOLAPValueError 21 for a null list.
  void keys(TStrings* list) const;
  // clear, then a pair per line holding "=": the text before the first "="
  // and at most 5000 bytes after it; other lines are skipped.
  void assign(TStrings* lines);
};

class TDimHashTable : public TOLAPValueMapping {
 public:
  void insert(const AnsiString& key, const AnsiString& value) override;
  bool lookup(const AnsiString& key, AnsiString& value) const override;
  void clear() override { table_.reset(); }
  void for_each(TForEach callback, void* data) const override;
  int size() const override { return static_cast<int>(table_.size()); }

 private:
  pvarn::hashtable<std::string, std::string> table_;
};

class TReadonlyMapping : public TOLAPValueMapping {
 public:
  // EOLAPStateError 51.
  void insert(const AnsiString& key, const AnsiString& value) override;
  void clear() override;
};

// A read-only table that fills itself the first time it is read.
class TStandardMapping : public TReadonlyMapping {
 public:
  bool lookup(const AnsiString& key, AnsiString& value) const override;
  void for_each(TForEach callback, void* data) const override;
  int size() const override;

 protected:
  // Enters the pairs (through put).
  virtual void fill() = 0;
  void put(const AnsiString& key, const AnsiString& value) { table_.insert(key, value); }

 private:
  void ensure_filled() const;
  mutable pvarn::hashtable<std::string, std::string> table_;
};

class TMonthsMapping : public TStandardMapping {
 public:
  explicit TMonthsMapping(bool long_names) : long_names_(long_names) {}

 protected:
  void fill() override;

 private:
  bool long_names_;
};

class TDayOfWeekMapping : public TStandardMapping {
 public:
  explicit TDayOfWeekMapping(bool long_names) : long_names_(long_names) {}

 protected:
  void fill() override;

 private:
  bool long_names_;
};

class TDummyMapping : public TReadonlyMapping {
 public:
  bool lookup(const AnsiString& key, AnsiString& value) const override;
  void for_each(TForEach, void*) const override {}
  int size() const override { return 0; }
};
