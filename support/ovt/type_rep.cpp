/*
 * Builds the packed field table of a record type and runs whole-record operations by walking it.
 * The constructor works in a fixed order: field types and offsets, then names, defaults, the
 * duplicate check and finally the null map, which needs the data size and may shift offsets.
 * Operations on several records step by size(), null map included, and hand single fields to their
 * descriptors or whole records to compare_records, assign_record and init_record. Registration
 * comes later, through the engine, and sets cluster_, which decides whether destruction must
 * unregister.
 */
#include "support/ovt/type_rep.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <string_view>
#include <utility>

#include "support/ovt/field.h"
#include "support/ovt/ovt_error.h"
#include "support/ovt/record_ops.h"
#include "support/ovt/singleton.h"
#include "support/ovt/struct_ref.h"
#include "support/ovt/type.h"
#include "support/ovt/type_engine.h"
#include "support/pvarn/format.h"

namespace ovt {
namespace {

// The engine's structure hash reads at most 256 fields, so with a higher limit the fields beyond
// that would not enter it.
constexpr size_t kMaxFields = 256;

char* record_at(void* records, int i, int size) {
  return static_cast<char*>(records) + int64_t{i} * size;
}
const char* record_at(const void* records, int i, int size) {
  return static_cast<const char*>(records) + int64_t{i} * size;
}

}  // namespace

const SFieldRep& null_field() {
  return PTSingleton<STypeRepVoid>::instance().field(0);
}

// One entry even without fields, so that field(0) is valid; null_field() relies on this.
STypeRep::STypeRep() : SScalarDesc(id_struct), fields_(1) {}

STypeRepVoid::STypeRepVoid() {
  increment();
}

const SFieldRep* STypeRep::find_field(const std::string& name) const {
  for (int i = 0; i < field_count_; ++i)
    if (name == fields_[i].name) return &fields_[i];
  return nullptr;
}

int STypeRep::size() const {
  return data_size_ + nullmap_.size();
}

int STypeRep::compare(const SScalarDesc& other, const void* a, int na, const void* b, int nb,
                      int modifiers) const {
  if (na != nb || other.scalar_id() != id_struct)
    throw_incompatible(scalar_id(), other.scalar_id());
  const auto& theirs = static_cast<const STypeRep&>(other);
  for (int i = 0; i < na; ++i) {
    // Each side steps by its own size, since the two types may differ in field sizes or null map.
    const int r = compare_records(*this, record_at(a, i, size()), theirs,
                                  record_at(b, i, theirs.size()), modifiers);
    if (r) return r;
  }
  return 0;
}

void* STypeRep::convert(const SScalarDesc& other, void* dest, int n, const void* src, int m) const {
  if (n != m || other.scalar_id() != id_struct) throw_incompatible(scalar_id(), other.scalar_id());
  const auto& source = static_cast<const STypeRep&>(other);
  for (int i = 0; i < n; ++i)
    assign_record(*this, record_at(dest, i, size()), source, record_at(src, i, source.size()));
  return dest;
}

std::string STypeRep::to_string(const void* record, int) const {
  std::string out;
  for (int i = 0; i < field_count_; ++i) {
    const SFieldRep& f = fields_[i];
    out += f.desc().to_string(static_cast<const char*>(record) + f.offset, f.type.values());
  }
  return out;
}

// Each field starts where the previous one stopped reading: if the first takes 3 of 8 characters,
// the second gets the remaining 5. The result is the number of characters consumed, and fields not
// reached keep their bytes.
int STypeRep::from_string(void* record, int, const char* text, int length) const {
  if (!record || !text) return 0;
  if (length == INT_MAX) length = static_cast<int>(strnlen(text, INT_MAX));
  int pos = 0;
  for (int i = 0; i < field_count_ && pos < length; ++i) {
    const SFieldRep& f = fields_[i];
    const int used = f.desc().from_string(static_cast<char*>(record) + f.offset, f.type.values(),
                                          text + pos, length - pos);
    if (used <= 0) break;
    pos += used;
  }
  return pos;
}

std::ostream& STypeRep::print(std::ostream& out, const void*, int) const {
  out << "{ ";
  for (int i = 0; i < field_count_; ++i) out << SFieldDesc(&fields_[i]) << ' ';
  return out << '}';
}

void* STypeRep::fill(void* records, int n, int mode) const {
  init_record(*this, records, mode);
  // Copies whole records, null map included, so the others match the first byte for byte.
  for (int i = 1; i < n; ++i)
    std::memcpy(record_at(records, i, size()), records, static_cast<size_t>(size()));
  return records;
}

bool STypeRep::is_blank(const void* records, int n) const {
  for (int r = 0; r < n; ++r) {
    const char* record = record_at(records, r, size());
    for (int i = 0; i < field_count_; ++i) {
      const SFieldRep& f = fields_[i];
      if (!f.desc().is_blank(record + f.offset, f.type.values())) return false;
    }
  }
  return true;
}

STypeRepInt::STypeRepInt(const qualified_name* name, const SLayout& layout) {
  if (name) name_ = *name;
  flags_ = (layout.flags & ~anonymous_type) | (name_.empty() ? anonymous_type : 0u);
  const size_t n = layout.items.size();
  if (n == 0) throw registration_error(0x101);
  if (n > kMaxFields) throw registration_error(0x305);
  field_count_ = static_cast<int>(n);
  fields_.assign(n + 1, SFieldRep{});

  // Field table: no alignment, no padding, no reordering.
  int64_t total = 0;
  size_t name_bytes = 0;
  for (int i = 0; i < field_count_; ++i) {
    const SLayout::Item& item = layout.items[static_cast<size_t>(i)];
    SFieldRep& f = fields_[static_cast<size_t>(i)];
    if (item.count() < 0) throw registration_error(0x108);
    if (item.desc()->scalar_id() == id_struct)
      resolve_field(f, item.name, item.count());
    else
      f.type = item;
    f.owner = this;
    f.index = i;
    f.flags = item.flags & field_flags_mask;
    // The cast loses nothing, because the total was checked against INT_MAX in the previous round.
    // Fields of 4, 8 and 2 bytes get offsets 0, 4 and 12, for a total of 14.
    f.offset = static_cast<int>(total);
    total += int64_t{f.desc().size()} * f.type.values();
    if (total > INT_MAX) throw registration_error(0x108);
    if (!item.name.empty()) name_bytes += item.name.size() + 1;
  }
  data_size_ = static_cast<int>(total);

  // Name block: one allocation for every field name.
  names_.reset(new char[name_bytes]);
  char* next_name = names_.get();
  for (int i = 0; i < field_count_; ++i) {
    const std::string& text = layout.items[static_cast<size_t>(i)].name;
    if (text.empty()) continue;
    std::memcpy(next_name, text.c_str(), text.size() + 1);
    fields_[static_cast<size_t>(i)].name = next_name;
    next_name += text.size() + 1;
  }

  // Default block: each default parsed by its field's descriptor.
  std::vector<std::pair<int, size_t>> default_at;  // field, offset in the block
  for (int i = 0; i < field_count_; ++i) {
    const std::string& text = layout.items[static_cast<size_t>(i)].default_text;
    if (text.empty()) continue;
    const SFieldRep& f = fields_[static_cast<size_t>(i)];
    const int bytes = f.desc().size() * f.type.values();
    std::vector<unsigned char> scratch(static_cast<size_t>(bytes));
    size_t keep = scratch.size();
    if (f.desc().scalar_id() == id_char) {
      f.desc().from_string(scratch.data(), f.type.values(), text.c_str(), bytes);
      keep = strnlen(reinterpret_cast<const char*>(scratch.data()), scratch.size()) + 1;
    } else {
      const int used = f.desc().from_string(scratch.data(), f.type.values(), text.c_str(), INT_MAX);
      // The whole text must be used: if only 2 of 3 characters are read, the type is refused.
      if (used != static_cast<int>(text.size())) throw registration_error(0x109);
    }
    // Stored as an offset, because growing defaults_ can move the block; the pointers are set once
    // it is complete.
    default_at.emplace_back(i, defaults_.size());
    defaults_.insert(defaults_.end(), scratch.begin(), scratch.begin() + static_cast<long>(keep));
  }
  for (const auto& [i, at] : default_at)
    fields_[static_cast<size_t>(i)].default_value = defaults_.data() + at;

  // Field names are unique (byte order, case-sensitive); unnamed fields may repeat.
  std::vector<std::string_view> names;
  for (int i = 0; i < field_count_; ++i)
    if (*fields_[static_cast<size_t>(i)].name)
      names.emplace_back(fields_[static_cast<size_t>(i)].name);
  std::sort(names.begin(), names.end());
  const auto dup = std::adjacent_find(names.begin(), names.end());
  if (dup != names.end())
    throw registration_error(
        0x10A, pvarn::strprintf("Duplicated field name <%s> in the <%s> type description",
                                std::string(*dup).c_str(), name_.text().c_str()));

  nullmap_ = SNullMap(flags_, field_count_, data_size_);
  if (int64_t{data_size_} + nullmap_.size() > INT_MAX) throw registration_error(0x108);
  // A null map in front pushes the fields back: at offset 0 with 2 bytes, fields at 0 and 4 move
  // to 2 and 6. A size of 0 at offset 0 moves nothing.
  if (nullmap_.offset() < 1)
    for (int i = 0; i < field_count_; ++i)
      fields_[static_cast<size_t>(i)].offset += nullmap_.offset() + nullmap_.size();
}

void STypeRepInt::resolve_field(SFieldRep& f, const std::string& type_name, int count) {
  // Uses name_ as the scope, so the constructor must set it before walking the fields.
  const SType type = resolve_type_name(name_, qualified_name(type_name), true);
  nested_.push_back(type.ptr());
  f.type = SValueType(type.get(), count);
}

STypeRepInt::~STypeRepInt() {
  // A null cluster_ means the type was not registered, or the engine has gone and detached it.
  // This runs before the members are destroyed, because unregister_type may rebuild the structure
  // key from the fields and their nested types.
  if (cluster_) STypeEngine::existing()->unregister_type(this);
}

int STypeRepInt::on_zero(int n) {
  // Under the engine's lock, so that no lookup can hand the type out meanwhile.
  if (STypeEngine* engine = STypeEngine::existing()) {
    // Deletion can release nested types, which come through here again, so the mutex has to be
    // recursive.
    PTGuard<PThreadMutex> guard(engine->mutex());
    delete this;
  } else {
    delete this;
  }
  // The object is gone by now; only the parameter may be used.
  return n;
}

}  // namespace ovt
