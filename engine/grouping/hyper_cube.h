// The hypercube: a cube's records stored column by column.
//
// Every dimension is a column of integer codes (one per record) plus a table
// of the dimension's distinct values that the codes index (a DimData); every
// fact is a column of doubles. record_type describes one value of each
// dimension, in dimension order. Dimensions from real_dim_count on are
// virtual: derived from a real dimension by a Generator that the cube owns.
// A cube is built once (dimensions and facts are only appended) and then only
// read; it is shared through PTDirectSmartPtr<HyperCube>, and its DimData
// objects point back at it without a reference. Its members are open to the
// cubes that derive from it and to the storage layer that fills them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/flex_matrix.h"
#include "engine/grouping/generator.h"
#include "engine/data/simple_vector.h"
#include "support/ovt/struct_ref.h"
#include "support/ovt/type.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

// Throws olap_error<std::out_of_range> with the code and the format filled
// with the value.
[[noreturn]] void throw_out_of_range(int code, const char* format, int value);
// 0x40004 "The number of fact '%d' is out of range for the cube".
[[noreturn]] void throw_bad_fact_number(int n);
// 0x40005 "The number of dimension '%d' is out of range for the cube".
[[noreturn]] void throw_bad_dim_number(int n);
// Writes start, start + 1, ... into the range.
void fill_sequence(simple_slice<int> range, int start);

class HyperCube : public PTRefCountImp<PInterlockedCounter> {
 public:
  // The table of one dimension's distinct values, indexed by code.
  class DimData : public PTRefCountImp<PInterlockedCounter> {
   public:
    DimData(HyperCube* c, unsigned d) : cube(c), dim(d) {}
    // The address of the value with that code (unchecked).
    virtual const void* value(unsigned code) const = 0;
    virtual unsigned count() const = 0;
    // A new table for the same dimension number in another cube.
    virtual DimData* clone(HyperCube* other) const = 0;

    HyperCube* cube;  // not counted
    std::uint32_t dim;
  };

  // A virtual dimension: its generator (owned) and its real source dimension.
  struct virtual_dim_t {
    virtual_dim_t(Generator* g, int s) : generator(g), source(s) {}
    // The copy owns a clone of the generator.
    virtual_dim_t(const virtual_dim_t& other)
        : generator(other.generator->clone()), source(other.source) {}
    virtual_dim_t(virtual_dim_t&&) noexcept = default;
    virtual_dim_t& operator=(virtual_dim_t&&) noexcept = default;

    PTSafePtr<Generator, pvarn::ScalarPtr> generator;
    int source;
  };

  // A cube of `dims` dimensions whose values are their codes (int32) and
  // `facts` facts named Fact_00, Fact_01, ...; columns uninitialised.
  HyperCube(unsigned records, unsigned dims, unsigned facts);
  HyperCube(const HyperCube&) = delete;
  HyperCube& operator=(const HyperCube&) = delete;
  ~HyperCube() override;

  // A new table for a dimension without stored values (values = codes).
  virtual DimData* make_dim_data(unsigned dim);

  unsigned rows() const { return dim_codes.rows; }
  unsigned dim_count() const { return static_cast<unsigned>(dim_codes.data.size()); }
  unsigned fact_count() const { return static_cast<unsigned>(fact_values.data.size()); }
  int* codes(unsigned dim) const { return dim_codes.data[dim]; }
  double* facts(unsigned fact) const { return fact_values.data[fact]; }

  // The first fact of that exact name, or -1.
  int find_fact(const char* name) const;
  // The dimension's value table, made on first use and kept by the cube.
  DimData* dim_data(unsigned dim);
  // The address of record r's value of dimension d (unchecked).
  const void* value_address(unsigned d, unsigned r);
  // Fills the record (one field per entry of dims) with record r's values.
  const ovt::StructRef& fetch_dim_values(const ovt::StructRef& record, unsigned r,
                                         const std::vector<int>& dims);
  // The real dimension a virtual one derives from; empty for a real one.
  simple_slice<const int> source_dims(unsigned dim) const;
  // Validates the dimension list of a permutation.
  void check_permutation(const std::vector<int>& dims) const;

  // Appends a dimension with an uninitialised code column and cardinality 0.
  int add_dimension(const char* name, const ovt::SScalarDesc* type, int count);
  // Appends a fact with an uninitialised column, which it answers.
  simple_slice<double> add_fact(const char* name);
  // Appends a virtual dimension derived from a real one and fills it. The cube
  // owns the generator once it succeeds; on failure the caller keeps it.
  int add_virtual_dim(const char* name, unsigned source, Generator* generator);

  // Members, destroyed from the last to the first.
  flex_matrix<int> dim_codes;
  flex_matrix<double> fact_values;
  std::vector<int> cardinalities;  // -1: unset
  std::vector<std::string> fact_names;
  unsigned real_dim_count = 0;
  ovt::SType record_type;
  std::vector<PTDirectSmartPtr<DimData>> dim_data_cache;
  std::vector<virtual_dim_t> virtual_dims;
  double load_seconds = 0;
  double build_seconds = 0;

 protected:
  // Records only: no columns, no names, the void record type.
  explicit HyperCube(unsigned records);
  // Throws 0x20001 for a cube without records.
  void check_not_empty() const;

 private:
  DimData* make_virtual_dim_data(unsigned d);
};

// A new anonymous struct type whose field i repeats field fields[i] of `type`.
ovt::SType make_projection_type(const ovt::STypeRep& type, const std::vector<int>& fields,
                                unsigned flags);

}  // namespace KVOLAP
