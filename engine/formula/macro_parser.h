// KVOLAP::MacroParser: parses the fact macro texts that describe a cube's
// aggregated, counted and modified facts, such as SUM($self, Amount),
// COUNT($leaf) or AVG(Sales, Region).
//
// Used like CalcParser (same scanner, same error record); only the grammar
// differs. The result's root carries "name" (the macro name), "type"
// ("aggregator", "count" or "modifier") and "subnodes" (the argument names).
#pragma once

#include <memory>

#include "engine/formula/calc_parser.h"

namespace KVOLAP {

class MacroParser : public CalcParser {
 public:
  explicit MacroParser(CalcLexer* lexer = nullptr) : CalcParser(lexer) {}

 protected:
  std::unique_ptr<CalcParserImp> make_imp() override;
};

}  // namespace KVOLAP
