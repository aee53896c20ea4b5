/*
 * Checks the cube that holds integer codes for each dimension and doubles for each fact. It starts
 * from plain counts and grows through add_fact, add_dimension and add_virtual_dim, within fixed
 * limits and with an error code for each refusal. Its dim_data turns codes into values: the codes
 * themselves, a shared block of values, or values derived from another dimension by a generator.
 * Column sharing between projections and the record type that describes a single dimension value
 * are covered too.
 */
#include "engine/grouping/hyper_cube.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/grouping/data_cube.h"
#include "engine/grouping/dim_data.h"
#include "engine/grouping/dimension_values.h"
#include "../engine_test_util.h"
#include "support/olap_exception.h"
#include "support/ovt/field.h"

namespace {

using namespace KVOLAP;
using namespace ovt;
using engine_test::make_type;
using engine_test::MemoryDataSet;

using engine_test::code_of;

TEST(HyperCube, GeneralConstructorChecksItsCounts) {
  struct Case {
    unsigned records, dims, facts;
    // Zero means that the construction must succeed.
    int code;
  };
  // A cube needs at least one record, 1 to 127 dimensions and at most 255 facts; 127 and 255
  // together are still accepted.
  for (const Case& c : {Case{1, 0, 0, 0x40001}, Case{1, 128, 0, 0x40001}, Case{1, 127, 255, 0},
                        Case{1, 1, 256, 0x40002}, Case{0, 1, 1, 0x20001}}) {
    EXPECT_EQ(code_of([&] {
                PTDirectSmartPtr<HyperCube> cube(new HyperCube(c.records, c.dims, c.facts));
              }),
              c.code)
        << c.records << " " << c.dims << " " << c.facts;
  }
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(4, 2, 11));
  // Default names carry the index as two upper-case hexadecimal digits, so fact 10 is 0A.
  EXPECT_EQ(cube->fact_names[0], "Fact_00");
  EXPECT_EQ(cube->fact_names[10], "Fact_0A");
  EXPECT_EQ(cube->record_type->field_count(), 2);
  EXPECT_EQ(cube->record_type->field(1).type.desc()->scalar_id(), id_int32)
      << "values are the codes";
  // Here -1 marks a cardinality that is not set yet.
  EXPECT_EQ(cube->cardinalities, (std::vector<int>{-1, -1}));
}

TEST(HyperCube, AppendsFactsAndDimensionsUpToTheLimits) {
  // The cube starts with no room for another dimension and room for exactly one more fact.
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(3, 127, 254));
  EXPECT_EQ(code_of([&] { cube->add_dimension("x", scalar_desc(id_int32), 0); }), 0x40001);
  EXPECT_EQ(cube->dim_count(), 127u);

  const simple_slice<double> sales = cube->add_fact("Sales");
  EXPECT_EQ(sales.size(), 3u);
  // The returned slice is the column itself, so writing through it fills the cube.
  EXPECT_EQ(cube->facts(254), sales.begin());
  try {
    // The cube is full by now, yet the duplicate is what gets reported: the name is checked before
    // the number of facts.
    cube->add_fact("Sales");
    ADD_FAILURE();
  } catch (const field_error& e) {
    EXPECT_EQ(e.code(), 0x20009);
    EXPECT_STREQ(e.what(), "Duplicate fact name: 'Sales'");
    EXPECT_EQ(e.field(), "Sales");
  }
  try {
    cube->add_fact("More");
    ADD_FAILURE();
  } catch (const olap_error<std::out_of_range>& e) {
    EXPECT_EQ(e.code(), 0x40001);
    EXPECT_STREQ(e.what(), "The number of facts in a hypercube is too big");
  }
  EXPECT_EQ(cube->find_fact("Sales"), 254);
  // Fact names are case sensitive.
  EXPECT_EQ(cube->find_fact("sales"), -1);

  PTDirectSmartPtr<HyperCube> unnamed(new HyperCube(1, 1, 0));
  unnamed->add_fact(nullptr);
  unnamed->add_fact("");
  // A null name is stored like an empty one. Unnamed facts may repeat, and the search returns the
  // first.
  EXPECT_EQ(unnamed->find_fact(""), 0);
  const int d = unnamed->add_dimension("City", scalar_desc(id_char), 20);
  // Dimension 0 came from the constructor, so the new one is number 1.
  EXPECT_EQ(d, 1);
  EXPECT_STREQ(unnamed->record_type->field(1).name, "City");
  EXPECT_EQ(unnamed->cardinalities.back(), 0);
}

