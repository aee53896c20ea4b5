/*
 * Builds a cube's code and fact columns, grows it with further dimensions and facts, and turns
 * record codes back into values. Each dimension has a column of codes, a cardinality, a field in
 * record_type and a cached value table, and these are kept in step by dimension number. A value is
 * read by taking the record's code and looking it up in the table that dim_data() creates on first
 * use. A virtual dimension is filled at once from its source's table and codes, so the source must
 * be ready before it is added.
 */
#include "engine/grouping/hyper_cube.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/data/data_array.h"
#include "engine/grouping/dim_data.h"
#include "engine/data/work_memory.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {
namespace {

// The constructor tests the final count with >, while add_dimension tests with >= because it is
// about to add one: 126 dimensions can still grow to 127, and 127 cannot grow.
constexpr unsigned kMaxDims = 127;
constexpr unsigned kMaxFacts = 255;

// A layout item repeating a field's type, count, flags and name.
ovt::SLayout::Item item_of(const ovt::SValueType& type, unsigned flags, const char* name) {
  ovt::SLayout::Item item;
  // Assigning through the base reference sets just the type and count; flags and name follow
  // separately.
  static_cast<ovt::SValueType&>(item) = type;
  item.flags = flags;
  item.name = name;
  return item;
}

}  // namespace

void throw_out_of_range(int code, const char* format, int value) {
  throw olap_error<std::out_of_range>(code, pvarn::strprintf(format, value));
}

void throw_bad_fact_number(int n) {
  throw_out_of_range(0x40004, "The number of fact '%d' is out of range for the cube", n);
}

void throw_bad_dim_number(int n) {
  throw_out_of_range(0x40005, "The number of dimension '%d' is out of range for the cube", n);
}

void fill_sequence(simple_slice<int> range, int start) {
  for (int& v : range) v = start++;
}

HyperCube::HyperCube(unsigned records, unsigned dims, unsigned facts)
    : dim_codes(records, dims),
      fact_values(records, facts),
      cardinalities(dims, -1),
      real_dim_count(dims) {
  fact_names.reserve(facts);
  // The number is in hexadecimal, so fact 10 is named Fact_0A; with at most 255 facts two digits
  // suffice.
  for (unsigned f = 0; f < facts; ++f) fact_names.push_back(pvarn::strprintf("Fact_%02X", f));
  if (dims == 0 || dims > kMaxDims)
    throw_out_of_range(0x40001, "The number of cube dimensions is out of range",
                       static_cast<int>(dims));
  if (facts > kMaxFacts)
    throw_out_of_range(0x40002, "The number of cube facts is out of range",
                       static_cast<int>(facts));
  check_not_empty();
  ovt::SLayout layout;
  for (unsigned d = 0; d < dims; ++d)
    layout.items.emplace_back(ovt::id_int32, 0, 0u, std::string());
  record_type = ovt::SType(std::string(), layout);
}

HyperCube::HyperCube(unsigned records) : dim_codes(records, 0), fact_values(records, 0) {
  check_not_empty();
}

HyperCube::~HyperCube() {
  // A cube of large columns gives the idle cache back once they are freed; a
  // small cube (the one-record shape a storage reader builds) leaves the
  // cache to the work that follows it.
  const bool large = std::size_t{rows()} * sizeof(int) >= kWorkArenaMin;
  // Cleared here because members are otherwise destroyed after this body has run, too late for
  // their memory to be part of what the call below gives back.
  dim_codes.data.clear();
  dim_codes.columns.clear();
  fact_values.data.clear();
  fact_values.columns.clear();
  if (large) return_cached_work_memory();
}

void HyperCube::check_not_empty() const {
  if (rows() == 0)
    throw olap_error<std::domain_error>(0x20001, "Attempt to create an empty hypercube");
}

HyperCube::DimData* HyperCube::make_dim_data(unsigned dim) {
  return new PseudoDimData(this, dim);
}

int HyperCube::find_fact(const char* name) const {
  for (std::size_t f = 0; f < fact_names.size(); ++f)
    if (fact_names[f] == name) return static_cast<int>(f);
  return -1;
}

// The cache owns the table; the caller gets a borrowed pointer.
HyperCube::DimData* HyperCube::dim_data(unsigned dim) {
  if (dim >= dim_count()) throw_bad_dim_number(static_cast<int>(dim));
  if (dim_data_cache.size() < dim + 1) dim_data_cache.resize(dim + 1);
  // The reference is taken after the resize and held across make_dim_data(), which therefore must
  // not resize the cache.
  PTDirectSmartPtr<DimData>& slot = dim_data_cache[dim];
  if (!slot) slot = make_dim_data(dim);
  return slot.get();
}

