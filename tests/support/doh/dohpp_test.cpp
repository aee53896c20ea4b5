/*
 * Tests the C++ holders over DOH objects: how they count references, how they index lists and
 * hashes, and which exception each misuse raises. Holders add a reference of their own to an
 * object passed in, so many tests keep an owned handle next to them and read doh_refcount before
 * and after a scope. EXPECT_THROW_WHAT compares the typeid as well as the message, because its
 * catch clause would also accept a derived exception. The later tests cover conversions,
 * descriptions, wrapped C++ pointers and the temporaries made by TypeTraits.
 */
#include "support/doh/dohpp.h"
#include "support/pvarn/ref_counted.h"
#include "tests/support/doh/doh_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

using doh_test::owned;
using doh_test::text;
using namespace DOHPP;

namespace {

// Expects `statement` to throw exactly `type` with the message `what`.
#define EXPECT_THROW_WHAT(statement, type, message)   \
  try {                                               \
    (void)(statement);                                \
    ADD_FAILURE() << "no exception from " #statement; \
  } catch (const type& e) {                           \
    EXPECT_STREQ(e.what(), message);                  \
    EXPECT_EQ(typeid(e), typeid(type));               \
  }

// INT_MAX is the index that means append, so the items end up in the order a, b, c.
DOHListObject abc() {
  DOHListObject list(0, nullptr);
  for (const char* item : {"a", "b", "c"}) list.insert(INT_MAX, item);
  return list;
}

TEST(DohppHolder, HoldsExactlyOneReference) {
  owned s(doh_new_string("x"));
  {
    DOHObject a(s.get());
    EXPECT_EQ(doh_refcount(s.get()), 2);
    DOHObject b = a;
    EXPECT_EQ(doh_refcount(s.get()), 3);
    owned other(doh_new_string("y"));
    DOHObject c(other.get());
    // Assignment drops the old object, so y goes from 2 back to 1, and adds a reference to the new
    // one.
    c = a;
    EXPECT_EQ(doh_refcount(other.get()), 1);
    const DOHObject& self = c;
    // Self-assignment must leave the count alone: s, a, b and c make 4.
    c = self;
    EXPECT_EQ(doh_refcount(s.get()), 4);
  }
  EXPECT_EQ(doh_refcount(s.get()), 1);

  DOHStringObject made("%s-%d", "n", 3);
  EXPECT_EQ(text(made.get()), "n-3");
  // A string built from a format has one reference, owned by the holder, with no extra one to
  // release.
  EXPECT_EQ(doh_refcount(made.get()), 1);
}

TEST(DohppList, IndexesCountFromTheEnd) {
  DOHListObject list = abc();
  EXPECT_EQ(text(list[-1]), "c");
  EXPECT_EQ(text(list[-3]), "a");
  EXPECT_EQ(text(list[1]), "b");
  // With three items the valid indexes run from -3 to 2, so these are the first bad values on
  // either side.
  for (int bad : {-4, 3})
    EXPECT_THROW_WHAT(list[bad], std::out_of_range, "sequence index is out of range");

  // item returns a holder, which adds its own reference to the one the list keeps.
  DOHObject item = list.item(0);
  EXPECT_EQ(doh_refcount(item.get()), 2);

  owned h(doh_new_hash());
  doh_setattr(h.get(), "k", "v");
  // Any object can be put in a list holder; the kind is checked only when it is indexed. A hash is
  // refused as no sequence, while a string fails with the range error even at index 0.
  EXPECT_THROW_WHAT(DOHListObject(h.get())[0], std::domain_error, "object is not a sequence");
  owned s(doh_new_string("abc"));
  EXPECT_THROW_WHAT(DOHListObject(s.get())[0], std::out_of_range, "sequence index is out of range");
}

TEST(DohppList, Insert) {
  DOHListObject list = abc();
  EXPECT_EQ(list.insert(INT_MAX, "d"), 0);
  EXPECT_EQ(list.insert(0, "first"), 0);
  // A negative index counts from the end before the insertion: with five items -1 means 4, so the
  // new item lands in front of d.
  EXPECT_EQ(list.insert(-1, "before-last"), 0);
  EXPECT_EQ(text(list[0]), "first");
  EXPECT_EQ(text(list[-1]), "d");
  EXPECT_EQ(text(list[-2]), "before-last");
  // The length itself is not accepted as an index for appending; only INT_MAX does that.
  EXPECT_THROW_WHAT(list.insert(doh_len(list.get()), "x"), std::out_of_range,
                    "sequence index is out of range");
  EXPECT_THROW_WHAT(list.insert(INT_MAX, nullptr), std::out_of_range,
                    "sequence index is out of range");
  // A null item is refused once it has to be inserted. abc can pass nullptr because its count is
  // 0.
  EXPECT_THROW_WHAT(DOHListObject(2, nullptr), std::out_of_range, "sequence index is out of range");

  DOHListObject filled(3, "z");
  EXPECT_EQ(doh_len(filled.get()), 3);
}

TEST(DohppMapping, GetFindAndSet) {
  DOHHashObject hash(doh_new_hash());
  doh_delete(hash.get());  // the holder keeps the only reference
  EXPECT_EQ(set_item(hash.get(), "k", "v"), 0);
  // The result tells a new key (0) from a replaced value (1).
  EXPECT_EQ(set_item(hash.get(), "k", "w"), 1);
  owned key(doh_new_string("k2"));
  EXPECT_EQ(set_item(hash.get(), key.get(), "x"), 0);

  EXPECT_EQ(text(get_item(hash.get(), "k")), "w");
  EXPECT_EQ(text(get_item(hash.get(), key.get())), "x");
  // The entry was stored under a string object and is found again with a C string, so keys match
  // by their text.
  EXPECT_EQ(text(hash.item("k2").get()), "x");
  // find_item reports a missing key with null, where get_item throws and names the key.
  EXPECT_EQ(find_item(hash.get(), "missing"), nullptr);
  EXPECT_EQ(text(find_item(hash.get(), "k")), "w");
  EXPECT_THROW_WHAT(get_item(hash.get(), "missing"), std::runtime_error,
                    "mapping key 'missing' not found");
  owned missing(doh_new_string("gone"));
  EXPECT_THROW_WHAT(get_item(hash.get(), missing.get()), std::runtime_error,
                    "mapping key 'gone' not found");

  DOHListObject list = abc();
  EXPECT_THROW_WHAT(set_item(list.get(), "k", "v"), std::domain_error, "object is not a mapping");
  EXPECT_THROW_WHAT(get_item(list.get(), "k"), std::domain_error, "object is not a mapping");
}

TEST(DohppMapping, Meta) {
  DOHStringObject s("x");
  doh_setmeta(s.get(), "note", "n");
  EXPECT_EQ(text(s.meta("note")), "n");
  EXPECT_THROW_WHAT(s.meta("other"), std::runtime_error, "meta-attribute 'other' not found");
}

TEST(DohppChecks, AcceptTheirKindOrNone) {
  // None passes all three checks, and an accepted object comes back as the same pointer.
  DOH* none = doh_none();
  owned s(doh_new_string("s"));
  owned l(doh_new_list());
  owned h(doh_new_hash());
  EXPECT_EQ(check_string_or_none(none), none);
  EXPECT_EQ(check_list_or_none(none), none);
  EXPECT_EQ(check_hash_or_none(none), none);
  EXPECT_EQ(check_string_or_none(s.get()), s.get());
  EXPECT_EQ(check_list_or_none(l.get()), l.get());
  EXPECT_EQ(check_hash_or_none(h.get()), h.get());
  EXPECT_THROW_WHAT(check_string_or_none(l.get()), std::domain_error,
                    "object is neither a string nor None");
  EXPECT_THROW_WHAT(check_list_or_none(h.get()), std::domain_error,
                    "object is neither a list nor None");
  EXPECT_THROW_WHAT(check_hash_or_none(s.get()), std::domain_error,
                    "object is neither a hash nor None");
}

TEST(DohppConversions, NumbersFromStrings) {
  // The prefix chooses the base: 0x1F is 31, and the leading 0 makes 012 octal, 8 + 2 = 10. Empty
  // text counts as 0, and leading space is skipped.
  struct Case {
    const char* text;
    int value;
  } ints[] = {{"0x1F", 31}, {"012", 10}, {"-7", -7}, {"", 0}, {" 5", 5}};
  for (const Case& c : ints) {
    DOHStringObject s("%s", c.text);
    EXPECT_EQ(to_int(s.get()), c.value) << c.text;
  }
  // The whole text must be used up, so a trailing space or letter fails, and so does a value that
  // doesn't fit an int.
  for (const char* bad : {"12a", "5 ", "99999999999", "1.5"}) {
    DOHStringObject s("%s", bad);
    EXPECT_THROW_WHAT(to_int(s.get()), std::domain_error, "object is not an integer");
  }
  // The temporary holder lives until the full expression ends, so the pointer from get stays valid
  // during the call.
  EXPECT_EQ(to_double(DOHStringObject("1e3").get()), 1000.0);
  EXPECT_EQ(to_double(DOHStringObject("-0.25").get()), -0.25);
  EXPECT_EQ(to_double(DOHStringObject("").get()), 0.0);
  EXPECT_THROW_WHAT(to_double(DOHStringObject("1,5").get()), std::domain_error,
                    "object is not a number");

  owned l(doh_new_list());
  EXPECT_THROW_WHAT(to_int(l.get()), std::domain_error, "object is not a string");
  EXPECT_THROW_WHAT(to_double(l.get()), std::domain_error, "object is not a string");
  // A plain C string is no DOH object and must be refused rather than read as one.
  EXPECT_THROW_WHAT(to_cstring(const_cast<char*>("plain")), std::domain_error,
                    "object is not a string");
  EXPECT_STREQ(to_cstring(DOHStringObject("t").get()), "t");
}

TEST(DohppDescribe, FourForms) {
  owned s(doh_new_string(nullptr));
  DOHStringObject obj("x");
  const std::string address = [&] {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%#lx", reinterpret_cast<unsigned long>(obj.get()));
    return std::string(buffer);
  }();
  // The index is the flags value: bit 1 adds the address and bit 2 the reference count, so 3 shows
  // both.
  const std::string expected[] = {"String text", "String(" + address + ") text", "String(1) text",
                                  "String(" + address + ", 1) text"};
  for (int flags = 0; flags < 4; ++flags) {
    // The count returned covers one call only, so the string has to be empty again before it can
    // equal the length.
    doh_clear(s.get());
    const int n = describe_object(s.get(), flags, obj.get(), "text");
    EXPECT_EQ(text(s.get()), expected[flags]);
    EXPECT_EQ(n, doh_len(s.get()));
  }
  doh_clear(s.get());
  describe_object(s.get(), 0, const_cast<char*>("plain"), "text");
  EXPECT_EQ(text(s.get()), "<NIL> text");
}

// Counts its destructions in an int owned by the test, which has to outlive the object.
struct Counted : PRefCounted {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  int* deaths;
};

TEST(DohppVoid, PointersLiveAsLongAsTheVoid) {
  int deaths = 0;
  DOH* kept;
  {
    DOHPtrObject<Counted> owner(new Counted(&deaths));
    EXPECT_EQ(owner.pointer()->deaths, &deaths);
    kept = owner.get();
    // This reference outlives the holder, so the void and the pointer inside it survive the scope.
    // Deleting kept then destroys the Counted object.
    doh_incref(kept);
  }
  EXPECT_EQ(deaths, 0);
  doh_delete(kept);
  EXPECT_EQ(deaths, 1);

  auto* shared = new Counted(&deaths);
  // The test takes a reference first, so the holder raises the count to 2 and leaves it at 1.
  // Without it the object would die with the holder, and the later refcount call would read freed
  // memory.
  shared->increment();
  {
    DOHSmartPtr<Counted> holder(shared);
    EXPECT_EQ(shared->refcount(), 2);
    EXPECT_EQ(holder.pointer(), shared);
  }
  EXPECT_EQ(shared->refcount(), 1);
  shared->decrement();
  EXPECT_EQ(deaths, 2);
}

TEST(DohppTraits, GuardsReleaseTheirTemporaries) {
  DOH* made;
  {
    TypeTraits<int>::RefGuard i(-12);
    TypeTraits<double>::RefGuard d(0.1);
    TypeTraits<const char*>::RefGuard s("key");
    EXPECT_EQ(text(i.get()), "-12");
    EXPECT_EQ(text(d.get()), "0.1");
    EXPECT_EQ(text(s.get()), "key");
    made = s.get();
    // A count of 1 means the guard alone owns the string it made, so made must not be used after
    // this scope.
    EXPECT_EQ(doh_refcount(made), 1);
  }
  owned value(doh_new_string("v"));
  {
    // An object passed as a pointer is handed on as it is, and its count is unchanged once the
    // guard is gone.
    TypeTraits<const void*>::RefGuard passed(value.get());
    EXPECT_EQ(passed.get(), value.get());
  }
  EXPECT_EQ(doh_refcount(value.get()), 1);
}

}  // namespace
