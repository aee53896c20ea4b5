// filter_values_t: the values of a drop-down filter list with their check
// states, and the wildcard mask that narrows what the list shows.
//
// The list shows the mask's index (positions map to value indexes through
// it) while the mask filter is on and the mask restricts; otherwise it shows
// every value and positions are value indexes. The index is rebuilt lazily,
// once after each change of values, order, mask or inversion. The list
// ignores case: each value keeps a copy of its text with its case folded
// (support/pvarn/letter_case.h), so that matching makes no allocation per
// value. A mask without sets (what users mostly type) is
// matched by searching its pieces between the stars in the text, leftmost
// first, without backtracking; a mask with a set, or with a byte that begins
// no well-formed UTF-8 sequence, goes through TWildcardMatch. Both read the
// texts by the same characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "components/foundation/wildcard_match.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/closure.h"

struct filter_value_t {
  AnsiString text;
  AnsiString key;  // text with its case folded, for matching without case
  bool hidden = false;
  bool unchecked = false;
};

class filter_values_t {
 public:
  enum : uint8_t {
    index_valid = 0x01,  // index is up to date
    match_all = 0x02,    // the mask is empty or exactly "*"
    filter_on = 0x04,    // the mask filter is on
    inverted = 0x08,     // the list shows the values that do not match
  };

  // Called after every change that affects what the list shows.
  TClosure<void(int)> on_change;

  int value_count() const { return static_cast<int>(values_.size()); }
  const filter_value_t& value(int i) const { return values_.at(static_cast<size_t>(i)); }
  filter_value_t& value(int i) { return values_.at(static_cast<size_t>(i)); }
  // Inserts at value index i (0 ... count; not checked here).
  void insert(int i, AnsiString text, bool hidden, bool unchecked);
  void reserve(int count) { values_.reserve(static_cast<size_t>(count)); }
  // Moves value from to position to (both valid).
  void move(int from, int to);
  // Removes every value and switches the mask filter off.
  void clear();

  const AnsiString& mask() const { return mask_; }
  // EOLAPValueError naming the mask when it cannot be compiled (a set whose
  // range runs backwards, a mask too long); the mask is then kept as it was.
  void set_mask(const AnsiString& mask);
  uint8_t flags() const { return flags_; }
  bool is_filter_on() const { return flags_ & filter_on; }
  bool is_inverted() const { return flags_ & inverted; }
  // Bit 2 := b; on_change(0) when it changed.
  void set_filter_on(bool b);
  // Bit 3 := b, the index dropped; on_change(0) when it changed.
  void set_inverted(bool b);
  // Whether mask matches everything (empty or exactly "*").
  static bool matches_all(const AnsiString& mask);

  // Rebuilds the index; whether the mask restricts the list.
  bool build_index();
  // Whether positions go through the index (building it when stale).
  bool shows_index();
  int shown_count();
  // The value index of a shown position (valid positions only).
  int value_of(int position);
  // The position of a value, or -1 when it is not shown.
  int position_of(int value);
  // The first shown position from start whose text begins with text,
  // ignoring case, or -1 (text + "*" is a mask). EOLAPOutOfRange 23 when
  // start lies outside -count ... count-1 (negative: from the end);
  // EOLAPValueError when text + "*" is a mask that cannot be compiled.
  int find_prefix(const AnsiString& text, int start);

 private:
  void invalidate();
  void changed();
  // A mask of plain characters, "?" and "*" for matching without case: its
  // characters' case folded, cut at the stars ("?" stands for
  // one character, as in the general matcher).
  struct star_pattern_t {
    bool usable = false;  // no "[", and well-formed UTF-8
    bool exact = false;   // no star at all: the whole text
    bool anchored_start = false;
    bool anchored_end = false;
    std::vector<std::string> pieces;

    void compile(const AnsiString& mask);
    bool match(std::string_view key) const;
  };
  // Whether key matches the mask (a value's folded key).
  bool mask_matches(const AnsiString& key) const;

  std::vector<filter_value_t> values_;
  std::vector<int32_t> index_;
  AnsiString mask_;
  TWildcardMatch matcher_;  // the mask
  star_pattern_t star_;
  uint8_t flags_ = match_all;
};