const void* HyperCube::value_address(unsigned d, unsigned r) {
  return dim_data(d)->value(static_cast<unsigned>(codes(d)[r]));
}

// Field i of the record receives the value of dimension dims[i] for record r, converted to the
// field's own type. The record's type needs at least dims.size() fields.
const ovt::StructRef& HyperCube::fetch_dim_values(const ovt::StructRef& record, unsigned r,
                                                  const std::vector<int>& dims) {
  const ovt::STypeRep& type = record.type();
  const bool nullable = type.nullmap().present();
  record.init(ovt::init_null);
  for (std::size_t i = dims.size(); i-- > 0;) {
    const unsigned d = static_cast<unsigned>(dims[i]);
    const int nfields = record_type->field_count();
    // A dimension number beyond the fields of record_type is converted from the null field instead
    // of reading past the layout.
    const ovt::SFieldRep& source =
        static_cast<int>(d) < nfields ? record_type->field(static_cast<int>(d)) : ovt::null_field();
    const ovt::SFieldRep& dest = type.field(static_cast<int>(i));
    char* address = static_cast<char*>(record.data()) + dest.offset;
    // init() marked the fields null, so the mark has to be removed from each field that gets a
    // value.
    if (nullable) type.nullmap().set(record.data(), static_cast<int>(i), false);
    dest.desc().convert(source.desc(), address, dest.type.values(), value_address(d, r),
                        source.type.values());
  }
  return record;
}

// Empty for a real dimension, else a slice of one number that points into virtual_dims; adding
// another virtual dimension may move that storage and invalidate the slice.
simple_slice<const int> HyperCube::source_dims(unsigned dim) const {
  if (dim >= dim_count()) throw_bad_dim_number(static_cast<int>(dim));
  if (dim < real_dim_count) return {};
  // Relies on every dimension from real_dim_count on having its entry in virtual_dims, in the same
  // order: with 3 real dimensions, dimension 4 is entry 1.
  const int* source = &virtual_dims[dim - real_dim_count].source;
  return {source, source + 1};
}

void HyperCube::check_permutation(const std::vector<int>& dims) const {
  if (dims.empty()) return;
  if (dims.size() > dim_count())
    throw_out_of_range(0x40003, "The number of dimensions in the permutation is out of range",
                       static_cast<int>(dims.size()));
  // Once sorted, the two ends bound all the numbers and duplicates are neighbours: {2, 0, 2}
  // becomes {0, 2, 2} and is refused.
  std::vector<int> sorted(dims);
  std::sort(sorted.begin(), sorted.end());
  if (sorted.front() < 0 || sorted.back() >= static_cast<int>(dim_count()))
    throw olap_error<std::domain_error>(0x20007, "Invalid dimension number");
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    throw olap_error<std::domain_error>(0x20008, "Duplicate dimension number in the permutation");
}

int HyperCube::add_dimension(const char* name, const ovt::SScalarDesc* type, int count) {
  if (dim_count() >= kMaxDims)
    throw_out_of_range(0x40001, "The number of dimensions in a hypercube is too big",
                       static_cast<int>(dim_count()));
  ovt::SLayout layout;
  const ovt::STypeRep& old = *record_type;
  for (int i = 0; i < old.field_count(); ++i)
    layout.items.push_back(item_of(old.field(i).type, old.field(i).flags, old.field(i).name));
  layout.items.push_back(item_of(ovt::SValueType(type, count), 0, name ? name : ""));
  ovt::SType extended(std::string(), layout);
  // Reserving before the column is appended means a failed allocation here leaves the cube as it
  // was, and the resize and push_back below need no new memory.
  dim_data_cache.reserve(dim_count() + 1);
  cardinalities.reserve(dim_count() + 1);
  dim_codes.append_column();
  record_type = extended;
  dim_data_cache.resize(dim_count());
  cardinalities.push_back(0);
  return static_cast<int>(dim_count()) - 1;
}

simple_slice<double> HyperCube::add_fact(const char* name) {
  const std::string text = name ? name : "";
  // Only non-empty names must be unique; several facts may go unnamed.
  if (!text.empty() && find_fact(text.c_str()) >= 0)
    throw field_error(0x20009, pvarn::strprintf("Duplicate fact name: '%s'", text.c_str()), text);
  if (fact_count() >= kMaxFacts)
    throw_out_of_range(0x40001, "The number of facts in a hypercube is too big",
                       static_cast<int>(fact_count()));
  fact_names.reserve(fact_names.size() + 1);
  simple_slice<double> column = fact_values.append_column();
  fact_names.push_back(text);
  return column;
}

