/*
 * Turns lists of field names into field numbers and rejects lists that cannot be used together.
 * count_names() finds the list's length, resolve_field_names() maps it to numbers, and the two
 * checks then work on those numbers.
 */
#include "engine/data/field_names.h"

#include <algorithm>
#include <iterator>

#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {
namespace {

const char kRecCount[] = "$reccount";

[[noreturn]] void throw_duplicate_field(const std::string& name) {
  throw field_error(0x2000A, pvarn::strprintf("Duplicate field name: '%s'", name.c_str()), name);
}

}  // namespace

// The limit is tested before the name is read, so names[limit] is never touched. The list "a",
// "b", "", "c" with limit 4 gives 2.
int count_names(const std::string* names, int limit) {
  int n = 0;
  if (names)
    while (n < limit && !names[n].empty()) ++n;
  return n;
}

std::vector<int> resolve_field_names(const std::string* names, int count,
                                     const ovt::STypeRep& type) {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  bool reccount = false;
  for (int i = 0; i < count; ++i) {
    const ovt::SFieldRep* field = type.find_field(names[i]);
    // A field of type id_null counts as not found. A real field named "$reccount" would win over
    // the special meaning.
    if (field && field->type.desc()->scalar_id() != ovt::id_null) {
      numbers[i] = field->index;
    } else if (names[i] == kRecCount) {
      if (reccount) throw_duplicate_field(kRecCount);
      reccount = true;
      numbers[i] = -1;
    } else {
      throw olap_error<std::domain_error>(0x20005, "Invalid field name: " + names[i]);
    }
  }
  return numbers;
}

// Sorting a copy puts equal numbers side by side and keeps the caller's order. A resolved list
// holds -1 at most once, so a repeated number is a real field's.
void check_duplicate_fields(const ovt::STypeRep& type, const std::vector<int>& numbers) {
  std::vector<int> sorted(numbers);
  std::sort(sorted.begin(), sorted.end());
  auto repeated = std::adjacent_find(sorted.begin(), sorted.end());
  if (repeated != sorted.end()) throw_duplicate_field(type.field(*repeated).name);
}

void check_fact_dimension_overlap(const ovt::STypeRep& type, const std::vector<int>& facts,
                                  const std::vector<int>& dims) {
  std::vector<int> a(facts), b(dims), common;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  // Needs both inputs sorted: facts 4, 2 and dimensions 7, 2 give 2.
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
  if (!common.empty())
    throw olap_error<std::domain_error>(
        0x20006, pvarn::strprintf("Attempt to use a field '%s' both as a fact and dimension",
                                  type.field(common.front()).name));
}

}  // namespace KVOLAP
