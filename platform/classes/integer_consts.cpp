/*
 * Converts between integers and their names, by scanning a caller's table or through converters
 * registered per type. The registry is a list under a mutex: registering appends, and the two
 * finders search it from the newest entry back.
 */
#include "platform/classes/integer_consts.h"

#include <mutex>
#include <vector>

namespace {

struct IntConsts {
  const TTypeInfo* type;
  TIdentToInt ident_to_int;
  TIntToIdent int_to_ident;
};

struct IntegerConstRegistry {
  std::mutex mutex;
  std::vector<IntConsts> entries;
};

IntegerConstRegistry& integer_const_registry() {
  static IntegerConstRegistry* instance = new IntegerConstRegistry;  // lives until exit; streaming may run late
  return *instance;
}

}  // namespace

bool IdentToInt(const AnsiString& ident, int& value, const TIdentMapEntry* map, int count) {
  for (int i = 0; i < count; ++i)
    if (SameText(ident, map[i].Name)) {
      value = map[i].Value;
      return true;
    }
  return false;
}

bool IntToIdent(int value, AnsiString& ident, const TIdentMapEntry* map, int count) {
  // When several names share a value, the first in the table wins, so table order decides which
  // name is given back.
  for (int i = 0; i < count; ++i)
    if (map[i].Value == value) {
      ident = map[i].Name;
      return true;
    }
  return false;
}

void RegisterIntegerConsts(const TTypeInfo* type, TIdentToInt ident_to_int, TIntToIdent int_to_ident) {
  IntegerConstRegistry& r = integer_const_registry();
  std::lock_guard lock(r.mutex);
  r.entries.push_back({type, std::move(ident_to_int), std::move(int_to_ident)});
}

// Returns a copy made while the lock is held; the caller runs the converter after the lock is
// released, so a converter may itself use the registry.
TIdentToInt FindIdentToInt(const TTypeInfo* type) {
  IntegerConstRegistry& r = integer_const_registry();
  std::lock_guard lock(r.mutex);
  for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it)
    if (it->type == type) return it->ident_to_int;
  return {};
}

TIntToIdent FindIntToIdent(const TTypeInfo* type) {
  IntegerConstRegistry& r = integer_const_registry();
  std::lock_guard lock(r.mutex);
  for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it)
    if (it->type == type) return it->int_to_ident;
  return {};
}
