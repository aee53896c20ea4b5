/*
 * Runs one parse with a fresh builder object and hands out its tree, named after the function the
 * text defines, or None for a bare formula.
 */
#include "engine/formula/calc_parser.h"

#include "engine/formula/calc_parser_imp.h"

namespace KVOLAP {

CalcParser::CalcParser(CalcLexer* lexer) : lexer_(lexer ? lexer : new CalcLexer()) {
  reset();
}

CalcParser::~CalcParser() = default;

std::unique_ptr<CalcParserImp> CalcParser::make_imp() {
  return std::make_unique<CalcParserImp>(this);
}

PTDirectSmartPtr<AST> CalcParser::parse() {
  // Clears the parser's own error record; the scanner and the text already given to it stay as
  // they are.
  reset();
  const std::unique_ptr<CalcParserImp> imp = make_imp();
  if (imp->run()) {
    AST* ast = imp->ast();
    DOH* name = doh_getattr(ast->root(), "name");
    ast->set_name(name ? name : doh_none());
    // The returned smart pointer is made before imp is destroyed, so the tree outlives the
    // builder's reference.
    return ast;
  }
  if (lexer_->last_error().code() != 0) CalcLastError::operator=(lexer_->last_error());
  return nullptr;
}

}  // namespace KVOLAP
