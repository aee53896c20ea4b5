/*
 * Derives a data set's record type from the source type and the name lists, then hands records and
 * column reads on to a DatasetImpl. The constructor settles the type first, through dataset_type,
 * arrange_field_names and record_type_for, so a bad name or field type throws before any storage
 * exists. Facts are sorted by name on the way, which is why the aggregation ids are reordered
 * before the storage receives them. The record interface takes records and counts them but cannot
 * walk or read them back.
 */
#include "engine/data/dataset.h"

#include <algorithm>
#include <vector>

#include "engine/data/dataset_impl.h"
#include "engine/data/field_names.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {
namespace {

constexpr int kMaxNames = 256;
constexpr int kMaxFacts = 255;

// Field list with the dimension names first (in list order), then the sorted
// fact names; answers the number of facts.
int arrange_field_names(std::vector<std::string>& fields, const std::string* fact_names, int f) {
  std::vector<std::string> facts(fact_names, fact_names + f);
  std::sort(facts.begin(), facts.end());
  auto twin = std::adjacent_find(facts.begin(), facts.end());
  if (twin != facts.end())
    throw field_error(0x20009, pvarn::strprintf("Duplicate fact name: '%s'", twin->c_str()), *twin);
  auto is_fact = [&](const std::string& name) {
    return std::binary_search(facts.begin(), facts.end(), name);
  };
  auto moved = std::stable_partition(fields.begin(), fields.end(),
                                     [&](const std::string& n) { return !is_fact(n); });
  const std::size_t b = static_cast<std::size_t>(fields.end() - moved);
  // Fact names are distinct by now, so a surplus means that one repeats in the field list and a
  // shortfall that one is absent. Facts {a, b} with fields {x, a, b, a} give b = 3 against 2.
  if (b > facts.size()) throw olap_error<std::domain_error>(0x2000A, "Duplicate field name");
  if (b < facts.size()) throw olap_error<std::domain_error>(0x20005, "Invalid fact name");
  if (b == fields.size())
    throw olap_error<std::domain_error>(0x2000B,
                                        "No dimensions specified for an OLAP dataset or hypercube");
  // Replaces the facts' list order by the sorted one: fields {x, b, a} become {x, a, b}.
  std::copy(facts.begin(), facts.end(), moved);
  return f;
}

ovt::SType record_type_for(const ovt::STypeRep& source, const std::vector<std::string>& names,
                           int facts) {
  const int dims = static_cast<int>(names.size()) - facts;
  ovt::SLayout layout;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    const ovt::SFieldRep* field = source.find_field(names[i]);
    if (!field)
      throw olap_error<std::domain_error>(
          0x20005, "There is no field '" + names[i] + "' in the source dataset");
    const int id = field->type.desc()->scalar_id();
    ovt::SLayout::Item item;
    if (i < dims) {
      if (id == ovt::id_char && field->type.count() >= 5)
        static_cast<ovt::SValueType&>(item) = ovt::SValueType(ovt::id_string_ptr, 0);
      else
        static_cast<ovt::SValueType&>(item) = field->type;
    } else {
      // Relies on the numeric scalar ids forming one contiguous range from id_byte to id_ldouble.
      if (id < ovt::id_byte || id > ovt::id_ldouble)
        throw olap_error<std::domain_error>(
            0x20003, "The fact field '" + names[i] + "' is of a non-numeric type");
      static_cast<ovt::SValueType&>(item) = ovt::SValueType(ovt::id_double, 0);
    }
    item.flags = field->flags;
    item.name = names[i];
    layout.items.push_back(std::move(item));
  }
  return ovt::SType(std::string(), layout);
}

ovt::SType dataset_type(const ovt::SType& source, const std::string* fact_names,
                        const std::string* field_names) {
  std::vector<std::string> fields;
  if (field_names) {
    fields.assign(field_names, field_names + count_names(field_names, kMaxNames));
  } else {
    // Fields are found by name: an unnamed one would read the first field.
    for (int i = 0; i < source->field_count(); ++i) {
      const std::string& name = source->field(i).name;
      if (name.empty())
        throw olap_error<std::domain_error>(
            0x20005, pvarn::strprintf("Field %d of the source dataset has no name", i + 1));
      fields.emplace_back(name);
    }
  }
  const int f = count_names(fact_names, kMaxNames);
  // The facts become cube facts, and a cube has at most 255.
  if (f > kMaxFacts) throw olap_error<std::out_of_range>(0x40002, "The number of cube facts is out of range");
  // fields is bound by reference, so record_type_for sees the list as arranged, whichever argument
  // is evaluated first.
  return record_type_for(*source, fields, arrange_field_names(fields, fact_names, f));
}

}  // namespace

Dataset::Dataset(const ovt::SType& source, const std::string* fact_names,
                 const GroupAggregatorID* aggregator_ids, const std::string* field_names)
    : QXVDataSet(dataset_type(source, fact_names, field_names)),
      source_(source),
      fact_count_(count_names(fact_names, kMaxFacts)) {
  // Ids in fact-field order: fact field j takes the id given with its name.
  std::vector<GroupAggregatorID> ids;
  if (aggregator_ids && fact_count_ > 0) {
    const ovt::STypeRep& type = record_type();
    const int first_fact = type.field_count() - fact_count_;
    for (int j = 0; j < fact_count_; ++j) {
      // The search succeeds because the fact fields were named from this same list. With names
      // {"b", "a"} and ids {0, 2}, the first fact field is "a", found at index 1, so ids becomes
      // {2, 0}.
      const std::string* name = std::find(fact_names, fact_names + fact_count_,
                                          std::string(type.field(first_fact + j).name));
      ids.push_back(aggregator_ids[name - fact_names]);
    }
  }
  // Built last, since it receives *this with the record type in place. Without facts the list
  // stays empty even if ids were given, and the storage gets null.
  storage_ = std::make_unique<DatasetImpl>(*this, ids.empty() ? nullptr : ids.data());
}

// Defined here, where DatasetImpl is complete, because unique_ptr needs the full type to delete
// it.
Dataset::~Dataset() = default;

int Dataset::navigate(int) {
  unsupported("navigate");
}
int Dataset::bound(int) {
  unsupported("bound");
}
void* Dataset::record() {
  unsupported("record");
}

int Dataset::insert(const ovt::CStructPtr& record) {
  if (record.type().structure_number() != source_->structure_number())
    throw olap_error<std::domain_error>(0x20004, "Attempt to insert record of incompatible type");
  storage_->insert(record.data());
  return 0;
}

int Dataset::count() {
  // Records may still await folding, so the stored count is read only after the flush.
  storage_->flush();
  return storage_->stored_count();
}

void Dataset::clear() {
  storage_->reset();
}

DataArray Dataset::generate_dimension(int field, const simple_slice<int>& codes, bool release) {
  return storage_->generate_dimension(field, codes, release);
}

void Dataset::fact_values(int field, const simple_slice<double>& out, bool release) {
  if (field < 0)
    storage_->record_counts(out, release);
  else
    storage_->fact_values(field, out, release);
}

int load_records(QXVDataSet& target, QXVDataSet& source, int max_count) {
  source.safe_bound(0);
  // Each step forward comes before the read, and none is taken once `left` reaches 0. A negative
  // max_count counts away from 0, so in practice the end of the source stops the loop.
  for (int left = max_count; left != 0 && source.safe_navigate(1) == 0; --left)
    target.safe_insert(ovt::CStructPtr(source.current().handle(), source.record()));
  return 0;
}

}  // namespace KVOLAP
