/*
 * Tests the registry that gives types their ids, resolves names and groups equal structures under
 * one number. A named type's id is its typespace's number times 0x40000 plus its position there,
 * while unnamed types draw from a separate running counter and disappear with their last
 * reference. Named types stay registered after the SType that made them is gone, so tests sharing
 * a process use different names. Tests that depend on exact ids, fill the tables or shut the
 * engine down run their bodies in a child process, where the numbering starts afresh.
 */
#include "support/ovt/type_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/ovt/ovt_error.h"
#include "support/ovt/record_ops.h"
#include "support/ovt/scalar_desc_set.h"
#include "support/ovt/type.h"
#include "tests/support/ovt/layout_builder.h"

namespace {

using namespace ovt;

using namespace ovt_test;

SLayout one_int32() {
  return layout({Item(id_int32, 0, 0, "v")});
}

// Returns 0 when registration succeeds. The temporary SType is dropped at once, but a type
// registered under a name remains.
int registration_code(const std::string& name, const SLayout& l) {
  try {
    SType(name, l);
  } catch (const ovt_error& e) {
    return e.code();
  }
  return 0;
}

// Inside a death-test child: report a failed expectation and end the child.
void require(bool ok, const char* what) {
  // A failed check ends the child with status 1, which the parent sees as a mismatch with the
  // expected status 0.
  if (ok) return;
  std::fprintf(stderr, "failed: %s\n", what);
  std::_Exit(1);
}
#define REQUIRE(cond) require((cond), #cond)

// Runs a body in a new process (a fresh type engine) that must end with "done".
template <class Body>
[[noreturn]] void run_then_exit(Body body) {
  body();
  std::fputs("done", stderr);
  // _Exit runs no destructors or exit handlers, so the output is flushed explicitly first.
  std::fflush(stderr);
  std::_Exit(0);
}
// The threadsafe style starts the test program again for the child instead of continuing a fork,
// which gives it an engine untouched by earlier tests. The macro is variadic because commas inside
// a braced body would otherwise split it into several arguments. The pattern demands that stderr
// hold "done" and nothing else.
#define IN_FRESH_PROCESS(...)                                                            \
  do {                                                                                   \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                      \
    EXPECT_EXIT(run_then_exit([&] __VA_ARGS__), ::testing::ExitedWithCode(0), "^done$"); \
  } while (0)

TEST(TypeEngine, NumbersTypesFromAFreshStart) {
  // The default typespace is number 1 and its scalars take positions 1 to 0x11, so the first type
  // added there is 0x40012. Scopes are numbered in order of first use: geo is 2 (0x80001), a::b is
  // 3 (0xC0001) and a, although it is the outer scope, is 4 (0x100001). Structure numbers run
  // downwards from -1.
  IN_FRESH_PROCESS({
    const SType point("point", one_int32());
    REQUIRE(point->type_id() == 0x40012);
    REQUIRE(SType(qualified_name("char"))->type_id() == 0x40001);
    REQUIRE(SType(qualified_name("string_ptr"))->type_id() == 0x40011);
    REQUIRE(SType(qualified_name("char"))->structure_number() == -1);
    REQUIRE(SType(qualified_name("byte"))->structure_number() == -2);
    REQUIRE(SType(1)->type_id() == 0x40001);
    REQUIRE(SType("geo::point", one_int32())->type_id() == 0x80001);
    REQUIRE(SType("::geo::line", one_int32())->type_id() == 0x80002);
    REQUIRE(SType("a::b::t", one_int32())->type_id() == 0xC0001);
    REQUIRE(SType("a::b::u", one_int32())->type_id() == 0xC0002);
    REQUIRE(SType("a::t", one_int32())->type_id() == 0x100001);
    {
      const SType first("", one_int32());
      REQUIRE(first->type_id() == 1);
      REQUIRE(SType("", one_int32())->type_id() == 2);
    }
    REQUIRE(SType("", one_int32())->type_id() == 3);  // ids are not reused
    try {
      // 99 lies past the scalar ids, which end at 0x11, and has not been handed out. Such an id
      // throws, while an unknown name gives the void type.
      SType(99);
      REQUIRE(false);
    } catch (const ovt_error& e) {
      REQUIRE(e.code() == 0x003);
      REQUIRE(std::string(e.what()) == "Illegal type id: 99");
    }
  });
}

TEST(TypeEngine, RefusesANameTwice) {
  const SType first("dup::point", one_int32());
  // A leading "::" spells the same name, so both are refused; the message repeats the spelling
  // that was passed.
  for (const char* again : {"dup::point", "::dup::point"}) {
    SCOPED_TRACE(again);
    try {
      // The layout differs from the first one, which shows that the name alone causes the refusal.
      SType(again, layout({Item(id_double, 0, 0, "x")}));
      FAIL();
    } catch (const registration_error& e) {
      EXPECT_EQ(e.code(), 0x301);
      EXPECT_EQ(e.what(), "Type <" + std::string(again) + "> is already registered");
    }
  }
  EXPECT_EQ(SType(qualified_name("dup::point")).get(), first.get());
}

TEST(TypeEngine, LooksTypesUp) {
  // Small numbers given to SType are scalar ids, so 7 leads to the int32 type at 0x40007, a record
  // type with one field.
  EXPECT_EQ(SType(7)->type_id(), 0x40007);
  EXPECT_EQ(SType(7)->field(0).desc().scalar_id(), id_int32);
  EXPECT_EQ(SType(0)->type_id(), 0);
  EXPECT_EQ(SType(qualified_name("no::such::type"))->type_id(), 0);
  try {
    // An empty name is malformed and throws, unlike a well-formed name that is merely unknown.
    SType(qualified_name(""));
    FAIL();
  } catch (const ovt_error& e) {
    EXPECT_EQ(e.code(), 0x102);
    EXPECT_STREQ(e.what(), "Invalid type name");
  }
  const SType named("lookup::t", one_int32());
  EXPECT_EQ(SType(named->type_id()).get(), named.get());
}

TEST(TypeEngine, GivesEqualStructuresOneNumber) {
  // Field types, order and flags make up the structure; field names do not. Named and unnamed
  // types are grouped separately, so the unnamed twins share a number with each other but not with
  // a.
  const SType a("shape::a", layout({Item(id_int32, 0, 0, "x"), Item(id_double, 0, cmp_inv, "y")}));
  const SType renamed("shape::b",
                      layout({Item(id_int32, 0, 0, "p"), Item(id_double, 0, cmp_inv, "q")}));
  const SType swapped("shape::c",
                      layout({Item(id_double, 0, cmp_inv, "y"), Item(id_int32, 0, 0, "x")}));
  const SType other_flag("shape::d",
                         layout({Item(id_int32, 0, 0, "x"), Item(id_double, 0, 0, "y")}));
  const SType unnamed("", layout({Item(id_int32, 0, 0, "x"), Item(id_double, 0, cmp_inv, "y")}));
  const SType unnamed2("", layout({Item(id_int32, 0, 0, "x"), Item(id_double, 0, cmp_inv, "y")}));
  EXPECT_LT(a->structure_number(), 0);
  EXPECT_EQ(renamed->structure_number(), a->structure_number());
  EXPECT_NE(swapped->structure_number(), a->structure_number());
  EXPECT_NE(other_flag->structure_number(), a->structure_number());
  EXPECT_NE(unnamed->structure_number(), a->structure_number());
  EXPECT_EQ(unnamed2->structure_number(), unnamed->structure_number());
  EXPECT_NE(unnamed2->type_id(), unnamed->type_id());

  // Nested records match by the structure of their types, not by their names.
  const SType p("nest::P", layout({Item(id_int16, 0, 0, "v")}));
  const SType q("nest::Q", layout({Item(id_int16, 0, 0, "w")}));
  // The field names P and Q double as type names, looked up in the scope of the type being
  // registered.
  const SType hold_p("nest::HP", layout({Item(id_struct, 0, 0, "P")}));
  const SType hold_q("nest::HQ", layout({Item(id_struct, 0, 0, "Q")}));
  EXPECT_EQ(hold_p->structure_number(), hold_q->structure_number());
}

TEST(TypeEngine, ReleasesUnnamedTypes) {
  // The odd count of 41 keeps this structure apart from those of other tests. A surviving type of
  // equal structure would hold on to the number.
  const SLayout unique = layout({Item(id_uint16, 41, 0, "release_me")});
  int id, number;
  {
    const SType t("", unique);
    id = t->type_id();
    number = t->structure_number();
    EXPECT_EQ(STypeEngine::instance().find_by_id(id).get(), t.get());
  }
  EXPECT_EQ(STypeEngine::instance().find_by_id(id)->type_id(), 0);
  const SType again("", unique);
  // Structure numbers go downwards, so a newly issued one is smaller.
  EXPECT_LT(again->structure_number(), number);  // its cluster went with it
  EXPECT_GT(again->type_id(), id);
}

TEST(TypeEngine, SharesTypesBetweenThreads) {
  // Unnamed types are made, looked up by id and released on several threads at once.
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // Counts of t + 2 give the threads arrays of 2 to 5 elements, so each works on its own structure
  // while all of them share the id table and counters.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 300; ++i) {
        const SType mine("", layout({Item(id_int32, t + 2, 0, "v")}));
        // mine is still held here, so its id must lead back to the same object whatever the other
        // threads release.
        const SType found = STypeEngine::instance().find_by_id(mine->type_id());
        if (found.get() != mine.get()) ++failures;
        const SType named(qualified_name("int32"));
        if (named->type_id() != 0x40007) ++failures;
      }
    });
  // The threads refer to the local failures counter and must end before it is read or destroyed.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(TypeEngine, UnnamedIdsStayClearOfNamedOnes) {
  // Starting after 0x3FFF0, 15 ids remain below 0x40000, where named ids begin. The 16th jumps to
  // 0x3FFC0000, just past the last typespace (0xFFE * 0x40000 + 0x3FFFF = 0x3FFBFFFF), and the
  // remaining 32 steps end at 0x3FFC0020. Later the counter wraps from INT32_MAX to 1, finds that
  // id held by first, and takes 2.
  IN_FRESH_PROCESS({
    STypeEngine& engine = STypeEngine::instance();
    // Unnamed types made and released one after another, up to and past the
    // ids of the named types.
    engine.set_last_unnamed_id(0x3FFF0);
    int last = 0;
    for (int i = 0; i < 0x30; ++i) last = SType("", one_int32())->type_id();
    REQUIRE(last == 0x3FFC0000 + 0x30 - 0x10);  // above the last typespace's ids
    for (int id = id_char; id <= id_string_ptr; ++id) {
      // Small numbers still mean the scalars after the unnamed counter has run past them.
      REQUIRE(SType(id)->type_id() == 0x40000 + id);
      const qualified_name name(SScalarDescSet::type_name(static_cast<unsigned char>(id)));
      REQUIRE(SType(name)->type_id() == 0x40000 + id);
    }
    const SType named("late::t", one_int32());
    REQUIRE(SType(named->type_id()).get() == named.get());

    // Past the largest id the numbers start again at 1, passing those in use.
    engine.set_last_unnamed_id(0);
    const SType first("", one_int32());
    REQUIRE(first->type_id() == 1);
    engine.set_last_unnamed_id(INT32_MAX - 1);
    const SType largest("", one_int32());
    REQUIRE(largest->type_id() == INT32_MAX);
    const SType wrapped("", one_int32());
    REQUIRE(wrapped->type_id() == 2);
    REQUIRE(engine.find_by_id(1).get() == first.get());
    REQUIRE(engine.find_by_id(INT32_MAX).get() == largest.get());
  });
}

