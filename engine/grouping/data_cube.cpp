/*
 * Builds a cube from a data set in one constructor. Names are resolved to field numbers and
 * checked first, then the fact columns are filled, and then each dimension gets its codes and its
 * table of distinct values. Field number -1 stands for "$reccount" throughout.
 */
#include "engine/grouping/data_cube.h"

#include <algorithm>
#include <vector>

#include "engine/grouping/dim_data.h"
#include "engine/data/field_names.h"
#include "support/olap_exception.h"

namespace KVOLAP {

DataCube::DataCube(Dataset& source, const std::string* fact_names, const std::string* dim_names,
                   bool release)
    : HyperCube(static_cast<unsigned>(source.count())) {
  const ovt::STypeRep& type = source.record_type();
  const int nf = count_names(fact_names, 256);
  const std::vector<int> facts = resolve_field_names(fact_names, nf, type);
  check_duplicate_fields(type, facts);

  std::vector<int> dims;
  if (dim_names) {
    const int nd = count_names(dim_names, 128);
    dims = resolve_field_names(dim_names, nd, type);
    // A dimension needs a real field.
    auto reccount = std::find(dims.begin(), dims.end(), -1);
    if (reccount != dims.end())
      throw olap_error<std::domain_error>(
          0x20005, "Invalid field name: " + dim_names[reccount - dims.begin()]);
    check_duplicate_fields(type, dims);
  } else {
    // "$reccount" takes up no field, so it is added back: 5 fields with 2 facts, one of them
    // "$reccount", leave 1 + 5 - 2 = 4 dimensions.
    const int nd =
        static_cast<int>(std::count(facts.begin(), facts.end(), -1)) + type.field_count() - nf;
    dims.resize(static_cast<std::size_t>(std::max(nd, 0)));
    // Takes the leading fields 0 .. nd-1, so this default suits record types whose fact fields
    // come last.
    fill_sequence({dims.data(), dims.size()}, 0);
  }
  check_fact_dimension_overlap(type, facts, dims);

  real_dim_count = static_cast<unsigned>(dims.size());
  dim_data_cache.reserve(dims.size());
  cardinalities.reserve(dims.size());

  build_timer_.reset();
  build_timer_.start();
  // With release, reading consumes the source, so the name checks above must stay ahead of this
  // loop; a bad name then leaves the source whole.
  for (int f : facts) {
    simple_slice<double> column = add_fact(f < 0 ? "$reccount" : type.field(f).name);
    source.fact_values(f, column, release);
  }
  for (int f : dims) {
    const ovt::SFieldRep& field = type.field(f);
    const int d = add_dimension(field.name, field.type.desc(), field.type.count());
    DataArray values =
        source.generate_dimension(f, {codes(static_cast<unsigned>(d)), rows()}, release);
    // Replaces the count taken from the field type by the number of values found.
    cardinalities[static_cast<std::size_t>(d)] = static_cast<int>(values.element_count);
    dim_data_cache[static_cast<std::size_t>(d)] =
        new ArrayDimData(this, static_cast<unsigned>(d), std::move(values));
  }
  if (release) source.clear();
  build_timer_.stop();
  build_seconds = build_timer_.seconds();
}

DataCube::~DataCube() = default;

}  // namespace KVOLAP