TEST(HyperCube, ChecksPermutations) {
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(2, 3, 0));
  struct Case {
    std::vector<int> dims;
    int code;
  };
  // Any subset in any order is valid, even an empty one. The list {0, 1, 2, 0} also repeats a
  // dimension but gets the code for too many entries, so the length is checked first.
  for (const Case& c : {Case{{}, 0}, Case{{2, 0, 1}, 0}, Case{{0, 0}, 0x20008}, Case{{-1}, 0x20007},
                        Case{{3}, 0x20007}, Case{{0, 1, 2, 0}, 0x40003}}) {
    EXPECT_EQ(code_of([&] { cube->check_permutation(c.dims); }), c.code) << c.dims.size();
  }
}

TEST(HyperCube, PseudoDimDataAnswersCodes) {
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(2, 2, 0));
  cube->cardinalities[1] = 10;
  HyperCube::DimData* data = cube->dim_data(1);
  EXPECT_EQ(data->count(), 10u);
  EXPECT_EQ(*static_cast<const int*>(data->value(5)), 5);
  // The object is kept by the cube and handed out again on later calls.
  EXPECT_EQ(cube->dim_data(1), data);
  cube->cardinalities[1] = 12;
  EXPECT_EQ(*static_cast<const int*>(data->value(11)), 11)
      << "refilled after the cardinality changed";
  // The cardinality is still -1 and must not turn into a huge unsigned count.
  EXPECT_EQ(cube->dim_data(0)->count(), 0u) << "an unset cardinality has no values";
  EXPECT_EQ(code_of([&] { cube->dim_data(2); }), 0x40005);
  EXPECT_EQ(code_of([&] { cube->source_dims(2); }), 0x40005);
  EXPECT_TRUE(cube->source_dims(0).empty());
}

TEST(HyperCube, FetchesDimensionValuesIntoARecord) {
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(3, 2, 0));
  cube->cardinalities = {3, 3};
  // Codes 0, 1, 2 equal the row number, so the value read for row 2 must be 2.
  fill_sequence({cube->codes(0), 3}, 0);
  fill_sequence({cube->codes(1), 3}, 0);
  const SType type = make_type({{id_double, 0, "a"}, {id_int16, 0, "b"}}, nullmap_present);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(type->size()));
  const StructPtr record(type, buffer.data());
  // The list assigns dimensions to fields by position: field 0 takes dimension 1, and field 1 has
  // no entry.
  cube->fetch_dim_values(record, 2, {1});
  EXPECT_FALSE(SField(record, 0).is_null());
  EXPECT_TRUE(SField(record, 1).is_null()) << "a field without a listed dimension stays null";
  double a;
  // The offset comes from the type because the buffer also holds the null map.
  std::memcpy(&a, buffer.data() + type->field(0).offset, sizeof a);
  EXPECT_EQ(a, 2.0) << "the int code converted to the field's type";
}

// Derives the year of a timestamp, as the component layer's splitters do.
class YearGenerator : public Generator {
 public:
  void compute(void* dst, const void* src) const override {
    const std::string text = scalar_desc(id_timestamp)->to_string(src, 1);
    // The text begins with the year, so "2001-07-01" gives 2001.
    const std::int32_t year = std::atoi(text.substr(0, 4).c_str());
    std::memcpy(dst, &year, sizeof year);
  }
  SValueType describe(const SScalarDesc* type, int) const override {
    // The id_null type tells the cube that this source type cannot be handled.
    return SValueType(type->scalar_id() == id_timestamp ? id_int32 : id_null, 0);
  }
  Generator* clone() const override { return new YearGenerator; }
};

