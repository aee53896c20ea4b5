/*
 * Checks the doh library's hash object through its public calls: bucket growth, attribute access,
 * reference counts, iteration, copying and printing. The helpers bucket, spread_keys and
 * in_bucket_order work out the iteration order that a table of a given size must give, and keys_of
 * reads the real order for comparison. Each test builds its own hash, and plain C strings may
 * stand in for key and value objects.
 */
#include "support/doh/doh.h"
#include "tests/support/doh/doh_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using doh_test::owned;
using doh_test::str;
using doh_test::text;

namespace {

// Copies the key names out as std::string, so the result does not depend on the key list, which is
// held only for the length of the call.
std::vector<std::string> keys_of(DOH* hash) {
  owned keys(doh_keys(hash));
  std::vector<std::string> out;
  for (int i = 0; i < doh_len(keys.get()); ++i) out.push_back(text(doh_list_get(keys.get(), i)));
  return out;
}

// Repeats the table's own placement rule, hash value modulo bucket count, so expected orders can
// be computed without looking inside the hash.
int bucket(const std::string& key, int buckets) {
  owned s(doh_new_string(key.c_str()));
  return doh_hashval(s.get()) % buckets;
}

// `count` keys that fall into distinct buckets of a table of `buckets`.
std::vector<std::string> spread_keys(int count, int buckets) {
  std::vector<std::string> keys;
  std::set<int> used;
  // The count must not exceed the number of buckets: once every bucket is taken no further key is
  // accepted and the loop would not end.
  for (int i = 0; static_cast<int>(keys.size()) < count; ++i) {
    const std::string key = "key" + std::to_string(i);
    if (used.insert(bucket(key, buckets)).second) keys.push_back(key);
  }
  return keys;
}

// Iteration runs in bucket order: with distinct buckets the order tells the count.
std::vector<std::string> in_bucket_order(std::vector<std::string> keys, int buckets) {
  // The sort has to be stable: keys that share a bucket keep their relative order, which is how
  // the table is expected to chain them, first inserted first.
  std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
    return bucket(a, buckets) < bucket(b, buckets);
  });
  return keys;
}

TEST(DohHash, GrowsFromSevenToSeventeenToThirtySevenBuckets) {
  // The key counts sit at the growth points: 13 keys still fit 7 buckets, 14 (twice 7) move to 17,
  // and 34 (twice 17) move to 37.
  struct Case {
    int keys;
    int buckets;
  } cases[] = {{13, 7}, {14, 17}, {34, 37}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Keys spread over the expected table, inserted in reverse bucket order.
    std::vector<std::string> keys = spread_keys(c.keys, c.buckets == 7 ? 17 : c.buckets);
    // Thirteen keys cannot have 13 distinct buckets out of 7, so they were spread over 17 and
    // collide here. Sorting by the 7-bucket order first makes the reversal below a true reverse
    // bucket order for this case too.
    if (c.buckets == 7) keys = in_bucket_order(keys, 7);
    std::reverse(keys.begin(), keys.end());
    owned h(doh_new_hash());
    for (const std::string& k : keys) doh_setattr(h.get(), k.c_str(), "v");
    EXPECT_EQ(doh_len(h.get()), c.keys);
    EXPECT_EQ(keys_of(h.get()), in_bucket_order(keys, c.buckets));
  }
}

TEST(DohHash, SetGetDeleteAndOwnership) {
  owned h(doh_new_hash());
  owned value(doh_new_string("v"));
  EXPECT_EQ(doh_setattr(h.get(), "k", value.get()), 0);
  // One reference belongs to the local holder and one to the hash.
  EXPECT_EQ(doh_refcount(value.get()), 2);
  EXPECT_EQ(doh_setattr(h.get(), "k", value.get()), 1);  // same object: nothing changes
  EXPECT_EQ(doh_refcount(value.get()), 2);
  EXPECT_EQ(doh_getattr(h.get(), "k"), value.get());

  owned key(doh_new_string("k"));
  EXPECT_EQ(doh_getattr(h.get(), key.get()), value.get());  // key objects match by text
  // The return value is 1 when the key was already present and 0 when it is new. Replacing the
  // value drops the hash's reference to the old one, so its count falls back to 1.
  EXPECT_EQ(doh_setattr(h.get(), key.get(), "w"), 1);
  EXPECT_EQ(doh_refcount(value.get()), 1);
  EXPECT_EQ(text(doh_getattr(h.get(), "k")), "w");

  EXPECT_EQ(doh_setattr(h.get(), "k", nullptr), 1);  // a null value deletes
  EXPECT_EQ(doh_getattr(h.get(), "k"), nullptr);
  // The key is already gone, so a second delete reports 0 and leaves the hash as it was.
  EXPECT_EQ(doh_delattr(h.get(), "k"), 0);
  EXPECT_EQ(doh_len(h.get()), 0);

  EXPECT_EQ(doh_setattr(h.get(), nullptr, "v"), 0);  // a null key matches nothing
  EXPECT_EQ(doh_getattr(h.get(), nullptr), nullptr);
  EXPECT_EQ(doh_len(h.get()), 0);
}

