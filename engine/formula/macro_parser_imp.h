// KVOLAP::MacroParserImp: one parse of a fact macro text.
//
// Runs the macro grammar instead of the formula grammar and checks the
// arguments of the macro it reads; everything else is CalcParserImp's.
#pragma once

#include "engine/formula/calc_parser_imp.h"

namespace KVOLAP {

class MacroParserImp : public CalcParserImp {
 public:
  using CalcParserImp::CalcParserImp;

  bool run() override;

  // NAME($global[, source]): an aggregation, or a record count for COUNT.
  // False after recording error 41 for arguments the macro does not take.
  bool aggregator(DOH* name, DOH* global, DOH* source, const calccomp_location_t& global_location);
  // NAME(fact[, dimension or $global]): a modifier; COUNT takes no fact.
  bool modifier(DOH* name, DOH* fact, DOH* count_type, const calccomp_location_t& name_location);

 private:
  void set_root(DOH* name, const char* type, DOH* first, DOH* second);
};

}  // namespace KVOLAP
