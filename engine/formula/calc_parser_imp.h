// KVOLAP::CalcParserImp: the state of one parse and the tree builders that
// the grammar actions call.
//
// Made by CalcParser::make_imp for one parse and deleted after it. It holds a
// reference to the AST being built, a list that keeps every node and argument
// list alive until the parse ends, and the string table that interns every
// token text, so that equal names are one object throughout the parse. The
// grammar's semantic values are borrowed pointers into these.
#pragma once

#include <initializer_list>

#include "engine/formula/ast.h"
#include "engine/formula/calc_last_error.h"
#include "support/doh/doh.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class CalcParser;

class CalcParserImp {
 public:
  explicit CalcParserImp(CalcParser* parser);
  virtual ~CalcParserImp();
  CalcParserImp(const CalcParserImp&) = delete;
  CalcParserImp& operator=(const CalcParserImp&) = delete;

  // Runs the grammar over the scanner's tokens; false when the parse failed.
  virtual bool run();

  AST* ast() const { return ast_.get(); }

  // The next token for the generated parsers: its interned value (null when
  // it has none) and its location.
  int next_token(DOH** value, calccomp_location_t* location);
  // Records an error in the parser's last-error record, with no token text;
  // without a location the record keeps the one it has.
  void error(int code, const char* message, const calccomp_location_t& location);
  void error(int code, const char* message);

  // Name tables: each returns the one shared object of the name.
  DOH* intern(DOH* text);
  DOH* register_identifier(DOH* name);
  DOH* register_qualifier(DOH* name);
  DOH* register_constant(DOH* name);
  DOH* register_local(DOH* name);

  // A "local" or "global" node for a field name; null after recording
  // error 16 when a function body names something that is no parameter.
  DOH* field_reference(DOH* name, bool global, const calccomp_location_t& location);
  // A node of a kind with its operands as "subnodes" (none: no "subnodes").
  DOH* make_node(const char* kind, const calccomp_location_t& location,
                 std::initializer_list<DOH*> operands = {});
  DOH* make_call(DOH* name, DOH* arguments, const calccomp_location_t& location);
  // A "const" node of a literal text, or of a registered constant name.
  DOH* make_constant(DOH* text, const calccomp_location_t& location);
  DOH* make_named_constant(DOH* name, const calccomp_location_t& location);
  // Counts one more pair of parentheses around a node.
  void add_parenthesis(DOH* node);
  // A new list of nodes (arguments, parameters), kept until the parse ends.
  DOH* make_list();
  // Appends a "param" node for the identifier to a parameter list.
  void add_parameter(DOH* list, DOH* name, const calccomp_location_t& location);
  // Starts a function definition; false after recording error 14 for a
  // repeated parameter name.
  bool define_function(DOH* name, DOH* parameters);

  // Qualified names: "a::b::" accumulates "a:b:", then the last part makes
  // the full name "a:b:f", registered as an identifier.
  DOH* start_qualifier(DOH* identifier);
  DOH* extend_qualifier(DOH* identifier);
  DOH* qualified_name(DOH* last);

 private:
  DOH* keep(DOH* created);
  DOH* intern_in(DOH* table, DOH* name);
  int meta_int(DOH* object, const char* name) const;

  CalcParser* parser_;
  PTDirectSmartPtr<AST> ast_;
  DOH* qualifier_;
  DOH* nodes_;
  DOH* strings_;
};

}  // namespace KVOLAP
