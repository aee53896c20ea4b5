/*
 * Supplies the default behaviour of scalar descriptors, the lookups by type id and the shared
 * error raisers. The defaults treat a value as size() raw bytes, so a descriptor overrides them
 * only where its type needs more. Parsing and stream reading have no such default and raise an
 * error unless overridden. Printing goes through the virtual to_string, so a type that defines its
 * text can be printed too.
 */
#include "support/ovt/scalar_desc.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

#include "support/ovt/ovt_error.h"
#include "support/ovt/scalar_desc_set.h"
#include "support/pvarn/format.h"

namespace ovt {
namespace {

// Indexed by scalar id, so the order must follow the id enumeration. Entry 12, for example, makes
// ldouble values 10 bytes wide in a record, whatever sizeof(long double) is.
constexpr int kWidths[id_struct] = {0, 1, 1, 1,  2, 2, 4, 4, 8,
                                    8, 4, 8, 10, 8, 8, 8, 8, static_cast<int>(sizeof(const char*))};

}  // namespace

int SScalarDesc::from_string(void*, int, const char*, int) const {
  throw_unsupported("Conversion from string", scalar_id());
}

void SScalarDesc::assign(void* dest, int count, const void* src) const {
  // The width comes from the virtual size(), and memmove permits overlapping ranges.
  std::memmove(dest, src, static_cast<size_t>(count) * static_cast<size_t>(size()));
}

std::istream& SScalarDesc::read(std::istream&, void*, int) const {
  throw_unsupported("Reading from input stream", scalar_id());
}

std::ostream& SScalarDesc::print(std::ostream& out, const void* values, int count) const {
  return out << to_string(values, count);
}

bool SScalarDesc::is_blank(const void* values, int count) const {
  const auto* p = static_cast<const unsigned char*>(values);
  const size_t n = static_cast<size_t>(count) * static_cast<size_t>(size());
  // Blank means that every byte is zero; a count of 0 is therefore blank.
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

int SScalarDesc::size() const {
  return scalar_size(scalar_id());
}

const SScalarDesc* scalar_desc(int id) {
  const SScalarDesc* d = SScalarDescSet::instance().desc(id);
  if (!d) throw std::domain_error("Illegal scalar type ID specified");
  return d;
}

int scalar_size(int id) {
  return id >= 0 && id < id_struct ? kWidths[id] : 0;
}

void throw_incompatible(int mine, int other) {
  throw incompatible_error(
      0x404,
      pvarn::strprintf("Types <%s> and <%s > are not compatible",
                       SScalarDescSet::type_name(static_cast<unsigned char>(mine)).c_str(),
                       SScalarDescSet::type_name(static_cast<unsigned char>(other)).c_str()));
}

void throw_unsupported(const char* operation, int id) {
  throw ovt_error(
      0x406, pvarn::strprintf("%s is not supported for fields of type <%s>", operation,
                              SScalarDescSet::type_name(static_cast<unsigned char>(id)).c_str()));
}

}  // namespace ovt
