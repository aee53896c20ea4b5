/*
 * Turns an error code into its text and carries both in an exception. The high part of a code
 * picks a table from kGroups and the low byte an entry in it, so the order of groups and of lines
 * within a table is the numbering: 0x305 is group 3, entry 5, "Too many fields in declaration".
 * Inserting, moving or removing a line shifts the texts of the codes after it.
 */
#include "support/ovt/ovt_error.h"

#include <iterator>

namespace ovt {

namespace {

// One table per group; the first entry is the group's general text.
constexpr const char* kGeneral[] = {
    "Common error",
    "Trying to clone null SFieldDesc representation",
    "",
    "Illegal type id",
    "Invalid namespace qualifier",
    "Namespace does not exist",
    "",
};

// An empty entry still counts as a known number: 0x10B gives "" rather than "<unknown error>".
constexpr const char* kTypeDescription[] = {
    "Error in type description",
    "Null type description",
    "Invalid type name",
    "Invalid typespace qualifier",
    "Invalid compare modifiers",
    "Invalid field description",
    "Incorrect field type",
    "Invalid field name",
    "Invalid array dimension",
    "Invalid default value",
    "Duplicate field name",
    "",
    "",
};

constexpr const char* kViewDescription[] = {
    "Error in view description",
    "Field name/number expected",
    "Flags expected",
    "End of string expected",
    "Illegal flag",
    "Illegal field in view",
    "Cannot create view for null types",
    "Empty view definition",
    "Duplicate fields",
    "",
    "",
};

constexpr const char* kRegistration[] = {
    "Error in type registration",
    "Type is already registered",
    "Cannot unregister default typespace",
    "Typespace is not found",
    "Type is not found",
    "Too many fields in declaration",
    "Field type is not found",
    "Cannot create new typespace - too many typespaces",
    "Cannot create new type - the typespace is full",
    "",
};

constexpr const char* kAssignment[] = {
    "Error in a field or structure assignment",
    "Using a null field in assign",
    "Comparing a non-null field & a null field",
    "Incompatible structures",
    "Incompatible field types",
    "Illegal map",
    "Unsupported operation",
    "",
    "",
};

struct Group {
  const char* const* texts;
  unsigned count;
};

constexpr Group kGroups[] = {
    {kGeneral, std::size(kGeneral)},
    {kTypeDescription, std::size(kTypeDescription)},
    {kViewDescription, std::size(kViewDescription)},
    {kRegistration, std::size(kRegistration)},
    {kAssignment, std::size(kAssignment)},
};

}  // namespace

const char* error_text(unsigned code) {
  const unsigned group = code >> 8;
  const unsigned number = code & 0xFF;
  // Both parts are checked against the table sizes. Code 0x500 has no group, and a negative code
  // becomes a huge unsigned one, so both get the fallback text.
  if (group < std::size(kGroups) && number < kGroups[group].count)
    return kGroups[group].texts[number];
  return "<unknown error>";
}

ovt_error::ovt_error(int code) : ovt_error(code, error_text(static_cast<unsigned>(code))) {}

// logic_error keeps its own copy of the message, so a temporary composed string may be passed.
ovt_error::ovt_error(int code, const std::string& message)
    : std::logic_error(message), code_(code) {}

}  // namespace ovt
