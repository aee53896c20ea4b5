/*
 * Turns a recognized macro call into attributes on the root node. Both entry points check the
 * arguments first and call set_root last, so a refused macro leaves the root without them.
 */
#include "engine/formula/macro_parser_imp.h"

#include <cstring>

namespace KVOLAP {

namespace {

constexpr int kMacroError = 41;

bool is_count(DOH* name) {
  return std::strcmp(static_cast<const char*>(doh_data(name)), "COUNT") == 0;
}

}  // namespace

void MacroParserImp::set_root(DOH* name, const char* type, DOH* first, DOH* second) {
  DOH* root = ast()->root();
  doh_setattr(root, "name", name);
  doh_setattr(root, "type", type);
  DOH* subnodes = doh_new_list();
  doh_list_insert(subnodes, -2, first);
  if (second) doh_list_insert(subnodes, -2, second);
  doh_setattr(root, "subnodes", subnodes);
  // The root's attribute keeps the list alive; this gives up the reference from doh_new_list.
  doh_delete(subnodes);
}

// SUM($self, Amount) gives type "aggregator" with subnodes $self and Amount, while COUNT($leaf)
// gives "count" with $leaf alone. SUM($leaf, Amount) is refused, as only COUNT may take another
// global name.
bool MacroParserImp::aggregator(DOH* name, DOH* global, DOH* source,
                                const calccomp_location_t& global_location) {
  if (!is_count(name)) {
    if (std::strcmp(static_cast<const char*>(doh_data(global)), "$self") != 0) {
      error(kMacroError, "Only '$self' is allowed as an aggregator argument", global_location);
      return false;
    }
    set_root(name, "aggregator", global, source);
    return true;
  }
  if (source) {
    error(kMacroError, "COUNT accepts only one argument");
    return false;
  }
  set_root(name, "count", global, nullptr);
  return true;
}

bool MacroParserImp::modifier(DOH* name, DOH* fact, DOH* count_type,
                              const calccomp_location_t& name_location) {
  if (is_count(name)) {
    error(kMacroError, "Invalid argument to COUNT", name_location);
    return false;
  }
  set_root(name, "modifier", fact, count_type);
  return true;
}

}  // namespace KVOLAP
