/*
 * Builds type descriptions at run time and uses them to turn enumerations and sets into text and
 * back. An enumeration's comma-separated identifier list is split into a table indexed by ordinal,
 * which the name lookups search. The set conversions go through the element type's table, one bit
 * per ordinal. The factories at the end hand out shared pointers, so asking again for the same
 * type yields the same description.
 */
#include "platform/classes/type_info.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/classes/tobject.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

TTypeInfo TTypeInfo::Enumeration(const char* name, const char* identifiers) {
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = name;
  AnsiString current;
  // The terminating zero is handled like a comma, so the last identifier is stored before the loop
  // ends. "False, True" gives two trimmed names, and an empty list still gives one empty name.
  for (const char* p = identifiers;; ++p) {
    if (*p == ',' || *p == 0) {
      info.EnumNames.push_back(Trim(current));
      current.clear();
      if (*p == 0) break;
    } else {
      current += *p;
    }
  }
  info.MaxValue = static_cast<int64_t>(info.EnumNames.size()) - 1;
  // The highest ordinal picks the storage size: 256 names end at 255 and fit otUByte, while 257
  // need otUWord.
  info.OrdType = info.MaxValue < 256 ? otUByte : info.MaxValue < 65536 ? otUWord : otULong;
  return info;
}

AnsiString GetEnumName(const TTypeInfo* info, int64_t value) {
  if (!info || info->Kind != tkEnumeration || value < info->MinValue || value > info->MaxValue) return AnsiString();
  return info->EnumNames[static_cast<size_t>(value - info->MinValue)];
}

int64_t GetEnumValue(const TTypeInfo* info, const AnsiString& name) {
  if (!info || info->Kind != tkEnumeration) return -1;
  // Inverse of GetEnumName; if an identifier occurs twice, the lowest ordinal wins.
  for (size_t i = 0; i < info->EnumNames.size(); ++i)
    if (SameText(info->EnumNames[i], name)) return info->MinValue + static_cast<int64_t>(i);
  return -1;
}

AnsiString SetToString(const TTypeInfo* info, uint64_t bits, bool brackets) {
  AnsiString out;
  const TTypeInfo* element = info ? info->CompType : nullptr;
  for (int i = 0; i < 64 && element; ++i) {
    // Bits are visited from low to high, so names come out in ordinal order: for a set of Boolean,
    // bits 3 gives "[False,True]". The 64-bit one is needed because shifting an int would not
    // reach the upper bits.
    if ((bits & (uint64_t{1} << i)) == 0) continue;
    if (!out.empty()) out += ',';
    out += GetEnumName(element, i);
  }
  return brackets ? AnsiString("[" + out + "]") : out;
}

uint64_t StringToSet(const TTypeInfo* info, const AnsiString& text) {
  AnsiString s = Trim(text);
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  uint64_t bits = 0;
  size_t from = 0;
  // The last name sets from to size + 1, which ends the loop. Empty pieces are skipped, so "[]"
  // gives 0.
  while (from <= s.size()) {
    size_t comma = s.find(',', from);
    if (comma == std::string::npos) comma = s.size();
    const AnsiString name = Trim(s.substr(from, comma - from));
    if (!name.empty()) {
      const int64_t v = GetEnumValue(info ? info->CompType : nullptr, name);
      // Catches the -1 for an unknown name or a missing element type, and keeps the shift below
      // within 64 bits.
      if (v < 0 || v > 63) throw EPropertyError(SInvalidPropertyValue);
      bits |= uint64_t{1} << v;
    }
    from = comma + 1;
  }
  return bits;
}

namespace type_info_detail {

namespace {

// Descriptions made on demand live as long as the process (never destroyed,
// like every descriptor: see tobject.h); the table only grows.
const TTypeInfo* interned(const std::string& key, const std::function<TTypeInfo()>& make) {
  static std::mutex* mutex = new std::mutex;
  static auto* table = new std::map<std::string, std::unique_ptr<TTypeInfo>>;
  std::lock_guard lock(*mutex);
  // The key alone identifies an entry: make runs only for the first request, and later arguments
  // under that key are ignored. It runs with the lock held, so it must not call interned itself.
  auto& slot = (*table)[key];
  if (!slot) slot = std::make_unique<TTypeInfo>(make());
  return slot.get();
}

TTypeInfo plain(TTypeKind kind, const char* name) {
  TTypeInfo info;
  info.Kind = kind;
  info.Name = name;
  return info;
}

}  // namespace

const TTypeInfo* ordinal(const char* name, TTypeKind kind, TOrdType ord, int64_t min, int64_t max) {
  return interned(name, [&] {
    TTypeInfo info = plain(kind, name);
    info.OrdType = ord;
    info.MinValue = min;
    info.MaxValue = max;
    return info;
  });
}

const TTypeInfo* boolean() {
  static const TTypeInfo* info = new TTypeInfo(TTypeInfo::Enumeration("Boolean", "False, True"));
  return info;
}

const TTypeInfo* floating(const char* name, TFloatType type) {
  return interned(name, [&] {
    TTypeInfo info = plain(tkFloat, name);
    info.FloatType = type;
    return info;
  });
}

const TTypeInfo* ansi_string() {
  static const TTypeInfo* info = new TTypeInfo(plain(tkLString, "AnsiString"));
  return info;
}

const TTypeInfo* variant() {
  static const TTypeInfo* info = new TTypeInfo(plain(tkVariant, "Variant"));
  return info;
}

const TTypeInfo* method() {
  static const TTypeInfo* info = new TTypeInfo(plain(tkMethod, "TMethod"));
  return info;
}

const TTypeInfo* set_of(const TTypeInfo* element) {
  // Keyed by the element's address: two enumerations may share a name.
  return interned("set\x01" + std::to_string(reinterpret_cast<uintptr_t>(element)), [&] {
    TTypeInfo info = plain(tkSet, "");
    info.Name = "set of " + element->Name;
    info.CompType = element;
    info.OrdType = element->OrdType;
    return info;
  });
}

const TTypeInfo* class_info(TMetaClass* cls) { return cls->ClassInfo(); }

}  // namespace type_info_detail
