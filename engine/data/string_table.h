// The string pool of a text column: exactly one copy of each distinct text.
//
// A pooled text lives in a counted block {length, code, characters, NUL}; the
// 32-bit code word lies directly before the characters, so the code of a
// pooled text is found from its pointer alone (dimension generation writes
// the text's rank there). Pooled texts are never removed: every pointer the
// pool hands out stays valid until the pool dies. A lookup hashes the text a
// word at a time and compares lengths before characters. Used by one thread
// at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class StringTable {
 public:
  class Data : public PTRefCountImp<PInterlockedCounter> {
   public:
    // A block holding a copy of the first `length` characters of `text`.
    static Data* create(const char* text, std::uint32_t length);
    static void operator delete(void* p) { ::operator delete(p); }

    const char* text() const { return reinterpret_cast<const char*>(&code + 1); }

    std::uint32_t length;
    std::int32_t code;  // the characters follow this word directly

   private:
    explicit Data(std::uint32_t n) : length(n), code(0) {}
  };
  using block_list = std::vector<PTDirectSmartPtr<Data>>;

  StringTable() = default;
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // The pooled copy of a NUL-terminated text; pooled on first sight.
  const char* intern(const char* text) { return intern(text, std::strlen(text)); }
  // The pooled copy of the first `length` characters of `text` (NUL-terminated
  // in the pool).
  const char* intern(const char* text, std::size_t length);

  // The code word of a pooled text.
  static std::int32_t& code_of(const char* pooled) {
    return *reinterpret_cast<std::int32_t*>(const_cast<char*>(pooled) - sizeof(std::int32_t));
  }

  std::size_t size() const { return blocks_.size(); }
  // The pooled texts' blocks, in the order they were first seen.
  block_list::const_iterator begin() const { return blocks_.begin(); }
  block_list::const_iterator end() const { return blocks_.end(); }

 private:
  // An open-addressing index entry: the text's hash, length and pooled
  // characters (null: an empty slot).
  struct Slot {
    std::uint32_t hash;
    std::uint32_t length;
    const char* text;
  };
  void grow();

  block_list blocks_;
  std::vector<Slot> slots_;  // a power of two, at most half full
};

}  // namespace KVOLAP
