// The string pool of a text column: exactly one copy of each distinct text.
//
// A pooled text lives in a counted block {length, code, characters, NUL}; the
// 32-bit code word lies directly before the characters, so the code of a
// pooled text is found from its pointer alone (dimension generation writes
// the text's rank there). Pooled texts are never removed: every pointer the
// pool hands out stays valid until the pool dies. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <cstring>

#include "support/pvarn/hashtable.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

struct equal_to_c_str {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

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

  using table_t = pvarn::hashtable<const char*, PTDirectSmartPtr<Data>, pvarn::hash_fn<const char*>,
                                   equal_to_c_str>;

  StringTable() = default;
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // The pooled copy of a NUL-terminated text; pooled on first sight.
  const char* intern(const char* text);

  // The code word of a pooled text.
  static std::int32_t& code_of(const char* pooled) {
    return *reinterpret_cast<std::int32_t*>(const_cast<char*>(pooled) - sizeof(std::int32_t));
  }

  std::size_t size() const { return table_.size(); }
  table_t::const_iterator begin() const { return table_.begin(); }
  table_t::const_iterator end() const { return table_.end(); }

 private:
  table_t table_;
};

}  // namespace KVOLAP
