/* Formula grammar. Generalized LR: after "name(" a list of plain identifiers
   is read both as parameters and as expressions until one reading dies; when
   both survive, the parameter reading wins (%dprec). */

%glr-parser
%expect-rr 2
%define api.prefix {calc}
%define api.pure
%define api.token.prefix {CALC_}
%define api.value.type {DOH*}
%define api.location.type {KVOLAP::calccomp_location_t}
%define parse.error custom
%locations
%parse-param {KVOLAP::CalcParserImp* imp}
%lex-param {KVOLAP::CalcParserImp* imp}

%code requires {
#include "engine/formula/calc_parser_imp.h"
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

int calclex(DOH** value, KVOLAP::calccomp_location_t* location, KVOLAP::CalcParserImp* imp) {
  return imp->next_token(value, location);
}

void calcerror(const KVOLAP::calccomp_location_t* location, KVOLAP::CalcParserImp* imp,
               const char* message) {
  imp->error(KVOLAP::kSyntaxError, KVOLAP::parser_message(message), *location);
}

}  // namespace
}

%token TK_INVALID "Invalid token"
%token TK_IDENTIFIER TK_UPCASE_IDENTIFIER TK_GLOBAL_IDENTIFIER TK_LAMBDADEF TK_NAMED_CONSTANT
%token TK_INTEGER TK_FLOAT TK_NSRESOLUTION TK_DIV TK_MOD TK_MULPERCENT TK_DIVPERCENT
%token TK_ADDPERCENT TK_SUBPERCENT TK_LE TK_GE TK_EQ TK_NE '!' TK_NOT TK_AND TK_OR TK_XOR
%token TK_EQV TK_IF TK_THEN TK_ELSE TK_ABORT '<' '>' '-' '+' '*' '/' '^' TK_UPLUS TK_UMINUS
%token '(' ')' ',' '[' ']' '@'

%left TK_EQV
%left TK_OR TK_XOR
%left TK_AND
%precedence TK_NOT
%left TK_EQ TK_NE '<' '>' TK_LE TK_GE
%left '+' '-' TK_ADDPERCENT TK_SUBPERCENT
%left '*' '/' TK_DIV TK_MOD TK_MULPERCENT TK_DIVPERCENT
%left '^'
%precedence TK_UPLUS TK_UMINUS

%start program

%%

program
  : formula
  | lambda
  ;

formula
  : expression {
      doh_setattr(imp->ast()->root(), "name", doh_none());
      doh_setattr(imp->ast()->root(), "expression", $1);
    }
  ;

lambda
  : lambda_decl expression { doh_setattr(imp->ast()->root(), "expression", $2); }
  ;

lambda_decl
  : fnprefix simple_arglist TK_LAMBDADEF { if (!imp->define_function($1, $2)) YYABORT; }
  ;

expression
  : constant
  | field_expression
  | function_call
  | expression '+' expression           { $$ = imp->make_node("add", @2, {$1, $3}); }
  | expression '-' expression           { $$ = imp->make_node("sub", @2, {$1, $3}); }
  | expression TK_ADDPERCENT expression { $$ = imp->make_node("addp", @2, {$1, $3}); }
  | expression TK_SUBPERCENT expression { $$ = imp->make_node("subp", @2, {$1, $3}); }
  | expression '*' expression           { $$ = imp->make_node("mul", @2, {$1, $3}); }
  | expression '/' expression           { $$ = imp->make_node("div", @2, {$1, $3}); }
  | expression TK_DIV expression        { $$ = imp->make_node("divi", @2, {$1, $3}); }
  | expression TK_MOD expression        { $$ = imp->make_node("mod", @2, {$1, $3}); }
  | expression TK_MULPERCENT expression { $$ = imp->make_node("mulp", @2, {$1, $3}); }
  | expression TK_DIVPERCENT expression { $$ = imp->make_node("divp", @2, {$1, $3}); }
  | expression '^' expression           { $$ = imp->make_node("pow", @2, {$1, $3}); }
  | '-' expression %prec TK_UMINUS      { $$ = imp->make_node("uminus", @1, {$2}); }
  | '+' expression %prec TK_UPLUS       { $$ = imp->make_node("uplus", @1, {$2}); }
  | '(' expression ')'                  { $$ = $2; imp->add_parenthesis($2); }
  | TK_IF '(' expression ',' expression ',' expression ')' {
      $$ = imp->make_node("if", @1, {$3, $5, $7});
    }
  | expression TK_EQ expression         { $$ = imp->make_node("eq", @2, {$1, $3}); }
  | expression TK_NE expression         { $$ = imp->make_node("ne", @2, {$1, $3}); }
  | expression '<' expression           { $$ = imp->make_node("lt", @2, {$1, $3}); }
  | expression '>' expression           { $$ = imp->make_node("gt", @2, {$1, $3}); }
  | expression TK_LE expression         { $$ = imp->make_node("le", @2, {$1, $3}); }
  | expression TK_GE expression         { $$ = imp->make_node("ge", @2, {$1, $3}); }
  | expression TK_EQV expression        { $$ = imp->make_node("eqv", @2, {$1, $3}); }
  | expression TK_OR expression         { $$ = imp->make_node("or", @2, {$1, $3}); }
  | expression TK_XOR expression        { $$ = imp->make_node("xor", @2, {$1, $3}); }
  | expression TK_AND expression        { $$ = imp->make_node("and", @2, {$1, $3}); }
  | '!' expression %prec TK_NOT         { $$ = imp->make_node("not", @1, {$2}); }
  | TK_ABORT '(' abortid ')' {
      $$ = imp->make_node("abort", @1);
      doh_setattr($$, "code", $3);
    }
  ;