int HyperCube::add_virtual_dim(const char* name, unsigned source, Generator* generator) {
  if (source >= real_dim_count)
    throw olap_error<std::domain_error>(
        0x20002, "Attempt to base a virtual dimension on another virtual dimension");
  const ovt::SFieldRep& field = record_type->field(static_cast<int>(source));
  const ovt::SValueType derived = generator->describe(field.type.desc(), field.type.count());
  if (derived.desc()->scalar_id() == ovt::id_null)
    throw olap_error<std::domain_error>(
        0x20003,
        pvarn::strprintf(
            "Specified generator cannot create a virtual dimension based on the source field '%s'",
            field.name));
  // Room is made before the dimension is added, so that emplace_back need not reallocate once the
  // cube has changed.
  virtual_dims.reserve(virtual_dims.size() + 1);
  const int d = add_dimension(name, derived.desc(), derived.count());
  // Must precede make_virtual_dim_data(), which takes its generator and source from the last
  // entry.
  virtual_dims.emplace_back(generator, static_cast<int>(source));
  DimData* data = make_virtual_dim_data(static_cast<unsigned>(d));
  // Filling the slot now keeps dim_data() from creating a PseudoDimData for this dimension.
  dim_data_cache[d] = data;
  cardinalities[d] = static_cast<int>(data->count());
  return d;
}

// Computes the value table and the record codes of the virtual dimension just added; the caller
// takes over the returned object.
HyperCube::DimData* HyperCube::make_virtual_dim_data(unsigned d) {
  const virtual_dim_t& entry = virtual_dims.back();
  const ovt::SFieldRep& field = record_type->field(static_cast<int>(d));
  const ovt::SScalarDesc& type = field.desc();
  const int values = field.type.values();
  const std::size_t size = static_cast<std::size_t>(type.size()) * static_cast<std::size_t>(values);
  const unsigned source = static_cast<unsigned>(entry.source);
  DimData* source_data = dim_data(source);
  // cardinalities[source] must hold the number of distinct source values by now; the constructor's
  // initial -1 would become a huge unsigned count.
  const unsigned n = static_cast<unsigned>(cardinalities[source]);

  // Derived values are computed once per distinct source value.
  std::unique_ptr<unsigned char[]> derived(new unsigned char[n * size]());
  // The buffer starts zeroed, so bytes that compute() leaves unwritten have a fixed value when
  // copied below.
  for (unsigned t = 0; t < n; ++t)
    entry.generator->compute(&derived[t * size], source_data->value(t));

  std::vector<int> order(n);
  fill_sequence({order.data(), order.size()}, 0);
  auto at = [&](int t) { return &derived[static_cast<std::size_t>(t) * size]; };
  // A merge sort stays within the array even if a type's comparison is not a
  // strict order (NaNs); the order of equal values does not matter.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return type.compare(type, at(a), values, at(b), values, 0) < 0;
  });
  std::vector<int> map(n);
  // The code rises only where a value is greater than its predecessor, so equal derived values
  // share one. Derived values 2021, 2020, 2021 give order {1, 0, 2}, map {1, 0, 1} and two
  // distinct values.
  int code = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (i > 0 && type.compare(type, at(order[i - 1]), values, at(order[i]), values, 0) < 0) ++code;
    map[order[i]] = code;
  }
  // Without source values code is still 0, which must not count as one value.
  const unsigned distinct = n ? static_cast<unsigned>(code) + 1 : 0;

  const int* source_codes = codes(source);
  int* target = codes(d);
  // Records go from source code to derived code without touching values: with the map above,
  // source codes 2, 1, 0 become 1, 0, 1.
  for (unsigned r = 0; r < rows(); ++r) target[r] = map[source_codes[r]];

  DataArray array;
  array.element_size = static_cast<std::uint32_t>(size);
  array.element_count = distinct;
  array.area_size = static_cast<std::uint32_t>(distinct * size);
  array.allocate(distinct * size);
  // Source values sharing a code write the same element and the last one stays, which is enough
  // because they compare equal.
  for (unsigned t = 0; t < n; ++t)
    std::memcpy(array.data() + map[t] * size, at(static_cast<int>(t)), size);
  return new ArrayDimData(this, d, std::move(array));
}

// The new type's fields follow the order of `fields`, and a number listed twice yields two fields.
// `flags` applies to the layout as a whole, while each field keeps its own.
ovt::SType make_projection_type(const ovt::STypeRep& type, const std::vector<int>& fields,
                                unsigned flags) {
  ovt::SLayout layout;
  layout.flags = flags;
  for (int f : fields) {
    const ovt::SFieldRep& field = type.field(f);
    layout.items.push_back(item_of(field.type, field.flags, field.name));
  }
  return ovt::SType(std::string(), layout);
}

}  // namespace KVOLAP
