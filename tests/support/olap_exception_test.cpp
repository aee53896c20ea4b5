/*
 * Checks that engine exceptions can be caught both as a standard exception class and as
 * olap_exception, with the same message either way. One template does this for a list of samples,
 * and the later tests look at the extra data some types carry and at the run-time type name.
 */
#include "support/olap_exception.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace KVOLAP;

template <class Std, class Thrown>
void expect_caught_both_ways(const Thrown& error, int code) {
  // An error outside the Std family would pass this handler and leave the function, which gtest
  // reports as a failure.
  try {
    throw error;
  } catch (const Std& e) {
    EXPECT_STREQ(e.what(), error.what());
  }
  try {
    throw error;
  } catch (const olap_exception& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_STREQ(e.what(), error.what());
  }
}

TEST(EngineExceptions, JoinTheirStandardFamily) {
  expect_caught_both_ways<std::invalid_argument>(olap_error<std::invalid_argument>(0x10006, "a"), 0x10006);
  expect_caught_both_ways<std::domain_error>(field_error(0x20001, "b", "Amount"), 0x20001);
  expect_caught_both_ways<std::out_of_range>(limits_error(0x1000001, "c"), 0x1000001);
  expect_caught_both_ways<std::logic_error>(bad_operation(0x100002, "d"), 0x100002);
  // The 7 given here is not what code() returns; the handler must see 0x400004.
  expect_caught_both_ways<std::runtime_error>(codegen_error(7, "e"), 0x400004);
  expect_caught_both_ways<std::runtime_error>(storage_zlib_error(0x80003, "f"), 0x80003);
}

TEST(EngineExceptions, KeepWhatTheyAdd) {
  try {
    throw field_error(0x20002, "Bad field", "Region");
  } catch (const std::domain_error& e) {
    EXPECT_EQ(dynamic_cast<const field_error&>(e).field(), "Region");
  }
  try {
    throw context_error(12, "Unknown constant");
  } catch (const calc_error& e) {
    EXPECT_EQ(e.error(), 12);
    EXPECT_STREQ(e.what(), "Unknown constant");
  }
}

TEST(EngineExceptions, TypeNameHoldsQualifiedName) {
  olap_error<std::domain_error> e(0x20001, "x");
  // Through a reference to a polymorphic base, typeid names the object's real class.
  const olap_exception& base = e;
  std::string name = typeid(base).name();
  EXPECT_NE(name.find("KVOLAP"), std::string::npos);
  EXPECT_NE(name.find("olap_error"), std::string::npos);
}

}  // namespace
