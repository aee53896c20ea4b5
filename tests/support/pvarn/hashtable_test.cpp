/*
 * Pins down what callers can observe of the hash table: its prime bucket counts, iteration order,
 * rehashing, reuse of memory and destruction of entries. Integer keys hash to themselves, so key
 * modulo bucket count names the bucket and the tests can predict order and growth exactly. Growth
 * depends on how many buckets were touched since the last rehash, not on the number of entries,
 * which is why one test erases keys before it goes on inserting. A long random run against
 * std::unordered_map then checks mixed use.
 */
#include "support/pvarn/hashtable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using IntTable = pvarn::hashtable<int, int>;
static_assert(std::forward_iterator<IntTable::iterator> && std::forward_iterator<IntTable::const_iterator>);

std::vector<int> keys_in_order(const IntTable& table) {
  std::vector<int> keys;
  for (const auto& entry : table) keys.push_back(entry.first);
  return keys;
}

TEST(HashtableBucketCount, FirstPrimeAboveTheHint) {
  // The prime must be strictly above the hint, so 7 gives 17 and not 7. At the top the rule
  // saturates: 4294967291 is returned for itself and for larger hints such as 2^40.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 7},
      {6, 7},
      {7, 17},
      {96, 97},
      {97, 193},
      {3221225472u, 3221225473u},
      {3221225473u, 4294967291u},
      {4294967291u, 4294967291u},
      {std::size_t{1} << 40, 4294967291u},
  };
  for (const auto& [hint, buckets] : cases) EXPECT_EQ(pvarn::hashtable_bucket_count(hint), buckets) << hint;
  EXPECT_EQ(IntTable().bucket_count(), 7u);
  EXPECT_EQ(IntTable(96).bucket_count(), 97u);
}

TEST(Hashtable, FindInsertErase) {
  pvarn::hashtable<std::string, int> table;
  EXPECT_EQ(table.find("a"), table.end());

  auto [first, inserted] = table.insert("a", 1);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(first->first, "a");

  // A present key keeps its entry and value.
  auto [again, inserted_again] = table.insert("a", 2);
  EXPECT_FALSE(inserted_again);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->second, 1);

  table.insert("b", 3);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.find("b")->second, 3);
  table.find("b")->second = 4;
  const auto& view = table;
  EXPECT_EQ(view.find("b")->second, 4);
  // Needs the conversion from iterator to const_iterator; the post-increment below must return the
  // old position.
  decltype(table)::const_iterator found = table.find("b");
  EXPECT_EQ(found++, view.find("b"));

  EXPECT_TRUE(table.erase("a"));
  EXPECT_FALSE(table.erase("a"));
  EXPECT_EQ(table.find("a"), table.end());
  EXPECT_EQ(table.size(), 1u);
}

TEST(Hashtable, IteratesBucketByBucketNewestFirst) {
  IntTable table;
  EXPECT_EQ(table.begin(), table.end());
  for (int key : {3, 0, 7, 14}) table.insert(key, 0);  // 0, 7 and 14 share bucket 0 of 7
  EXPECT_EQ(table.bucket_count(), 7u);
  // Buckets are walked in rising order and a new entry goes to the front of its chain, so 3 comes
  // last although it was inserted first.
  EXPECT_EQ(keys_in_order(table), (std::vector<int>{14, 7, 0, 3}));

  // Unlinks from the middle of the chain, then its head, then the one entry left in it.
  table.erase(7);
  EXPECT_EQ(keys_in_order(table), (std::vector<int>{14, 0, 3}));
  table.erase(14);
  table.erase(0);
  EXPECT_EQ(keys_in_order(table), (std::vector<int>{3}));
}

TEST(Hashtable, RehashesWhenTwoThirdsOfTheBucketsWereTouched) {
  IntTable table;
  // Four touched buckets leave 3 untouched, and 3 * 3 = 9 is above 7, so there is no rehash yet.
  for (int key = 0; key < 4; ++key) table.insert(key, key);
  EXPECT_EQ(table.bucket_count(), 7u);
  // The fifth touched bucket leaves 2 untouched: 3 * 2 <= 7.
  table.insert(4, 4);
  EXPECT_EQ(table.bucket_count(), 17u);  // first prime above 2 * 5
  // Entries were moved bucket by bucket into the front of their new buckets.
  EXPECT_EQ(keys_in_order(table), (std::vector<int>{0, 1, 2, 3, 4}));
  for (int key = 0; key < 5; ++key) EXPECT_EQ(table.find(key)->second, key);
}

