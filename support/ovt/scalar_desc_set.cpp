/*
 * Builds the table that turns a scalar type id into its one descriptor object, and holds the
 * matching type names. The first call of instance() runs the constructor, which in turn creates
 * the descriptors through PTSingleton and records their addresses. Afterwards the table is only
 * read, so lookups need no lock.
 */
#include "support/ovt/scalar_desc_set.h"

#include <new>

#include "support/ovt/date_time_type.h"
#include "support/ovt/null_type.h"
#include "support/ovt/numeric_type.h"
#include "support/ovt/singleton.h"
#include "support/ovt/string_type.h"

namespace ovt {
namespace {

// Position is the type id, in the same order as the table built in the constructor. A new id needs
// an entry in both.
constexpr const char* kNames[id_struct] = {
    "null",  "char",  "byte",   "int8",    "uint16", "int16",     "uint32", "int32", "uint64",
    "int64", "float", "double", "ldouble", "money",  "timestamp", "date",   "time",  "string_ptr"};

// The descriptors of ids 1 to 17.
struct descriptors {
  // Classes that serve several ids are told theirs here; the char, money and string_ptr
  // descriptors take no argument.
  SStringType char_type;
  STNumericType<uint8_t> byte_type{id_byte};
  STNumericType<int8_t> int8_type{id_int8};
  STNumericType<uint16_t> uint16_type{id_uint16};
  STNumericType<int16_t> int16_type{id_int16};
  STNumericType<uint32_t> uint32_type{id_uint32};
  STNumericType<int32_t> int32_type{id_int32};
  STNumericType<uint64_t> uint64_type{id_uint64};
  STNumericType<int64_t> int64_type{id_int64};
  STNumericType<float> float_type{id_float};
  STNumericType<double> double_type{id_double};
  STNumericType<long double> ldouble_type{id_ldouble};
  SCurrencyType money_type;
  SDateTimeType timestamp_type{id_timestamp};
  SDateTimeType date_type{id_date};
  SDateTimeType time_type{id_time};
  SStringPtrType string_ptr_type;
};

}  // namespace

const SScalarDescSet& SScalarDescSet::instance() {
  // Same scheme as PTSingleton, repeated because the constructor is private and PTSingleton is not
  // a friend. Only the pointer is a static object, so no destructor is registered for the set, and
  // the language makes its first initialisation thread-safe.
  alignas(SScalarDescSet) static unsigned char storage[sizeof(SScalarDescSet)];
  static const SScalarDescSet* const set = new (storage) SScalarDescSet;
  return *set;
}

SScalarDescSet::SScalarDescSet() {
  descriptors& d = PTSingleton<descriptors>::instance();
  // The order must be that of the ids, since the position becomes the id. A swapped pair would
  // compile and silently give values the wrong descriptor; an omitted entry would leave a null
  // pointer at the end.
  const SScalarDesc* all[id_struct] = {&PTSingleton<SNullType>::instance(),
                                       &d.char_type,
                                       &d.byte_type,
                                       &d.int8_type,
                                       &d.uint16_type,
                                       &d.int16_type,
                                       &d.uint32_type,
                                       &d.int32_type,
                                       &d.uint64_type,
                                       &d.int64_type,
                                       &d.float_type,
                                       &d.double_type,
                                       &d.ldouble_type,
                                       &d.money_type,
                                       &d.timestamp_type,
                                       &d.date_type,
                                       &d.time_type,
                                       &d.string_ptr_type};
  for (int i = 0; i < id_struct; ++i) table_[i] = all[i];
}

const SScalarDesc* SScalarDescSet::desc(int id) const {
  // The signed id is checked at both ends, so negative ids also give null instead of indexing
  // before the table.
  return id >= 0 && id < id_struct ? table_[id] : nullptr;
}

std::string SScalarDescSet::type_name(unsigned char id) {
  return id < id_struct ? kNames[id] : "illegal";
}

}  // namespace ovt
