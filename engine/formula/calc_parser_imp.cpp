/*
 * Builds the syntax tree as the grammar actions call in, token by token. Names are interned, so
 * facts about a name (its order, whether it is global, its argument counts) can be kept as
 * metadata on the one shared object and read back by later actions. Nodes are owned by a list
 * during the parse, and survive it if the tree has taken references to them. Defining a function
 * changes how later plain names are treated, so the order of the calls matters.
 */
#include "engine/formula/calc_parser_imp.h"

#include <cstdlib>
#include <string>

#include "engine/formula/calc_parser.h"

namespace KVOLAP {

CalcParserImp::CalcParserImp(CalcParser* parser)
    : parser_(parser),
      ast_(new AST()),
      qualifier_(doh_new_string(nullptr)),
      nodes_(doh_new_list()),
      strings_(doh_new_hash()) {}

CalcParserImp::~CalcParserImp() {
  // Newest first: a node then goes before its operands, so no release has to
  // walk a deep tree of a failed parse.
  while (doh_len(nodes_) > 0) doh_list_delete(nodes_, -2);
  doh_delete(nodes_);
  doh_delete(qualifier_);
  doh_delete(strings_);
}

int CalcParserImp::next_token(DOH** value, calccomp_location_t* location) {
  CalcLexer& lexer = parser_->lexer();
  const int token = lexer.yylex();
  DOH* text = lexer.value();
  *value = text == doh_none() ? nullptr : intern(text);
  *location = lexer.location();
  return token;
}

void CalcParserImp::error(int code, const char* message, const calccomp_location_t& location) {
  parser_->record(code, location, message, nullptr);
}

void CalcParserImp::error(int code, const char* message) {
  // Before an error has been recorded in this parse, that is the zero location left by the reset
  // in CalcParser::parse.
  error(code, message, parser_->location());
}

// A name is stored as its own value, so the first object entered wins and later equal texts get
// that object back, with the metadata set on it.
DOH* CalcParserImp::intern_in(DOH* table, DOH* name) {
  if (DOH* found = doh_getattr(table, name)) return found;
  doh_setattr(table, name, name);
  return name;
}

DOH* CalcParserImp::intern(DOH* text) {
  return intern_in(strings_, text);
}

DOH* CalcParserImp::register_identifier(DOH* name) {
  // Interning first puts the same object in the AST's table and in strings_, so metadata is seen
  // whichever table led to it.
  return intern_in(ast_->identifiers(), intern(name));
}

DOH* CalcParserImp::register_qualifier(DOH* name) {
  return intern_in(ast_->qualifiers(), intern(name));
}

DOH* CalcParserImp::register_constant(DOH* name) {
  return intern_in(ast_->constants(), intern(name));
}

DOH* CalcParserImp::register_local(DOH* name) {
  name = intern(name);
  DOH* locals = ast_->locals();
  if (DOH* found = doh_getattr(locals, name)) return found;
  doh_setattr(locals, name, name);
  // The name is already in the table, hence the minus 1: the first local gets order 0, the second
  // 1. A repeated name returned above and keeps its first order.
  doh_setmeta(name, "order", std::to_string(doh_len(locals) - 1).c_str());
  return name;
}

// REQUIRES: the metadata exists. make_call tests for it first, and define_function relies on
// register_local having set the order.
int CalcParserImp::meta_int(DOH* object, const char* name) const {
  return std::atoi(static_cast<const char*>(doh_data(doh_getmeta(object, name))));
}

DOH* CalcParserImp::keep(DOH* created) {
  // The list takes its own reference and the creator's is dropped, so callers get a borrowed
  // pointer that they must not delete. Position -2 is the end of a list.
  doh_list_insert(nodes_, -2, created);
  doh_delete(created);
  return created;
}

DOH* CalcParserImp::field_reference(DOH* name, bool global, const calccomp_location_t& location) {
  if (global) {
    name = register_identifier(name);
    // The mark stays on the shared name, so a later plain mention of it also takes the global
    // branch below and is not registered as a local.
    doh_setmeta(name, "global", doh_none());
  }
  if (doh_getmeta(name, "global")) {
    intern_in(ast_->globals(), name);
  } else if (doh_getattr(ast_->root(), "name")) {
    if (!doh_getmeta(name, "order")) {
      error(16, "identifier is not a member of the parameter list", location);
      return nullptr;
    }
  } else {
    register_local(name);
  }
  DOH* node = make_node(global ? "global" : "local", location);
  doh_setattr(node, "name", name);
  return node;
}

DOH* CalcParserImp::make_node(const char* kind, const calccomp_location_t& location,
                              std::initializer_list<DOH*> operands) {
  DOH* node = keep(doh_new_hash());
  DOH* type = doh_new_string(kind);
  // If the kind is new, this very string enters the table and outlives the delete below; otherwise
  // the earlier string is used and this one goes.
  doh_setattr(node, "type", intern(type));
  doh_delete(type);
  DOH* where = new_location_object(location);
  doh_setattr(node, "location", where);
  doh_delete(where);
  if (operands.size() > 0) {
    DOH* subnodes = doh_new_list();
    for (DOH* operand : operands) doh_list_insert(subnodes, -2, operand);
    doh_setattr(node, "subnodes", subnodes);
    doh_delete(subnodes);
  }
  return node;
}

DOH* CalcParserImp::make_call(DOH* name, DOH* arguments, const calccomp_location_t& location) {
  // A called name is entered as an identifier and as a call, one object in both tables.
  DOH* function = intern_in(ast_->calls(), register_identifier(name));
  DOH* node = make_node("call", location);
  doh_setattr(node, "name", function);
  if (arguments) doh_setattr(node, "subnodes", arguments);

  DOH* where = new_location_object(location);
  // Overwritten by each call, so the name ends up with the place of its latest one, while the node
  // keeps its own.
  doh_setmeta(function, "location", where);
  doh_delete(where);
  const int count = arguments ? doh_len(arguments) : 0;
  const std::string text = std::to_string(count);
  // The name collects the range of argument counts over its calls: f(1) followed by f(1,2,3)
  // leaves minarg 1 and maxarg 3. A call without arguments counts as 0.
  if (!doh_getmeta(function, "minarg") || meta_int(function, "minarg") > count)
    doh_setmeta(function, "minarg", text.c_str());
  if (!doh_getmeta(function, "maxarg") || meta_int(function, "maxarg") < count)
    doh_setmeta(function, "maxarg", text.c_str());
  return node;
}

DOH* CalcParserImp::make_constant(DOH* text, const calccomp_location_t& location) {
  DOH* node = make_node("const", location);
  doh_setattr(node, "value", text);
  return node;
}

DOH* CalcParserImp::make_named_constant(DOH* name, const calccomp_location_t& location) {
  DOH* node = make_node("const", location);
  doh_setattr(node, "name", register_constant(name));
  return node;
}

void CalcParserImp::add_parenthesis(DOH* node) {
  DOH* count = doh_getattr(node, "parenthesis");
  // The count is kept as text and a missing one is 0, so ((x)) stores 1 and then 2.
  const int pairs = count ? std::atoi(static_cast<const char*>(doh_data(count))) : 0;
  doh_setattr(node, "parenthesis", std::to_string(pairs + 1).c_str());
}

DOH* CalcParserImp::make_list() {
  return keep(doh_new_list());
}

void CalcParserImp::add_parameter(DOH* list, DOH* name, const calccomp_location_t& location) {
  name = register_local(name);
  DOH* node = make_node("param", location);
  doh_setattr(node, "name", name);
  // This order is the position in the list, taken before the node is added. For a repeated name it
  // differs from the order on the name itself, which define_function uses.
  doh_setattr(node, "order", std::to_string(doh_len(list)).c_str());
  doh_list_insert(list, -2, node);
}

bool CalcParserImp::define_function(DOH* name, DOH* parameters) {
  for (int i = 0, n = parameters ? doh_len(parameters) : 0; i < n; ++i) {
    DOH* parameter = doh_list_get(parameters, i);
    // In f(a,b,a) the third parameter has position 2 while its name kept order 0, which gives
    // error 14. The test needs the parameters to be the first locals registered, so that order and
    // position agree.
    if (meta_int(doh_getattr(parameter, "name"), "order") != i) {
      error(14, "Duplicate parameter name in function definition", *AST::node_location(parameter));
      return false;
    }
  }
  // Set last, and before the body's names are read: from here on field_reference accepts only
  // parameters as plain names.
  doh_setattr(ast_->root(), "name", name);
  return true;
}

DOH* CalcParserImp::start_qualifier(DOH* identifier) {
  DOH* qualifier = doh_new_string(identifier);
  doh_list_insert(qualifier, -2, ":");
  // Drops whatever the previous qualified name left behind.
  doh_delete(qualifier_);
  qualifier_ = qualifier;
  return qualifier_;
}

DOH* CalcParserImp::extend_qualifier(DOH* identifier) {
  // Changes the string in place, so start_qualifier must have opened this name.
  doh_list_insert(qualifier_, -2, identifier);
  doh_list_insert(qualifier_, -2, ":");
  return qualifier_;
}

DOH* CalcParserImp::qualified_name(DOH* last) {
  DOH* qualifier = register_qualifier(qualifier_);
  // The qualifier may now be the interned object itself, and appending to it would alter a table
  // key, so the last part goes onto a copy. For a::b::f the qualifier stays "a:b:" and the copy
  // becomes "a:b:f".
  DOH* full = doh_copy(qualifier);
  doh_list_insert(full, -2, last);
  doh_setmeta(full, "qualifier", qualifier);
  doh_setmeta(full, "ident", last);
  doh_delete(qualifier_);
  // The builder keeps its reference to the full name here until the next start_qualifier or the
  // destructor releases it. If an equal name was registered before, the earlier object is returned
  // instead.
  qualifier_ = full;
  return register_identifier(full);
}

}  // namespace KVOLAP