TEST(Hashtable, RehashToTheSameSizeOnlyUntouchesEmptyBuckets) {
  IntTable table;
  for (int key = 0; key < 4; ++key) table.insert(key, key);
  for (int key = 1; key < 4; ++key) table.erase(key);  // buckets 1-3 stay touched

  table.insert(4, 4);  // fifth touched bucket, but 2 entries still want 7 buckets
  EXPECT_EQ(table.bucket_count(), 7u);

  // Buckets 1-3 were untouched again: two of them can be reused before the
  // third brings the table to 2 of 7 untouched once more.
  table.insert(1, 1);
  // Now buckets 0, 1, 2 and 4 are touched and 3 are not, which is still enough. Key 3 leaves only
  // 2, and 5 live entries ask for a prime above 10, hence 17.
  table.insert(2, 2);
  EXPECT_EQ(table.bucket_count(), 7u);
  table.insert(3, 3);
  EXPECT_EQ(table.bucket_count(), 17u);
  EXPECT_EQ(table.size(), 5u);
}

TEST(Hashtable, ErasedNodesAreReused) {
  IntTable table;
  // Only the addresses are compared after the erase. Four keys touch 4 of 7 buckets, too few for a
  // rehash.
  const auto* a = &*table.insert(1, 10).first;
  const auto* b = &*table.insert(2, 20).first;
  table.erase(1);
  table.erase(2);
  EXPECT_EQ(&*table.insert(3, 30).first, b);  // last freed, first reused
  EXPECT_EQ(&*table.insert(4, 40).first, a);
}

TEST(Hashtable, EntriesAreDestroyedOnEraseResetAndDestruction) {
  auto value = std::make_shared<int>(0);
  {
    pvarn::hashtable<std::string, std::shared_ptr<int>> table(100);
    EXPECT_EQ(table.bucket_count(), 193u);
    for (int i = 0; i < 30; ++i) table.insert("key" + std::to_string(i), value);
    // The use count is the number of live copies: 30 entries plus the local variable.
    EXPECT_EQ(value.use_count(), 31);
    table.erase("key3");
    EXPECT_EQ(value.use_count(), 30);

    // Returns how many entries it destroyed, and drops back to the smallest bucket count instead
    // of the 193 the table began with.
    EXPECT_EQ(table.reset(), 29u);
    EXPECT_EQ(value.use_count(), 1);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.bucket_count(), 7u);
    EXPECT_EQ(table.begin(), table.end());

    // The table must stay usable after a reset; these 40 entries are left for the destructor to
    // release.
    for (int i = 0; i < 40; ++i) table.insert("again" + std::to_string(i), value);
    EXPECT_EQ(table.size(), 40u);
  }
  EXPECT_EQ(value.use_count(), 1);
}

// Collisions on every key: only the equality tells entries apart.
unsigned long constant_hash(const std::string) { return 42; }
bool same_text(const std::string a, const std::string b) { return a == b; }

TEST(Hashtable, TakesFunctionPointerFunctors) {
  // The functors are plain pointers, so the constructor has to receive them. With one hash value
  // for all keys, find and erase must walk a single chain of up to 50 entries.
  pvarn::hashtable<std::string, int, unsigned long (*)(const std::string), bool (*)(const std::string, const std::string)>
      table(constant_hash, same_text);
  for (int i = 0; i < 50; ++i) table.insert(std::to_string(i), i);
  EXPECT_EQ(table.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(table.find(std::to_string(i))->second, i);
  EXPECT_TRUE(table.erase("17"));
  EXPECT_EQ(table.find("17"), table.end());
}

TEST(Hashtable, AgreesWithAStandardMapUnderRandomUse) {
  std::mt19937 rng(7);
  // Only 4001 different keys over 50000 steps, so inserts often meet a present key and erases
  // often succeed.
  std::uniform_int_distribution<int> key_of(-2000, 2000);
  pvarn::hashtable<int, long> table;
  std::unordered_map<int, long> expected;
  for (int step = 0; step < 50000; ++step) {
    const int key = key_of(rng);
    if (rng() % 3 == 0) {
      EXPECT_EQ(table.erase(key), expected.erase(key) == 1);
    } else {
      // emplace also leaves a present key's value alone, so the values compared at the end show
      // the step of the first insert.
      EXPECT_EQ(table.insert(key, step).second, expected.emplace(key, step).second);
    }
  }
  ASSERT_EQ(table.size(), expected.size());
  std::size_t walked = 0;
  for (const auto& [key, value] : table) {
    ++walked;
    EXPECT_EQ(expected.at(key), value);
  }
  EXPECT_EQ(walked, expected.size());
}

TEST(HashFn, TextsHashWithElfHashIntegersAsThemselves) {
  // ElfHash shifts by 4 bits and adds the next byte: 0x61, then 0x610 + 0x62 = 0x672, then 0x6720
  // + 0x63 = 0x6783.
  EXPECT_EQ(pvarn::hash_fn<std::string>()("abc"), 0x6783u);
  EXPECT_EQ(pvarn::hash_fn<const char*>()("abc"), 0x6783u);
  // Hashes keep 32 bits: -1 wraps to 0xFFFFFFFF, and the bit above them is dropped from the value
  // below.
  EXPECT_EQ(pvarn::hash_fn<int>()(-1), 0xFFFFFFFFu);
  EXPECT_EQ(pvarn::hash_fn<unsigned long>()(0x1'0000'0005ul), 5u);
}

}  // namespace
