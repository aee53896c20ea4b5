/*
 * Checks the tables that map names to constants, callables and nested namespaces, and the errors
 * raised when an entry is refused. Items are put into reference-counted contexts and looked up
 * again, either directly or through a formula compiled against the context and run by a
 * Calculator. A lambda has to be compiled for the context that is to hold it before it can be
 * inserted there. The last test releases the shared context of built-ins, which is then made anew
 * on its next use.
 */
#include "engine/formula/calc_context.h"

#include <gtest/gtest.h>

#include "engine/formula/calc_builtins.h"
#include "engine/formula/calc_fn_proxy.h"
#include "engine/formula/env_singleton.h"
#include "support/olap_exception.h"
#include "formula_test_host.h"

namespace KVOLAP::testing {
namespace {

// A minimal body for a native function. The tests compare the address of the callable and do not
// run it.
void one(_calc_val_t& result, CalcEngine&) {
  result.v = 1;
}

// The signature "v" has the result letter alone, so the function takes no parameters.
CalcCallableP make_function() {
  return CalcCallableP(new CalcFnProxy(one, "v", 0));
}

// The calc code and message of the context error that `f` throws.
template <class F>
std::string context_failure(F&& f) {
  // Just context_error is caught, so another exception type escapes and fails the test. A call
  // that throws nothing returns "no error", which matches none of the expected texts.
  try {
    f();
  } catch (const context_error& e) {
    return std::to_string(e.error()) + " " + e.what();
  }
  return "no error";
}

// Nothing creates a context between the two lines, so the serials must differ by exactly one.
TEST(CalcContextTest, SerialsFollowCreation) {
  CalcContextP a(new CalcContext());
  CalcContextP b(new CalcContext());
  EXPECT_EQ(b->serial(), a->serial() + 1);
}

// A name held by a constant blocks a callable and the other way round, yet a lookup still asks for
// one kind: finding "k" as a callable gives null, not an error.
TEST(CalcContextTest, ItemsShareOneNameSpace) {
  CalcContextP context(new CalcContext());
  const CalcCallableP function = make_function();
  context->add_constant("k", 0.1);
  context->insert_callable("f", function.get());
  EXPECT_EQ(context_failure([&] { context->insert_callable("k", function.get()); }), "51 duplicate object 'k'");
  EXPECT_EQ(context_failure([&] { context->add_constant("f", 1); }), "51 duplicate object 'f'");
  EXPECT_EQ(context_failure([&] { context->insert_callable("", function.get()); }),
            "50 attempt to insert an object with empty name");
  EXPECT_EQ(context_failure([&] { context->insert_callable("g", nullptr); }),
            "53 attempt to insert NULL into a context");
  EXPECT_EQ(context->find_callable("k"), nullptr) << "a constant is no callable";
  EXPECT_FALSE(context->find_constant("f", nullptr));
  EXPECT_EQ(context->find_callable("f"), function.get());
  EXPECT_EQ(context->find_callable("F"), nullptr) << "names are case-sensitive";

  // With this flag a second add_constant overwrites the first value, where a default context would
  // raise error 51.
  CalcContextP replacing(new CalcContext(CalcContext::kReplaceConstants));
  replacing->add_constant("k", 1);
  replacing->add_constant("k", 2);
  double value = 0;
  EXPECT_TRUE(replacing->find_constant("k", &value));
  EXPECT_EQ(value, 2);
}

// The comparisons are exact, so a text form with too few digits would fail. 0.1 has no finite
// binary form, and 2.2250738585072014e-308 is the smallest normal double.
TEST(CalcContextTest, ConstantsKeepEveryDigit) {
  CalcContextP context(new CalcContext());
  const double values[] = {0.1, 1e-20, -123456.789e200, 2.2250738585072014e-308, 7};
  for (const double value : values) {
    context->add_constant("c", value);
    // Read by a formula too, through the text the code generator keeps.
    CalcCompiler compiler(context.get(), nullptr);
    const CompiledFormulaP formula = compiler.compile("#c");
    ASSERT_TRUE(formula);
    Calculator calculator(formula.get());
    EXPECT_EQ(calculator.engine().execute(*formula, 0), value);
    // Adding "c" to the same context again would be a duplicate, so the next value gets a new one.
    context = new CalcContext();
  }
  double pi = 0;
  EXPECT_TRUE(builtins_context().find_constant("pi", &pi));
  EXPECT_EQ(pi, 3.141592653589793);
}

// The check runs when a link is added and follows whole chains. With a to b and b to c in place,
// linking c to a would close a ring and is refused just like a link from a to itself.
TEST(CalcContextTest, NamespacesNeverFormCycles) {
  CalcContextP a(new CalcContext());
  CalcContextP b(new CalcContext());
  CalcContextP c(new CalcContext());
  EXPECT_EQ(context_failure([&] { a->add_namespace("self", a.get()); }),
            "52 Attempt to create a cyclic namespace");
  a->add_namespace("b", b.get());
  b->add_namespace("c", c.get());
  EXPECT_EQ(context_failure([&] { c->add_namespace("a", a.get()); }),
            "52 Attempt to create a cyclic namespace");
  // Reachability covers indirect links but has a direction: a reaches c through b, and c does not
  // reach a.
  EXPECT_TRUE(a->reaches(c.get()));
  EXPECT_FALSE(c->reaches(a.get()));
  // With 0 the full text names namespaces; with 1 the last part is taken as an item name and left
  // out. So "b:c:f" leads to c, a bare "f" stays in a itself, and the unknown "x" gives null
  // instead of an exception.
  EXPECT_EQ(a->resolve_namespace("b", 0), b.get());
  EXPECT_EQ(a->resolve_namespace("b:c:", 0), c.get());
  EXPECT_EQ(a->resolve_namespace("b:c:f", 1), c.get());
  EXPECT_EQ(a->resolve_namespace("f", 1), a.get());
  EXPECT_EQ(a->resolve_namespace("x:f", 1), nullptr);
}

TEST(CalcContextTest, QualifiedNamesResolvePartByPart) {
  CalcContextP global(new CalcContext());
  CalcContextP a(new CalcContext());
  CalcContextP b(new CalcContext());
  global->add_namespace("a", a.get());
  a->add_namespace("b", b.get());
  // The second context is the one the definition belongs to, and insert_lambda accepts the result
  // into that context alone.
  CalcCompiler definitions(global.get(), a.get());
  a->insert_lambda(definitions.compile("f(x) = x + 1"));
  CalcCompiler inner(global.get(), b.get());
  b->insert_lambda(inner.compile("g(x) = x * 10"));
  b->add_constant("K", 5);

  EXPECT_NE(global->find_callable("a:f"), nullptr);
  EXPECT_NE(global->find_callable("a:b:g"), nullptr);
  // The lookup does not search deeper by itself: g lives in b, so a:g finds nothing although a:b:g
  // does.
  EXPECT_EQ(global->find_callable("a:g"), nullptr);
  EXPECT_EQ(global->find_callable("a:b:"), nullptr);
  double k = 0;
  EXPECT_TRUE(global->find_constant("a:b:K", &k));
  EXPECT_EQ(k, 5);

  CalcCompiler compiler(global.get(), nullptr);
  // Formula text separates namespaces with "::" while the lookup keys above use a single ":". The
  // terms are 1 + 1 = 2, 2 * 10 = 20 and the constant 5.
  const CompiledFormulaP formula = compiler.compile("a::f(1) + a::b::g(2) + a::b::#K");
  ASSERT_TRUE(formula) << compiler.code();
  Calculator calculator(formula.get());
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 2 + 20 + 5);
  EXPECT_FALSE(compiler.compile("a::g(1)"));
  EXPECT_EQ(compiler.code(), 19);
}

// An alias leads to the same object as the first name. Aliasing a name to itself is accepted and
// not reported as a duplicate.
TEST(CalcContextTest, Aliases) {
  CalcContextP context(new CalcContext());
  const CalcCallableP function = make_function();
  context->insert_callable("Subtotal", function.get());
  context->add_alias("Subtotal", "SubTotal");
  context->add_alias("Subtotal", "Subtotal");
  EXPECT_EQ(context->find_callable("SubTotal"), function.get());
  EXPECT_EQ(context_failure([&] { context->add_alias("Missing", "Other"); }),
            "19 context has no item 'Missing'");
}

// The refusals have separate codes: 54 for a formula without a name, 49 for a lambda compiled for
// another context, and 53 for null, which is what compile returns for the incomplete "f(x) = ".
TEST(CalcContextTest, OnlyOwnLambdasAreInserted) {
  CalcContextP context(new CalcContext());
  CalcContextP other(new CalcContext());
  CalcCompiler own(nullptr, context.get());
  CalcCompiler foreign(nullptr, other.get());
  EXPECT_EQ(context_failure([&] { context->insert_lambda(own.compile("1 + 2")); }),
            "54 attempt to insert a plain formula instead of a lambda into a context");
  EXPECT_EQ(context_failure([&] { context->insert_lambda(foreign.compile("f(x) = x")); }),
            "49 attempt to insert a compiled formula into a foreign context");
  EXPECT_EQ(context_failure([&] { context->insert_lambda(own.compile("f(x) = ")); }),
            "53 attempt to insert NULL into a context");
  const CompiledFormulaP lambda = own.compile("f(x) = x");
  // The given name is the key here, not the lambda's own name, so "f" stays unknown.
  context->insert_formula("renamed", lambda.get());
  EXPECT_EQ(context->find_callable("renamed"), lambda.get());
  EXPECT_EQ(context->find_callable("f"), nullptr);
}

TEST(CalcContextTest, KeeperReleasesTheBuiltinsAtShutdown) {
  CalcContext* before = &builtins_context();
  // The number is copied out first because the context may be gone after the shutdown. Serials
  // count upwards, so a greater one afterwards proves that a new context was made.
  const int serial = before->serial();
  env::register_object(doh_none());
  env::shutdown();
  // Made again on the next use.
  EXPECT_GT(builtins_context().serial(), serial);
  EXPECT_NE(builtins_context().find_callable("sqrt"), nullptr);
}

}  // namespace
}  // namespace KVOLAP::testing
