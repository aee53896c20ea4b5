/*
 * Makes the inherited parser run the macro grammar through its own implementation object.
 */
#include "engine/formula/macro_parser.h"

#include "engine/formula/macro_parser_imp.h"

namespace KVOLAP {

std::unique_ptr<CalcParserImp> MacroParser::make_imp() {
  return std::make_unique<MacroParserImp>(this);
}

}  // namespace KVOLAP
