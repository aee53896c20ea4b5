/*
 * Checks how a Dataset splits source records into dimension and fact columns and folds records
 * whose dimensions are equal. The usual path is to fill a MemoryDataSet from texts, pass it to
 * load_records and read the facts back as doubles. Order matters: the first read of values ends
 * the collecting phase, and inserts are refused from then on until clear(). Name lists end with an
 * empty name, and aggregator ids go with the fact names by position: 0 sums, 1 takes the minimum,
 * 2 the maximum. The DatasetImpl tests look below this at slots, early folding and released
 * columns.
 */
#include "engine/data/dataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/data/dataset_impl.h"
#include "../engine_test_util.h"
#include "support/olap_exception.h"

namespace {

using namespace KVOLAP;
using namespace ovt;
using engine_test::make_type;
using engine_test::MemoryDataSet;
using engine_test::names;

// Lists the fields in the order the Dataset stores them, which differs from the source's order
// once facts are named.
std::vector<std::string> field_names(Dataset& ds) {
  std::vector<std::string> v;
  for (int i = 0; i < ds.record_type().field_count(); ++i)
    v.emplace_back(ds.record_type().field(i).name);
  return v;
}

std::vector<double> values(Dataset& ds, int field) {
  std::vector<double> out(static_cast<std::size_t>(ds.count()));
  // Field -1 gives the number of inserted records behind each stored one. The last argument false
  // keeps the column for further reads. The call ends collecting, so a test must load its records
  // first.
  ds.fact_values(field, {out.data(), out.size()}, false);
  return out;
}

const SType kSales =
    make_type({{id_char, 8, "region"}, {id_int32, 0, "qty"}, {id_double, 0, "amount"}});

TEST(Dataset, PutsDimensionsFirstAndFactsSortedAsDoubles) {
  const SType source =
      make_type({{id_int16, 0, "A"}, {id_char, 4, "B"}, {id_int32, 0, "C"}, {id_char, 5, "D"}});
  const auto facts = names({"C", "A"});
  const char ids[] = {2, 0};
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, facts.data(), ids, nullptr));
  // B and D keep their source order. The facts follow sorted by name, although the list names C
  // before A.
  EXPECT_EQ(field_names(*ds), (std::vector<std::string>{"B", "D", "A", "C"}));
  const STypeRep& type = ds->record_type();
  EXPECT_EQ(type.field(0).type.desc()->scalar_id(), id_char) << "char[4] stays a character array";
  EXPECT_EQ(type.field(0).type.count(), 4);
  EXPECT_EQ(type.field(1).type.desc()->scalar_id(), id_string_ptr)
      << "char[5] becomes a pooled text";
  EXPECT_EQ(type.field(2).type.desc()->scalar_id(), id_double);
  EXPECT_EQ(ds->fact_count(), 2);

  // A is summed (id 0), C maximised (id 2): the ids follow their names.
  MemoryDataSet src(source);
  // Both records have the same B and D and fold into one: A gives 1 + 2 = 3 and C the larger of 5
  // and 3.
  src.add({"1", "x", "5", "long text"});
  src.add({"2", "x", "3", "long text"});
  load_records(*ds, src, -1);
  ASSERT_EQ(ds->count(), 1);
  EXPECT_EQ(values(*ds, 2), std::vector<double>{3});
  EXPECT_EQ(values(*ds, 3), std::vector<double>{5});
}

