// Qualified names of record types and typespaces: identifiers joined by "::",
// with an optional leading "::" (absolute).
//
// A name is parsed once into an encoded form: each component is one tag byte
// (2 for a scope component, 1 for the final name component) followed by its
// characters. The type registry hashes, compares and orders names by this
// encoded form only, so "::geo::point" and "geo::point" are the same key.
// A plain value class; malformed input gives the empty name, never an error.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

namespace ovt {

class qualified_name {
 public:
  // Options of parse.
  enum : unsigned {
    allow_scope_suffix = 1,  // a text ending in "::" makes a scope name
    scope_only = 2,          // the whole text names a scope
    from_encoded = 4,        // the text is an encoded form
  };
  // Bits of flags().
  enum : unsigned { absolute = 1, scoped = 2, named = 4 };

  // A component has at most this many characters (its length + 1 is a signed byte).
  static constexpr int max_component = 126;

  qualified_name() = default;
  explicit qualified_name(const std::string& text, unsigned options = 0) { parse(text, options); }

  // The number of leading characters among the first n that form an identifier.
  static int identifier_length(const char* chars, int n);

  // Fills this (empty) name from a text or an encoded form.
  void parse(const std::string& text, unsigned options = 0);

  bool empty() const { return name_offset_ == 0; }
  bool is_absolute() const { return (flags_ & absolute) != 0; }
  bool is_scoped() const { return (flags_ & scoped) != 0; }
  bool is_named() const { return (flags_ & named) != 0; }
  unsigned flags() const { return flags_; }
  int count() const { return static_cast<int>(lengths_.size()); }
  const std::string& encoded() const { return encoded_; }
  const std::string& lengths() const { return lengths_; }
  int name_offset() const { return name_offset_; }

  // The text of components first to last - 1, joined by "::".
  std::string text(int first = 0, int last = INT_MAX) const;
  // The first count + 1 components (all scope components when count < 0),
  // as text or in encoded form.
  std::string prefix(bool encoded, int count) const;
  // Replaces this name by the other name read in this name's scope.
  void join(const qualified_name& other);

  friend bool operator==(const qualified_name& a, const qualified_name& b) {
    return a.encoded_ == b.encoded_;
  }
  friend bool operator<(const qualified_name& a, const qualified_name& b) {
    return a.encoded_.compare(b.encoded_) < 0;
  }

 private:
  void clear();
  void parse_text(const std::string& text, unsigned options);
  void parse_encoded(const std::string& data);

  std::string encoded_;
  std::string lengths_;
  int32_t name_offset_ = 0;
  uint32_t flags_ = 0;
};

}  // namespace ovt
