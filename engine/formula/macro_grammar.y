/* Fact macro grammar: NAME($global[, source]) or NAME(fact[, dimension or $global]). */

%define api.prefix {macro}
%define api.pure full
%define api.token.prefix {MACRO_}
%define api.value.type {DOH*}
%define api.location.type {KVOLAP::calccomp_location_t}
%define parse.error custom
%locations
%parse-param {KVOLAP::MacroParserImp* imp}
%lex-param {KVOLAP::MacroParserImp* imp}

%code requires {
#include "engine/formula/macro_parser_imp.h"
}

%code {
#include "engine/formula/calc_token.h"
#include "engine/formula/parser_messages.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

// A rule's location is its first symbol's; an empty rule's is all zero.
#define YYLLOC_DEFAULT(Current, Rhs, N)                                   \
  do {                                                                    \
    (Current) = (N) ? YYRHSLOC(Rhs, 1) : KVOLAP::calccomp_location_t{};   \
  } while (0)

namespace {

int macrolex(DOH** value, KVOLAP::calccomp_location_t* location, KVOLAP::MacroParserImp* imp) {
  return imp->next_token(value, location);
}

void macroerror(const KVOLAP::calccomp_location_t* location, KVOLAP::MacroParserImp* imp,
                const char* message) {
  imp->error(KVOLAP::kSyntaxError, KVOLAP::parser_message(message), *location);
}

}  // namespace
}

%token TK_INVALID 258 "Invalid token"
%token TK_IDENTIFIER 259 TK_UPCASE_IDENTIFIER 260 TK_GLOBAL_IDENTIFIER 261
%token '(' ')' ','

%start macro

%%

macro
  : dummystart aggregator
  | dummystart modifier
  ;

dummystart
  : %empty
  ;

aggregator
  : macroname '(' globalname sourcename ')' { if (!imp->aggregator($1, $3, $4, @3)) YYABORT; }
  ;

modifier
  : macroname '(' factname counttype ')' { if (!imp->modifier($1, $3, $4, @1)) YYABORT; }
  ;

sourcename
  : %empty       { $$ = nullptr; }
  | ',' factname { $$ = $2; }
  ;

counttype
  : %empty         { $$ = nullptr; }
  | ',' globalname { $$ = $2; }
  | ',' dimname    { $$ = $2; }
  ;

factname
  : fieldname
  ;

dimname
  : fieldname
  ;

fieldname
  : TK_IDENTIFIER
  | TK_UPCASE_IDENTIFIER
  ;

globalname
  : TK_GLOBAL_IDENTIFIER { doh_setmeta($1, "global", doh_none()); }
  ;

macroname
  : TK_UPCASE_IDENTIFIER
  ;

%%

#include "engine/formula/parser_error_report.inc"

static int yyreport_syntax_error(const yypcontext_t* context, KVOLAP::MacroParserImp* imp) {
  report_syntax_error(context, imp);
  return 0;
}

namespace KVOLAP {

static_assert(+MACRO_TK_INVALID == +TK_INVALID && +MACRO_TK_IDENTIFIER == +TK_IDENTIFIER &&
                  +MACRO_TK_UPCASE_IDENTIFIER == +TK_UPCASE_IDENTIFIER &&
                  +MACRO_TK_GLOBAL_IDENTIFIER == +TK_GLOBAL_IDENTIFIER,
              "the scanner's token codes must be the macro grammar's");

bool MacroParserImp::run() { return macroparse(this) == 0; }

}  // namespace KVOLAP