TEST(HyperCube, VirtualDimensionsDeriveSortedValuesFromTheirSource) {
  const SType source = make_type({{id_timestamp, 0, "Day"}, {id_char, 8, "Shop"}});
  MemoryDataSet src(source);
  // Four days fall into two years, with 2002 loaded first so that load order and sort order
  // differ.
  for (const char* day : {"2002-01-01", "2001-07-01", "2001-03-05", "2001-07-01"})
    src.add({day, "x"});
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, nullptr, nullptr, nullptr));
  load_records(*ds, src, -1);
  PTDirectSmartPtr<DataCube> cube(new DataCube(*ds, nullptr, nullptr, true));

  auto* wrong = new YearGenerator;
  // Dimension 1 is the text field Shop, for which the generator describes id_null.
  EXPECT_EQ(code_of([&] { cube->add_virtual_dim("Year", 1, wrong); }), 0x20003);
  // On success the cube takes over the generator, so this pointer is not deleted here.
  const int year = cube->add_virtual_dim("Year", 0, new YearGenerator);
  EXPECT_EQ(year, 2);
  EXPECT_EQ(cube->cardinalities[2], 2);
  // The derived values are sorted: 2001 gets code 0 and 2002 code 1, and the three days in 2001
  // share a code.
  EXPECT_EQ(std::vector<int>(cube->codes(2), cube->codes(2) + 4), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(engine_test::value_text(*cube, 2, 0), "2002");
  EXPECT_EQ(engine_test::value_text(*cube, 2, 2), "2001");
  EXPECT_EQ(cube->source_dims(2).size(), 1u);
  EXPECT_EQ(cube->source_dims(2)[0], 0);
  // Dimension 2 is virtual itself and cannot serve as the source of another virtual one.
  EXPECT_EQ(code_of([&] { cube->add_virtual_dim("Again", 2, wrong); }), 0x20002);
  delete wrong;  // refused generators stay with the caller

  const HyperCube::virtual_dim_t copy(cube->virtual_dims[0]);
  EXPECT_NE(copy.generator.get(), cube->virtual_dims[0].generator.get()) << "a copy owns a clone";
}

TEST(HyperCube, ProjectionsShareColumns) {
  flex_matrix<int> m(4, 3);
  m.data[2][0] = 42;
  // The vector picks columns by number, so column 0 of the projection is column 2 of the matrix,
  // and both hold a reference to it.
  const flex_matrix<int> p(m, simple_vector<int>{2, 0});
  EXPECT_EQ(p.rows, 4u);
  EXPECT_EQ(p.data[0], m.data[2]);
  EXPECT_EQ(p.columns[0].instances(), 2);
  EXPECT_EQ(p.data[0][0], 42);
}

TEST(DimensionValues, DescribeOneValue) {
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(1, 1, 0));
  cube->add_dimension("City", scalar_desc(id_char), 20);
  cube->cardinalities[1] = 1;
  // The described type has one field with the dimension's name, type and length, and no null map.
  const DimensionValues city(cube->dim_data(1));
  ASSERT_EQ(city.type->field_count(), 1);
  EXPECT_STREQ(city.type->field(0).name, "City");
  EXPECT_EQ(city.type->field(0).type.count(), 20);
  EXPECT_EQ(city.type->nullmap().present(), false);

  cube->cardinalities[0] = 1;
  const DimensionValues codes(cube->dim_data(0));
  EXPECT_EQ(codes.type->field_count(), 1);
  EXPECT_EQ(codes.type->field(0).type.desc()->scalar_id(), id_int32);

  // Two elements of 4 bytes fill the block; the test compares only addresses and never reads the
  // content.
  DataArray values;
  values.element_size = 4;
  values.element_count = 2;
  values.allocate(8);
  PTDirectSmartPtr<HyperCube::DimData> array(new ArrayDimData(cube.get(), 0, values));
  PTDirectSmartPtr<HyperCube> other(new HyperCube(1, 1, 0));
  // The clone belongs to the other cube while its values stay in the same block.
  PTDirectSmartPtr<HyperCube::DimData> clone(array->clone(other.get()));
  EXPECT_EQ(clone->count(), 2u);
  EXPECT_EQ(clone->value(1), array->value(1)) << "the block is shared";
  EXPECT_EQ(clone->cube, other.get());
}

}  // namespace
