// KVOLAP::CalcParser: parses one formula text into an AST.
//
// The parser owns its scanner. Callers reset the scanner, give it the next
// text and call parse(); on failure parse() returns null and the last-error
// record (shared with a code generator deriving from this class too) says why.
// make_imp() chooses the grammar: formulas here, fact macros in MacroParser.
#pragma once

#include <memory>

#include "engine/formula/ast.h"
#include "engine/formula/calc_last_error.h"
#include "engine/formula/calc_lexer.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class CalcParserImp;

class CalcParser : public virtual CalcLastError {
 public:
  // Takes ownership of the scanner; null makes one without streams.
  explicit CalcParser(CalcLexer* lexer = nullptr);
  ~CalcParser() override;
  CalcParser(const CalcParser&) = delete;
  CalcParser& operator=(const CalcParser&) = delete;

  CalcLexer& lexer() const { return *lexer_; }

  // The tree of the scanner's text, or null with the last error filled. A
  // lexical error is reported in place of the syntax error it causes.
  PTDirectSmartPtr<AST> parse();

 protected:
  virtual std::unique_ptr<CalcParserImp> make_imp();

 private:
  std::unique_ptr<CalcLexer> lexer_;
};

}  // namespace KVOLAP
