/*
 * Checks how the declaration text of a callable is turned into a signature and argument counts,
 * and that a faulty text is refused with an error. The first letter is the return type, the rest
 * are argument types, and a bar separates the mandatory ones from the optional ones.
 */
#include "engine/formula/calc_callable.h"

#include <gtest/gtest.h>

#include "engine/formula/calc_fn_proxy.h"
#include "support/olap_exception.h"

namespace KVOLAP {
namespace {

void nothing(_calc_val_t&, CalcEngine&) {}

TEST(CalcCallableTest, Declarations) {
  const struct {
    const char* text;
    short count;
    const char* signature;
    unsigned mandatory;
    unsigned maximum;
  } cases[] = {
      {"vv", 0, "vv", 1, 1},         {"vv", 3, "vv", 1, 1},        {"vvv|v", -1, "vvvv", 2, 65535},
      {"vv|i", 0, "vvi", 1, 2},      {"i|S", 0, "iS", 0, 1},       {"vV|", 0, "vV", 1, 1},
      {"vS|vv", 5, "vSvv", 1, 5},    {"ii", 0, "ii", 1, 1},
  };
  for (const auto& c : cases) {
    CalcCallableP callable(new CalcFnProxy(nothing, c.text, c.count));
    EXPECT_EQ(callable->signature(), c.signature) << c.text;
    EXPECT_EQ(callable->mandatory(), c.mandatory) << c.text;
    EXPECT_EQ(callable->maximum(), c.maximum) << c.text;
  }
  CalcCallableP optional(new CalcFnProxy(nothing, "vSv", 0));
  EXPECT_EQ(optional->argument_type(0), 'S');
  EXPECT_EQ(optional->argument_type(5), 'v') << "the last type repeats";
}

TEST(CalcCallableTest, BadDeclarationsKeepThePreviousSignature) {
  const struct {
    const char* text;
    short count;
    const char* message;
  } cases[] = {
      {"", 0, "invalid return type in callable declaration"},
      {"x", 0, "invalid return type in callable declaration"},
      {nullptr, 0, "invalid return type in callable declaration"},
      {"vq", 0, "invalid argument type in declaration of a callable object"},
      {"vv|q", 0, "invalid argument type in declaration of a callable object"},
      {"vvi", 2, "the default type of optional arguments is not specified"},
      {"vv|", 2, "the default type of optional arguments is not specified"},
      {"vv|vvv", 2, "too many optional arguments specified"},
  };
  // One callable goes through all the rows, so a declaration that failed halfway would show up as
  // a changed signature or maximum.
  CalcCallableP callable(new CalcFnProxy(nothing, "vv|i", 0));
  for (const auto& c : cases) {
    try {
      callable->declare(c.text, c.count);
      ADD_FAILURE() << (c.text ? c.text : "null");
    } catch (const calc_error& e) {
      // Every row raises the same error number and code; only the message tells the causes apart.
      EXPECT_EQ(e.error(), 29);
      EXPECT_EQ(e.code(), 0x400004);
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(callable->signature(), "vvi");
    EXPECT_EQ(callable->maximum(), 2u);
  }
}

}  // namespace
}  // namespace KVOLAP
