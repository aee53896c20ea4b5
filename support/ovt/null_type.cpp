/*
 * Implements a type without data: the methods never touch the value pointers, and filling or
 * converting hands the destination back unchanged. Only compare and convert look at the other
 * type, through throw_if_typed, which rejects ids other than 0 with code 0x402 or 0x401.
 */
#include "support/ovt/null_type.h"

#include <ostream>

#include "support/ovt/ovt_error.h"

namespace ovt {

void throw_if_typed(int type_id, int code) {
  if (type_id != 0) throw incompatible_error(code);
}

int SNullType::compare(const SScalarDesc& other, const void*, int, const void*, int, int) const {
  throw_if_typed(other.scalar_id(), 0x402);
  return 0;
}

void* SNullType::convert(const SScalarDesc& source, void* dest, int, const void*, int) const {
  throw_if_typed(source.scalar_id(), 0x401);
  return dest;
}

int SNullType::from_string(void*, int, const char*, int) const {
  return 0;
}

std::string SNullType::to_string(const void*, int) const {
  return {};
}

void* SNullType::fill(void* values, int, int) const {
  return values;
}

void SNullType::assign(void*, int, const void*) const {}

std::ostream& SNullType::print(std::ostream& out, const void*, int) const {
  return out << "<null>";
}

bool SNullType::is_blank(const void*, int) const {
  return true;
}

}  // namespace ovt