integer
  : TK_INTEGER { doh_setmeta($1, "int", doh_none()); }
  ;

number
  : integer
  | TK_FLOAT
  ;

abortid
  : integer        { $$ = imp->make_constant($1, @1); }
  | named_constant { $$ = imp->make_named_constant($1, @1); }
  ;

identifier
  : TK_IDENTIFIER
  | TK_UPCASE_IDENTIFIER
  ;

qualifier
  : identifier TK_NSRESOLUTION           { $$ = imp->start_qualifier($1); }
  | qualifier identifier TK_NSRESOLUTION { $$ = imp->extend_qualifier($2); }
  ;

qualident
  : qualifier identifier { $$ = imp->qualified_name($2); }
  ;

qualconstant
  : qualifier TK_NAMED_CONSTANT { $$ = imp->qualified_name($2); }
  ;

named_constant
  : TK_NAMED_CONSTANT
  | qualconstant
  ;

constant
  : number         { $$ = imp->make_constant($1, @1); }
  | named_constant { $$ = imp->make_named_constant($1, @1); }
  ;

subscript
  : '[' expression ']' { $$ = $2; }
  ;

unsubscripted
  : identifier {
      $$ = imp->field_reference($1, false, @1);
      if (!$$) YYABORT;
    }
  | TK_GLOBAL_IDENTIFIER {
      $$ = imp->field_reference($1, true, @1);
      if (!$$) YYABORT;
    }
  ;

subscripted
  : unsubscripted subscript {
      doh_setmeta($1, "subscript", doh_none());
      $$ = imp->make_node("subscript", @1, {$1, $2});
    }
  ;

field
  : unsubscripted
  | subscripted
  ;

field_expression
  : field
  | field '@' field { $$ = imp->make_node("at", @2, {$1, $3}); }
  ;

fnprefix
  : identifier '('
  ;

fnprefix_qual
  : qualident '('
  ;

function_call
  : fnprefix arglist ')'      { $$ = imp->make_call($1, $2, @1); }
  | fnprefix_qual arglist ')' { $$ = imp->make_call($1, $2, @1); }
  ;

empty_arglist
  : %empty { $$ = nullptr; }
  ;

nonempty_arglist
  : identifier {
      $$ = imp->make_list();
      imp->add_parameter($$, $1, @1);
    }
  | nonempty_arglist ',' identifier { imp->add_parameter($1, $3, @3); }
  ;

simple_arglist
  : empty_arglist
  | nonempty_arglist
  ;

adorned_arglist
  : expression {
      $$ = imp->make_list();
      doh_list_insert($$, -2, $1);
    }
  | adorned_arglist ',' expression { doh_list_insert($1, -2, $3); }
  ;

arglist
  : simple_arglist  %dprec 2
  | adorned_arglist %dprec 1
  ;

%%

#include "engine/formula/parser_error_report.inc"

static int yyreport_syntax_error(const yypcontext_t* context, KVOLAP::CalcParserImp* imp) {
  report_syntax_error(context, imp);
  return 0;
}

namespace KVOLAP {

static_assert(+CALC_TK_INVALID == +TK_INVALID && +CALC_TK_IDENTIFIER == +TK_IDENTIFIER &&
              +CALC_TK_UPCASE_IDENTIFIER == +TK_UPCASE_IDENTIFIER &&
              +CALC_TK_GLOBAL_IDENTIFIER == +TK_GLOBAL_IDENTIFIER && +CALC_TK_LAMBDADEF == +TK_LAMBDADEF &&
              +CALC_TK_NAMED_CONSTANT == +TK_NAMED_CONSTANT && +CALC_TK_INTEGER == +TK_INTEGER &&
              +CALC_TK_FLOAT == +TK_FLOAT && +CALC_TK_NSRESOLUTION == +TK_NSRESOLUTION &&
              +CALC_TK_DIV == +TK_DIV && +CALC_TK_MOD == +TK_MOD && +CALC_TK_MULPERCENT == +TK_MULPERCENT &&
              +CALC_TK_DIVPERCENT == +TK_DIVPERCENT && +CALC_TK_ADDPERCENT == +TK_ADDPERCENT &&
              +CALC_TK_SUBPERCENT == +TK_SUBPERCENT && +CALC_TK_LE == +TK_LE && +CALC_TK_GE == +TK_GE &&
              +CALC_TK_EQ == +TK_EQ && +CALC_TK_NE == +TK_NE && +CALC_TK_NOT == +TK_NOT &&
              +CALC_TK_AND == +TK_AND && +CALC_TK_OR == +TK_OR && +CALC_TK_XOR == +TK_XOR &&
              +CALC_TK_EQV == +TK_EQV && +CALC_TK_IF == +TK_IF && +CALC_TK_THEN == +TK_THEN &&
              +CALC_TK_ELSE == +TK_ELSE && +CALC_TK_ABORT == +TK_ABORT && +CALC_TK_UPLUS == +TK_UPLUS &&
              +CALC_TK_UMINUS == +TK_UMINUS,
              "the scanner's token codes must be the formula grammar's");

bool CalcParserImp::run() { return calcparse(this) == 0; }

}  // namespace KVOLAP
