/*
 * Initialises, copies, compares and prints records whose layout is known only at run time. The
 * record type supplies the field table and the null map. A field's value is found by its byte
 * offset and passed to that field's scalar descriptor, which does the typed work. Copying differs:
 * once the two types are found to match, the record moves as one block of bytes. The StructRef
 * overloads unpack type and data pointer and forward to the raw-pointer functions, so the type
 * checks live there.
 */
#include "support/ovt/record_ops.h"

#include <cstring>
#include <ostream>

#include "support/ovt/field.h"
#include "support/ovt/ovt_error.h"
#include "support/ovt/struct_ref.h"

namespace ovt {
namespace {

// Record memory is untyped, so the offset counts bytes. The result may be unaligned and is meant
// for a descriptor, not for a cast to the value type.
const char* value_at(const void* record, const SFieldRep& f) {
  return static_cast<const char*>(record) + f.offset;
}
char* value_at(void* record, const SFieldRep& f) {
  return static_cast<char*>(record) + f.offset;
}

// One field initialised by a mode 0 to 3.
void init_field(const STypeRep& type, void* record, const SFieldRep& f, int mode) {
  const SNullMap& map = type.nullmap();
  // With a null map, null is only an indicator and the value bytes stay as they were. Without one,
  // null has no representation of its own and falls through to a zero fill below.
  if (mode == init_null && map.present()) {
    map.set(record, f.index, true);
    return;
  }
  // A field that receives a value must also lose its null indicator, or it would still read as
  // null.
  map.set(record, f.index, false);
  f.desc().fill(value_at(record, f), f.type.values(), mode == init_null ? fill_zero : mode);
}

}  // namespace

void init_record(const STypeRep& type, void* record, int mode) {
  if (mode == init_none) return;
  if (mode == init_null && type.nullmap().present()) {
    // Index -1 stands in place of a field index and covers the whole record, so the field loop is
    // skipped and no value is filled.
    type.nullmap().set(record, -1, true);
    return;
  }
  for (int i = 0; i < type.field_count(); ++i) {
    const SFieldRep& f = type.field(i);
    if (mode != init_declared) {
      init_field(type, record, f, mode);
      continue;
    }
    // Under init_declared each field follows its own declaration, translated here into one of the
    // plain modes.
    switch (f.flags & declared_mask) {
      case declared_min:
        init_field(type, record, f, init_min);
        break;
      case declared_max:
        init_field(type, record, f, init_max);
        break;
      case declared_zero:
        init_field(type, record, f, init_zero);
        break;
      case declared_null:
        init_field(type, record, f, init_null);
        break;
      default:
        // A field with neither a declared mode nor a default value is left alone, both its bytes
        // and its null indicator. Callers that need defined contents must initialise such fields
        // themselves.
        if (f.default_value) {
          type.nullmap().set(record, f.index, false);
          f.desc().assign(value_at(record, f), f.type.values(), f.default_value);
        }
    }
  }
}

void StructRef::init(int mode) const {
  init_record(type(), data(), mode);
}

void assign_record(const STypeRep& dest_type, void* dest, const STypeRep& source_type,
                   const void* source) {
  if (dest_type.type_id() != source_type.type_id()) {
    // A type id of 0 cannot be matched through the structure number, so a mismatch involving it
    // fails before the numbers are compared.
    if (dest_type.type_id() == 0 || source_type.type_id() == 0) throw ovt_error(0x002);
    if (dest_type.structure_number() != source_type.structure_number())
      throw incompatible_error(0x403, "Attempt to assign " + source_type.name().text() + " to " +
                                          dest_type.name().text());
  }
  // The destination type alone decides how many bytes move. memmove allows the two records to
  // overlap or be the same one, which happens when two StructRef objects refer to one record.
  if (dest_type.size() > 0) std::memmove(dest, source, static_cast<size_t>(dest_type.size()));
}

void assign_record(const StructRef& dest, const StructRef& source) {
  if (&dest == &source) return;
  assign_record(dest.type(), dest.data(), source.type(), source.data());
}

int compare_records(const STypeRep& first_type, const void* first, const STypeRep& second_type,
                    const void* second, int modifiers) {
  if (first_type.type_id() != second_type.type_id() &&
      first_type.structure_number() != second_type.structure_number())
    throw incompatible_error(0x403, "Attempt to compare " + first_type.name().text() + " with " +
                                        second_type.name().text());
  const int own = static_cast<int>(first_type.flags());
  // Case-insensitivity accumulates, while inversion and reversal toggle, so asking for the inverse
  // of an inverted type gives the plain order. With modifiers 2 (cmp_inv) and type flags 3
  // (cmp_abs and cmp_inv), m is (2 | 1) ^ 2 = 1. Only the first type's flags count.
  const int m = (modifiers | (own & cmp_abs)) ^ (own & (cmp_inv | cmp_reverse));
  const int n = first_type.field_count();
  int result = 0;
  // The first field that differs decides, and later fields are not looked at. With three fields
  // and cmp_reverse the order is 2, 1, 0.
  for (int k = 0; k < n && !result; ++k) {
    const int i = (m & cmp_reverse) ? n - 1 - k : k;
    const SFieldRep& f = first_type.field(i);
    const int fm = (m & cmp_abs) | static_cast<int>(f.flags & (cmp_abs | cmp_inv));
    // cmp_inv is withheld from the descriptor because the negation is done here; passing it on
    // could apply it twice.
    result =
        f.desc().compare(f.desc(), value_at(first, f), f.type.values(),
                         value_at(second, second_type.field(i)), f.type.values(), fm & ~cmp_inv);
    if (fm & cmp_inv) result = -result;
  }
  // The record-wide inversion comes on top of the field's own, so the two cancel: a raw 5 becomes
  // -5 for the field and 5 again here.
  return (m & cmp_inv) ? -result : result;
}

int compare_records(const StructRef& first, const StructRef& second, int modifiers) {
  if (&first == &second) return 0;
  return compare_records(first.type(), first.data(), second.type(), second.data(), modifiers);
}

SField::SField(const StructRef& record, int i)
    : rep_(i >= 0 && i <= record.type().field_count() ? &record.type().field(i) : &null_field()),
      record_(record.handle(), record.data()) {}

void SField::assign(const SField& source) const {
  const bool null = source.is_null();
  const STypeRep& type = record_.type();
  // A null source ends here: the indicator is set, or the value zeroed when the type has no map,
  // and the source bytes are never converted. For a non-null source this clears the indicator
  // before the value arrives.
  if (type.nullmap().present())
    type.nullmap().set(record_.data(), rep_->index, null);
  else if (null)
    rep_->desc().fill(address(), rep_->type.values(), fill_zero);
  if (null) return;
  rep_->desc().convert(source.rep_->desc(), address(), rep_->type.values(), source.address(),
                       source.rep_->type.values());
}

std::ostream& SField::print(std::ostream& out) const {
  if (is_null()) return out << "<NULL>";
  const SScalarDesc& desc = rep_->desc();
  const int n = rep_->type.count();
  // For char the count is a capacity rather than a number of values, so the array prints as one
  // text. Other arrays print in braces, for example {1 2 3}.
  if (n <= 0 || desc.scalar_id() == id_char) return desc.print(out, address(), rep_->type.values());
  out << '{';
  const char* p = static_cast<const char*>(address());
  for (int i = 0; i < n && out; ++i) {
    if (i) out << ' ';
    // Elements lie size() bytes apart and are printed one at a time. The loop ends early once the
    // stream has failed.
    desc.print(out, p + int64_t{i} * desc.size(), 1);
  }
  return out << '}';
}

std::ostream& operator<<(std::ostream& out, const StructRef& record) {
  out << ' ';
  // Null fields still take their place: the values 7 and null print as " 7 <NULL> ".
  for (int i = 0; i < record.type().field_count(); ++i) SField(record, i).print(out) << ' ';
  return out;
}

std::ostream& operator<<(std::ostream& out, const SFieldDesc& field) {
  const SFieldRep& f = field.rep();
  // Writes the field in declaration style. A field x with count 3, cmp_inv and declared_zero ends
  // in "inv x[3] = zero"; a count of 0 prints no brackets.
  out << f.type.name() << ' ';
  if (f.flags & cmp_abs) out << "abs ";
  if (f.flags & cmp_inv) out << "inv ";
  out << f.name;
  if (f.type.count()) out << '[' << f.type.count() << ']';
  switch (f.flags & declared_mask) {
    case declared_min:
      return out << " = min";
    case declared_max:
      return out << " = max";
    case declared_zero:
      return out << " = zero";
    default:
      if (f.default_value) out << " = " << f.desc().to_string(f.default_value, f.type.values());
      return out;
  }
}

}  // namespace ovt
