/*
 * Pins down the shared placeholder objects that stand in for a missing type, field or value, so
 * that callers can use a result without testing for a null pointer. Failed lookups and default
 * construction lead to one void type, and empty field handles lead to one null field. The null
 * scalar descriptor behind that field compares equal to itself and refuses to mix with real
 * values.
 */
#include "support/ovt/singleton.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/ovt/field.h"
#include "support/ovt/null_type.h"
#include "support/ovt/ovt_error.h"
#include "support/ovt/type.h"

namespace {

using namespace ovt;

TEST(VoidType, StandsForEveryMissingType) {
  // The raw pointer outlives the temporary SType, which works because the void type's count does
  // not fall to zero.
  STypeRep* v = SType(0).get();
  EXPECT_EQ(SType(qualified_name("nothing::here")).get(), v);
  EXPECT_EQ(SType(static_cast<STypeRep*>(nullptr)).get(), v);
  EXPECT_EQ(SType().get(), v);
  EXPECT_EQ(PTSingleton<STypeVoid>::instance().get(), v);
  EXPECT_EQ(v->type_id(), 0);
  EXPECT_EQ(v->size(), 0);
  EXPECT_EQ(v->field_count(), 0);
  EXPECT_EQ(v->find_field(""), nullptr);
  EXPECT_TRUE(v->is_blank(nullptr, 1));
  EXPECT_EQ(v->to_string(nullptr, 1), "");
  std::ostringstream out;
  v->print(out, nullptr, 1);
  EXPECT_EQ(out.str(), "{ }");
  { const SType many[3]; }
  EXPECT_GT(v->refcount(), 0);  // never deleted

  EXPECT_EQ(SFieldDesc().rep().desc().scalar_id(), id_null);
  EXPECT_EQ(&SField().rep(), &null_field());
  // A missing field is not the same as a null value, so it reports false.
  EXPECT_FALSE(SField().is_null());
  EXPECT_EQ(CStructPtr().data(), nullptr);
}

TEST(NullType, EqualsOnlyItself) {
  const SScalarDesc& null_desc = *scalar_desc(id_null);
  const int32_t v = 1;
  EXPECT_EQ(null_desc.compare(null_desc, nullptr, 1, nullptr, 1, 0), 0);
  try {
    // The null side is asked first here; it refuses on the other descriptor's type, even though v
    // holds an ordinary value.
    null_desc.compare(*scalar_desc(id_int32), nullptr, 1, &v, 1, 0);
    FAIL();
  } catch (const incompatible_error& e) {
    EXPECT_EQ(e.code(), 0x402);
    EXPECT_STREQ(e.what(), "Comparing a non-null field & a null field");
  }
  try {
    null_desc.convert(*scalar_desc(id_int32), nullptr, 1, &v, 1);
    FAIL();
  } catch (const incompatible_error& e) {
    EXPECT_EQ(e.code(), 0x401);
    EXPECT_STREQ(e.what(), "Using a null field in assign");
  }
  std::ostringstream out;
  null_desc.print(out, nullptr, 1);
  EXPECT_EQ(out.str(), "<null>");
  // Zero characters consumed means that no text was accepted.
  EXPECT_EQ(null_desc.from_string(nullptr, 1, "x", 1), 0);
  EXPECT_TRUE(null_desc.is_blank(nullptr, 1));
}

}  // namespace