TEST(Dataset, RefusesBadFieldAndFactLists) {
  const SType wide =
      make_type({{id_char, 8, "region"}, {id_int64, 0, "big"}, {id_money, 0, "cash"}});
  const SType arrays = make_type({{id_char, 8, "region"}, {id_uint32, 3, "triple"}});
  struct Case {
    const char* what;
    SType source;
    // An empty vector stands for no list and is passed as null below. names({}) is a list that is
    // present but names nothing, and the cases expect a different outcome for it.
    std::vector<std::string> facts, fields;
    int code;
    std::string message;
  };
  // The messages count source fields from 1, so the unnamed third field is reported as Field 3.
  const std::vector<Case> cases = {
      {"a fact named twice",
       kSales,
       names({"qty", "qty"}),
       {},
       0x20009,
       "Duplicate fact name: 'qty'"},
      {"a fact twice in the fields", kSales, names({"qty"}), names({"region", "qty", "qty"}),
       0x2000A, "Duplicate field name"},
      {"a fact missing from the fields", kSales, names({"qty"}), names({"region"}), 0x20005,
       "Invalid fact name"},
      {"an empty field list with facts", kSales, names({"qty"}), names({}), 0x20005,
       "Invalid fact name"},
      {"an empty field list",
       kSales,
       {},
       names({}),
       0x2000B,
       "No dimensions specified for an OLAP dataset or hypercube"},
      {"only facts", kSales, names({"qty", "amount"}), names({"qty", "amount"}), 0x2000B,
       "No dimensions specified for an OLAP dataset or hypercube"},
      {"a field not in the source",
       kSales,
       {},
       names({"region", "city"}),
       0x20005,
       "There is no field 'city' in the source dataset"},
      {"a text fact", kSales, names({"region"}), names({"qty", "region"}), 0x20003,
       "The fact field 'region' is of a non-numeric type"},
      {"a money fact", wide, names({"cash"}), names({"region", "cash"}), 0x20003,
       "The fact field 'cash' is of a non-numeric type"},
      {"an int64 field",
       wide,
       {},
       names({"region", "big"}),
       0x20003,
       "Unsupported field type: int64"},
      {"an array of numbers",
       arrays,
       {},
       {},
       0x20003,
       "Array fields are only supported for 'string' and 'byte' types"},
      {"unnamed source fields",
       make_type({{id_char, 8, ""}, {id_int32, 0, ""}}),
       {},
       {},
       0x20005,
       "Field 1 of the source dataset has no name"},
      {"an unnamed field after named ones",
       make_type({{id_char, 8, "region"}, {id_int32, 0, "n"}, {id_double, 0, ""}}),
       {},
       {},
       0x20005,
       "Field 3 of the source dataset has no name"},
  };
  for (const Case& c : cases) {
    try {
      PTDirectSmartPtr<Dataset> ds(new Dataset(c.source, c.facts.empty() ? nullptr : c.facts.data(),
                                               nullptr,
                                               c.fields.empty() ? nullptr : c.fields.data()));
      ADD_FAILURE() << c.what << ": no error";
    } catch (const olap_exception& e) {
      // Code and message are both compared, because several cases share a code: 0x20005 covers a
      // bad fact name, a missing field and a field without a name.
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

TEST(Dataset, RefusesMoreThan255FactsAndBadAggregatorIds) {
  SLayout layout;
  layout.items.emplace_back(id_int32, 0, 0u, "dim");
  std::vector<std::string> facts;
  for (int i = 0; i < 255; ++i) {
    // Starting at 1000 gives all the names the same length, so their text order is also their
    // numeric order.
    facts.push_back("f" + std::to_string(1000 + i));
    layout.items.emplace_back(id_double, 0, 0u, facts.back());
  }
  const SType many("", layout);
  facts.push_back("dim");  // the 256th name
  // The empty name ends the list, behind 255 generated names and "dim".
  facts.emplace_back();
  try {
    Dataset ds(many, facts.data(), nullptr, nullptr);
    ADD_FAILURE() << "256 facts taken";
  } catch (const olap_error<std::out_of_range>& e) {
    EXPECT_EQ(e.code(), 0x40002);
  }
  // Blanking entry 255 moves the end of the list one place forward. That leaves 255 facts, the
  // most allowed, and "dim" becomes the dimension again.
  facts[255].clear();
  EXPECT_EQ(
      PTDirectSmartPtr<Dataset>(new Dataset(many, facts.data(), nullptr, nullptr))->fact_count(),
      255);

  const auto one = names({"qty"});
  // One past the highest of the ids 0 to 2 that the other tests use.
  const char bad[] = {3};
  try {
    Dataset ds(kSales, one.data(), bad, nullptr);
    ADD_FAILURE() << "id 3 taken";
  } catch (const olap_error<std::invalid_argument>& e) {
    EXPECT_EQ(e.code(), 0x10003);
    EXPECT_STREQ(e.what(), "Invalid dataset aggregator ID");
  }
}

TEST(Dataset, GroupsEqualDimensionValuesByEachRule) {
  const SType source = make_type({{id_char, 8, "key"}, {id_double, 0, "v"}});
  // Key A holds 1 and 3, which gives the sum 4, the minimum 1 or the maximum 3. Key B has a single
  // record and stays 2 under each rule.
  for (const auto& [id, expected_a] : {std::pair{0, 4.0}, {1, 1.0}, {2, 3.0}}) {
    const auto facts = names({"v"});
    const char ids[] = {static_cast<char>(id)};
    PTDirectSmartPtr<Dataset> ds(new Dataset(source, facts.data(), ids, nullptr));
    MemoryDataSet src(source);
    src.add({"A", "1"});
    src.add({"B", "2"});
    src.add({"A", "3"});
    load_records(*ds, src, -1);
    EXPECT_EQ(ds->count(), 2);
    EXPECT_EQ(values(*ds, 1), (std::vector<double>{expected_a, 2.0})) << "rule " << id;
    // The record counts do not depend on the rule: two records for A and one for B.
    EXPECT_EQ(values(*ds, -1), (std::vector<double>{2, 1}));
  }
}

TEST(Dataset, CombinesNaNsAsTheRulesSay) {
  const SType source =
      make_type({{id_int32, 0, "key"}, {id_double, 0, "lo"}, {id_double, 0, "hi"}});
  const auto facts = names({"lo", "hi"});
  const char ids[] = {1, 2};  // lo: minimum, hi: maximum
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, facts.data(), ids, nullptr));
  MemoryDataSet src(source);
  src.add({"1", "5", "5"});
  // The copy has the same key, so the two records fold. The NaNs are then written into its bytes
  // at the field offsets and do not depend on how a text would be converted.
  src.records.push_back(src.records[0]);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int lo = src.current().type().field(1).offset, hi = src.current().type().field(2).offset;
  std::memcpy(src.records[1].data() + lo, &nan, 8);
  std::memcpy(src.records[1].data() + hi, &nan, 8);
  load_records(*ds, src, -1);
  // Facts are sorted by name: field 1 is hi, field 2 lo.
  EXPECT_TRUE(std::isnan(values(*ds, 1)[0])) << "the maximum takes the new one";
  EXPECT_EQ(values(*ds, 2)[0], 5.0) << "the minimum keeps the stored value";
}

TEST(Dataset, KeepsEveryRecordWithoutIdsAndCountsThemOnce) {
  const auto facts = names({"amount"});
  // No ids are passed, so the three equal records stay apart and each counts as 1. The source
  // field qty is not in the field list and is left out, which makes amount field 1.
  PTDirectSmartPtr<Dataset> ds(
      new Dataset(kSales, facts.data(), nullptr, names({"region", "amount"}).data()));
  MemoryDataSet src(kSales);
  for (int i = 0; i < 3; ++i) src.add({"East", "7", "1.5"});
  load_records(*ds, src, -1);
  EXPECT_EQ(ds->count(), 3);
  EXPECT_EQ(values(*ds, -1), (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(values(*ds, 1), (std::vector<double>{1.5, 1.5, 1.5}));
}

TEST(Dataset, InsertsOnlyStructurallyEqualRecordsAndOnlyWhileCollecting) {
  PTDirectSmartPtr<Dataset> ds(new Dataset(kSales, nullptr, nullptr, nullptr));
  // Only the names differ from kSales, and such a record is taken. The next type has a text one
  // character longer and is refused.
  const SType renamed = make_type({{id_char, 8, "r"}, {id_int32, 0, "q"}, {id_double, 0, "a"}});
  const SType other =
      make_type({{id_char, 9, "region"}, {id_int32, 0, "qty"}, {id_double, 0, "amount"}});
  // One zeroed buffer serves all the types; it has the size of the one with the longest text.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(other->size()));
  EXPECT_EQ(ds->insert(CStructPtr(renamed, bytes.data())), 0);
  try {
    ds->insert(CStructPtr(other, bytes.data()));
    ADD_FAILURE() << "another structure taken";
  } catch (const olap_exception& e) {
    EXPECT_EQ(e.code(), 0x20004);
  }
  // The refused record has left no trace: only the first one counts.
  EXPECT_EQ(ds->count(), 1);

  values(*ds, 1);  // the first read ends the collecting phase
  try {
    ds->insert(CStructPtr(kSales, bytes.data()));
    ADD_FAILURE() << "inserted after a read";
  } catch (const QXVXError& e) {
    EXPECT_EQ(e.code, -1000);
  }
  // With this option set, safe_insert returns the code that insert throws.
  ds->set_options(QXVDataSet::return_error_codes);
  EXPECT_EQ(ds->safe_insert(CStructPtr(kSales, bytes.data())), -1000);
  // Clearing drops the records and opens the collecting phase again, so the next insert succeeds.
  ds->clear();
  EXPECT_EQ(ds->count(), 0);
  EXPECT_EQ(ds->insert(CStructPtr(kSales, bytes.data())), 0);
  EXPECT_EQ(ds->count(), 1);
}

TEST(Dataset, CannotBeNavigated) {
  PTDirectSmartPtr<Dataset> ds(new Dataset(kSales, nullptr, nullptr, nullptr));
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"navigate", [&] { ds->navigate(1); }},
      {"bound", [&] { ds->bound(0); }},
      {"record", [&] { ds->record(); }},
      {"remove", [&] { ds->remove(); }}};
  // The first item of each pair is also the operation name expected between the angle brackets of
  // the message.
  for (const auto& [name, call] : calls) {
    try {
      call();
      ADD_FAILURE() << name;
    } catch (const QXVXError& e) {
      EXPECT_EQ(e.code, -1000);
      EXPECT_EQ(std::string(e.what()), std::string("Error -1000 in the dataset <") + name + ">.");
    }
  }
}

TEST(Dataset, LoadRecordsRewindsAndStopsAtTheMaximum) {
  MemoryDataSet src(kSales);
  for (const char* region : {"N", "S", "E", "W"}) src.add({region, "1", "1"});
  PTDirectSmartPtr<Dataset> ds(new Dataset(kSales, nullptr, nullptr, nullptr));
  EXPECT_EQ(load_records(*ds, src, 0), 0);
  EXPECT_EQ(src.bounds, 1) << "positioned even when nothing is read";
  EXPECT_EQ(ds->count(), 0);
  load_records(*ds, src, 3);
  EXPECT_EQ(ds->count(), 3);
  // A maximum of -1 means no limit. All four records are read again, so the count becomes 3 + 4 =
  // 7; continuing after the third would have added only one.
  load_records(*ds, src, -1);
  EXPECT_EQ(ds->count(), 7) << "the first record is read again after the rewind";
}

TEST(DatasetImpl, KeepsOneSpareSlotAndReusesItForFoldedRecords) {
  const SType source = make_type({{id_int32, 0, "key"}, {id_double, 0, "v"}});
  const auto facts = names({"v"});
  // The implementation is driven directly so that its slots can be inspected. The owner gets no
  // records itself.
  Dataset owner(source, facts.data(), nullptr, nullptr);
  const char ids[] = {0};
  DatasetImpl impl(owner, ids);
  EXPECT_EQ(impl.column(0)->pages.count(), 0u) << "no slot before the first record";
  MemoryDataSet src(source);
  src.add({"1", "1"});
  src.add({"1", "2"});
  src.add({"2", "3"});
  impl.insert(src.records[0].data());
  // One slot holds the stored record, and the other is the spare for the next one.
  EXPECT_EQ(impl.column(0)->pages.count(), 2u);
  EXPECT_EQ(impl.stored_count(), 1);
  // The place the next fact value is written to. If the record folds, the address must not move;
  // otherwise folded records would use up slots.
  void* spare = impl.column(1)->current;
  impl.insert(src.records[1].data());
  EXPECT_EQ(impl.column(1)->current, spare) << "record 1 folded: its slot stays the spare";
  EXPECT_EQ(impl.stored_count(), 1);
  impl.insert(src.records[2].data());
  EXPECT_EQ(impl.stored_count(), 2);
  EXPECT_EQ(impl.inserted_count(), 3);
  // Two stored records and the spare, although three were inserted.
  EXPECT_EQ(impl.column(0)->pages.count(), 3u);

  std::vector<double> counts(2), sums(2);
  // Passing true releases the column once it has been copied out, so a later read no longer finds
  // the real numbers.
  impl.record_counts({counts.data(), 2}, true);
  impl.fact_values(1, {sums.data(), 2}, true);
  EXPECT_EQ(counts, (std::vector<double>{2, 1}));
  EXPECT_EQ(sums, (std::vector<double>{3, 3}));
  EXPECT_EQ(impl.column(1), nullptr) << "released";
  impl.record_counts({counts.data(), 2}, false);
  EXPECT_EQ(counts, (std::vector<double>{1, 1})) << "released counts read as ones";
}

// Many records, folding seldom, often, always and never, counted once at the
// end or also part-way, in few groups or in more than the groups looked up
// at once: the groups, their order, their sums (added in record order) and
// maxima equal a plain fold over the records.
TEST(DatasetImpl, PreGroupingEqualsAPlainFoldInRecordOrder) {
  const SType source = make_type(
      {{id_int32, 0, "key"}, {id_char, 12, "tag"}, {id_double, 0, "a"}, {id_double, 0, "b"}});
  struct Case {
    int records;
    unsigned keys;  // 0: every record its own key
    unsigned tags;
    int count_at;  // counted after this many records too; -1: only at the end
  };
  // Past some 49K groups the records are kept and folded when counted.
  for (const Case& c :
       {Case{5000, 7, 3, -1}, Case{5000, 400, 3, -1}, Case{5000, 100000, 3, -1}, Case{0, 1, 1, -1},
        Case{3000, 1, 1, -1}, Case{20000, 400, 3, 7000}, Case{120000, 0, 1, 60000},
        Case{150000, 40000, 2, -1}, Case{150000, 90000, 1, 70000}}) {
    // More keys than groups are possible, and fewer too: 40000 keys with 2 tags allow up to 80000
    // groups, which is past the 49K although the keys alone are not.
    const auto facts = names({"a", "b"});
    const char ids[] = {0, 2};  // a summed, b maximised
    PTDirectSmartPtr<Dataset> ds(new Dataset(source, facts.data(), ids, nullptr));
    MemoryDataSet first(source), second(source);
    // Maps key and tag to a position in the three vectors below. Positions are given out at first
    // appearance, which is the order the Dataset must store its groups in.
    std::map<std::pair<int, std::string>, std::size_t> groups;
    std::vector<double> counts, sums, maxima;
    std::uint32_t x = 12345;
    // Unsigned overflow wraps by definition, so the sequence is the same on all platforms. The
    // lambda returns the part after the comma, the new state without its low eight bits. Each case
    // starts again from the same state.
    auto next = [&x] { return x = x * 1664525u + 1013904223u, x >> 8; };
    for (int r = 0; r < c.records; ++r) {
      // With keys at 0 the record number is the key, which makes each record its own group and
      // avoids a division by zero.
      const int key = c.keys ? static_cast<int>(next() % c.keys) : r;
      const std::string tag = "t" + std::to_string(next() % c.tags);
      const double a = static_cast<double>(next() % 100000) / 7.0;
      const double b = static_cast<double>(next() % 1000) / 3.0;
      // Records from number count_at on go to the second set, which is loaded after the part-way
      // count. With -1 they all go to the first.
      MemoryDataSet& src = c.count_at >= 0 && r >= c.count_at ? second : first;
      src.add({std::to_string(key).c_str(), tag.c_str(), std::to_string(a).c_str(),
               std::to_string(b).c_str()});
      // The value as the record holds it.
      double stored_a = 0, stored_b = 0;
      const STypeRep& type = src.current().type();
      // std::to_string keeps six decimals, so the record holds a rounded value. The reference has
      // to add that value and not a, or the exact comparison of the sums would fail.
      std::memcpy(&stored_a, src.records.back().data() + type.field(2).offset, 8);
      std::memcpy(&stored_b, src.records.back().data() + type.field(3).offset, 8);
      // counts.size() is the next free position. It is used only if the group is new; otherwise
      // the iterator points to the position given out earlier.
      const auto [it, added] = groups.try_emplace({key, tag}, counts.size());
      if (added) {
        counts.push_back(1);
        sums.push_back(stored_a);
        maxima.push_back(stored_b);
      } else {
        counts[it->second] += 1;
        sums[it->second] += stored_a;
        maxima[it->second] = std::max(maxima[it->second], stored_b);
      }
    }
    SCOPED_TRACE(testing::Message() << c.records << " records, " << c.keys << " keys, " << c.tags
                                    << " tags, counted after " << c.count_at);
    load_records(*ds, first, -1);
    if (c.count_at >= 0) {
      // Counting here folds the first part before more is loaded. There can be no more groups than
      // records so far.
      EXPECT_LE(ds->count(), c.count_at);
      load_records(*ds, second, -1);
    }
    ASSERT_EQ(ds->count(), static_cast<int>(counts.size()));
    EXPECT_EQ(values(*ds, -1), counts);
    // Compared exactly, which works only if the values are added in the same order: a
    // floating-point sum can change with the order of its terms.
    EXPECT_EQ(values(*ds, 2), sums);
    EXPECT_EQ(values(*ds, 3), maxima);
  }
}

// Counting folds the records kept so far; a last record that folds gives its
// slot back, and inserting goes on from there, folding into those groups.
TEST(DatasetImpl, CountingBetweenInsertsKeepsTheGroups) {
  const SType source = make_type({{id_int32, 0, "key"}, {id_double, 0, "v"}});
  const auto facts = names({"v"});
  const char ids[] = {0};
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, facts.data(), ids, nullptr));
  MemoryDataSet src(source);
  // The third record has the key of the first, so it is the last one that folds when count() is
  // called.
  src.add({"1", "1"});
  src.add({"2", "2"});
  src.add({"1", "3"});
  EXPECT_EQ(load_records(*ds, src, -1), 0);
  EXPECT_EQ(ds->count(), 2) << "the folded last record is not counted";
  MemoryDataSet more(source);
  // Key 3 opens a new group, while key 2 must find the group formed before the count.
  more.add({"3", "4"});
  more.add({"2", "5"});
  load_records(*ds, more, -1);
  EXPECT_EQ(ds->count(), 3);
  std::vector<double> counts(3), sums(3);
  ds->fact_values(-1, {counts.data(), 3}, false);
  ds->fact_values(1, {sums.data(), 3}, false);
  // Key 1 has 1 + 3 = 4 from two records, key 2 has 2 + 5 = 7 with one record from each load, and
  // key 3 has its single 4.
  EXPECT_EQ(counts, (std::vector<double>{2, 2, 1}));
  EXPECT_EQ(sums, (std::vector<double>{4, 7, 4}));
}

}  // namespace