TEST(TypeEngine, TypesOutliveAShutDown) {
  // References keep their types usable after the engine is gone, down to comparing records. The
  // new engine does not know the old names, but the unnamed counter carries on, so new ids cannot
  // coincide with that of kept.
  IN_FRESH_PROCESS({
    const SType kept("", one_int32());
    const SType named("late::kept", layout({Item(id_struct, 0, 0, "late::inner")}));
    const int id = kept->type_id();
    STypeEngine::shutdown();
    int32_t a = 1, b = 2;
    REQUIRE(compare_records(*kept, &a, *kept, &b, 0) < 0);
    const SType next("", one_int32());  // a new engine; unnamed ids go on
    REQUIRE(next->type_id() > id);
    REQUIRE(SType(qualified_name("late::kept"))->type_id() == 0);
  });
}

TEST(TypeEngine, FullTypespaceNumbersRefuseNewScopes) {
  // Scopes s0 to s4092 get the numbers 2 to 4094, and 4094 * 0x40000 + 1 is 0x3FF80001. The
  // refusal is tried twice to show that the first attempt left nothing behind, and existing scopes
  // still accept types.
  IN_FRESH_PROCESS({
    // The default typespace takes the first number; 4093 remain.
    for (int k = 0; k < 4093; ++k) SType("s" + std::to_string(k) + "::t", one_int32());
    REQUIRE(SType(qualified_name("s4092::t"))->type_id() == 0x3FF80001);
    REQUIRE(registration_code("late::t", one_int32()) == 0x308);
    REQUIRE(SType(qualified_name("late::t"))->type_id() == 0);
    REQUIRE(registration_code("late::t", one_int32()) == 0x308);
    REQUIRE(SType("s0::u", one_int32())->type_id() == 0x80002);
    REQUIRE(SType("plain", one_int32())->type_id() == 0x40012);
  });
}

TEST(TypeEngine, FullTypespaceRefusesFurtherTypes) {
  // A position has 18 bits, so 0x3FFFF (262143) is the last one; the next id would be 0xC0000,
  // inside the following typespace. The refused names stay unknown, and small can still open that
  // typespace with 0xC0001.
  IN_FRESH_PROCESS({
    for (int k = 1; k <= 0x3FFFF; ++k) SType("big::t" + std::to_string(k), one_int32());
    REQUIRE(SType(qualified_name("big::t262143"))->type_id() == 0x80000 + 0x3FFFF);
    REQUIRE(registration_code("big::late", one_int32()) == 0x309);
    REQUIRE(registration_code("big::late", one_int32()) == 0x309);
    REQUIRE(registration_code("big::later", one_int32()) == 0x309);
    REQUIRE(SType(qualified_name("big::late"))->type_id() == 0);
    REQUIRE(SType(0x80001).get() == SType(qualified_name("big::t1")).get());
    REQUIRE(SType("small::t", one_int32())->type_id() == 0xC0001);
  });
}

}  // namespace