TEST(DohHash, TypedAttributes) {
  owned h(doh_new_hash());
  doh_setattr_int(h.get(), "i", -42);
  doh_setattr_double(h.get(), "tiny", 1e-20);
  doh_setattr_double(h.get(), "half", 0.5);
  doh_setattr_cstring(h.get(), "s", "text");
  int target = 0;
  // Stores the bare address; it comes back through doh_getattr_data, while the text and int
  // readers give null and 0 for it.
  doh_setattr_void(h.get(), "p", &target);

  EXPECT_EQ(text(doh_getattr(h.get(), "i")), "-42");
  EXPECT_EQ(doh_getattr_int(h.get(), "i"), -42);
  EXPECT_EQ(doh_getattr_double(h.get(), "tiny"), 1e-20);  // never printed away to 0
  EXPECT_EQ(text(doh_getattr(h.get(), "half")), "0.5");
  EXPECT_STREQ(doh_getattr_cstring(h.get(), "s"), "text");
  EXPECT_EQ(doh_getattr_data(h.get(), "p"), &target);
  EXPECT_EQ(doh_getattr_cstring(h.get(), "p"), nullptr);
  EXPECT_EQ(doh_getattr_int(h.get(), "p"), 0);
  EXPECT_EQ(doh_getattr_int(h.get(), "missing"), 0);
  EXPECT_EQ(doh_getattr_data(h.get(), "missing"), nullptr);
  EXPECT_EQ(doh_refcount(doh_getattr(h.get(), "s")), 1);  // the hash holds the only reference
}

TEST(DohHash, DeletingDuringIterationVisitsEveryKeyOnce) {
  owned h(doh_new_hash());
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("item" + std::to_string(i));
  for (const std::string& k : keys) doh_setattr(h.get(), k.c_str(), "v");

  std::vector<std::string> seen;
  for (DOH* k = doh_firstkey(h.get()); k; k = doh_nextkey(h.get())) {
    // The text is copied before the delete below, because the key object may not outlive its
    // entry.
    const std::string key = text(k);
    seen.push_back(key);
    // Deletes the 1st, 3rd, up to the 39th key visited, which is 20 of 40 and leaves the 20
    // checked below.
    if (seen.size() % 2 == 1) doh_delattr(h.get(), k);  // includes chain heads
  }
  // Iteration follows buckets, not insertion, so both sides are sorted. A skipped or repeated key
  // would still make the vectors differ.
  std::sort(seen.begin(), seen.end());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(seen, keys);
  EXPECT_EQ(doh_len(h.get()), 20);

  // Deleting every key as it comes empties the hash.
  for (DOH* k = doh_firstkey(h.get()); k; k = doh_nextkey(h.get())) doh_delattr(h.get(), k);
  EXPECT_EQ(doh_len(h.get()), 0);
  EXPECT_EQ(doh_firstkey(h.get()), nullptr);
}

// The iteration position lives in the hash itself, so doh_nextkey on a fresh hash has to act like
// doh_firstkey, and the call after the last key gives null.
TEST(DohHash, NextkeyBeforeFirstkeyStartsTheIteration) {
  owned h(doh_new_hash());
  doh_setattr(h.get(), "only", "v");
  EXPECT_EQ(text(doh_nextkey(h.get())), "only");
  EXPECT_EQ(doh_nextkey(h.get()), nullptr);
}

TEST(DohHash, CopyClearAndFile) {
  owned h(doh_new_hash());
  doh_setattr(h.get(), "a", "1");
  doh_setfile(h.get(), "input.txt");
  doh_setline(h.get(), 12);
  owned c(doh_copy(h.get()));
  EXPECT_EQ(doh_getattr(c.get(), "a"), doh_getattr(h.get(), "a"));  // values are shared
  EXPECT_EQ(doh_getfile(c.get()), doh_getfile(h.get()));
  EXPECT_EQ(text(doh_getfile(c.get())), "input.txt");
  EXPECT_EQ(doh_getline(c.get()), 12);
  // The copy holds its own references to the shared values, so clearing the original must not take
  // "1" away from it.
  doh_clear(h.get());
  EXPECT_EQ(doh_len(h.get()), 0);
  EXPECT_EQ(text(doh_getattr(c.get(), "a")), "1");
}

TEST(DohHash, PrintsNestedAndSelfReferencingHashes) {
  owned outer(doh_new_hash());
  owned inner(doh_new_hash());
  doh_setattr(inner.get(), "x", "1");
  doh_setattr(outer.get(), "in", inner.get());
  // The text of a nested hash ends with its own newline, which is why the separator after it
  // stands alone on a line.
  EXPECT_EQ(str(outer.get()),
            "Hash {\n"
            "    'in' : Hash {\n"
            "        'x' : 1, \n"
            "    }\n"
            ", \n"
            "}\n");

  owned self(doh_new_hash());
  doh_setattr(self.get(), "me", self.get());
  // A hash met again while it is being printed appears as its address instead of its contents, so
  // the expected text has to be built at run time.
  const auto address = reinterpret_cast<uintptr_t>(self.get());
  char expected[64];
  std::snprintf(expected, sizeof expected, "Hash(0x%lx)", static_cast<unsigned long>(address));
  EXPECT_THAT(str(self.get()), testing::HasSubstr(std::string("'me' : ") + expected + ", \n"));
  doh_delattr(self.get(), "me");  // break the cycle
}

}  // namespace
