#include "support/ovt/type_engine.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "support/ovt/ovt_error.h"
#include "support/ovt/scalar_desc_set.h"
#include "support/pvarn/elf_hash.h"
#include "support/pvarn/format.h"

namespace ovt {
namespace {

constexpr int kTypespaceNumbers = 4094;
constexpr int kTypespaceShift = 18;
// Named ids run from the first typespace number to below this one; unnamed
// ids take the numbers below and above that range.
constexpr int32_t kFirstNamedId = 1 << kTypespaceShift;
constexpr int32_t kPastNamedIds = (kTypespaceNumbers + 1) << kTypespaceShift;

// Serialises the creation of the engine.
std::mutex engine_creation;

SStructureKey structure_key(const STypeRep& rep) {
  SStructureKey key;
  key.flags = rep.flags();
  key.fields.reserve(static_cast<size_t>(rep.field_count()));
  for (int i = 0; i < rep.field_count(); ++i) {
    const SFieldRep& f = rep.field(i);
    const int id = f.desc().scalar_id();
    const int type_key =
        id == id_struct ? static_cast<const STypeRep&>(f.desc()).structure_number() : id;
    key.fields.push_back({type_key, f.flags, f.type.count()});
  }
  return key;
}

void put_le32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

uint32_t SStructureKey::hash_fn::operator()(const SStructureKey& key) const {
  // flags, then (type key, flags, count) per field, as little-endian 32-bit values
  unsigned char bytes[4 + 256 * 12];
  const size_t n = std::min<size_t>(key.fields.size(), 256);
  put_le32(bytes, key.flags);
  for (size_t i = 0; i < n; ++i) {
    put_le32(bytes + 4 + 12 * i, static_cast<uint32_t>(key.fields[i].type_key));
    put_le32(bytes + 8 + 12 * i, key.fields[i].flags);
    put_le32(bytes + 12 + 12 * i, static_cast<uint32_t>(key.fields[i].count));
  }
  return pvarn::elf_hash(bytes, 4 + 12 * n);
}

bool SStructureKey::equal_to::operator()(const SStructureKey& a, const SStructureKey& b) const {
  if (a.flags != b.flags || a.fields.size() != b.fields.size()) return false;
  for (size_t i = 0; i < a.fields.size(); ++i) {
    const field_key& x = a.fields[i];
    const field_key& y = b.fields[i];
    if (x.type_key != y.type_key || (x.flags & 7) != (y.flags & 7) || x.count != y.count)
      return false;
  }
  return true;
}

std::atomic<STypeEngine*> STypeEngine::engine_{nullptr};

STypeEngine& STypeEngine::instance() {
  if (STypeEngine* e = existing()) return *e;
  std::lock_guard<std::mutex> lock(engine_creation);
  STypeEngine* e = engine_.load(std::memory_order_relaxed);
  if (!e) {
    e = new STypeEngine;
    engine_.store(e, std::memory_order_release);
    static const bool destroyed_at_exit = std::atexit(&STypeEngine::shutdown) == 0;
    (void)destroyed_at_exit;
  }
  return *e;
}

void STypeEngine::shutdown() {
  STypeEngine* e = existing();
  if (!e) return;
  // Types released while the tables go still find the engine and its mutex.
  delete e;
  engine_.store(nullptr, std::memory_order_release);
}

STypeEngine::~STypeEngine() {
  PTGuard<PThreadMutex> guard(mutex_);
  // Types that outlive the engine keep no reference into its tables.
  for (auto& entry : types_by_id_) entry.second->cluster_ = nullptr;
  // The members then go in reverse order: the name table first, which
  // releases the named types.
}

void STypeEngine::register_builtin_types() {
  if (builtins_registered_.load(std::memory_order_acquire)) return;
  PTGuard<PThreadMutex> guard(mutex_);
  if (builtins_registered_.load(std::memory_order_relaxed)) return;
  // Set first: the registrations below come back here.
  builtins_registered_.store(true, std::memory_order_release);
  for (int id = id_char; id <= id_string_ptr; ++id) {
    SLayout layout;
    // The built-in char type is a 256-character field.
    layout.items.emplace_back(id, id == id_char ? 256 : 0, 0, "data");
    SType(SScalarDescSet::type_name(static_cast<unsigned char>(id)), layout);
  }
}

PTDirectSmartPtr<STypeRepInt> STypeEngine::register_type(STypeRepInt* rep) {
  register_builtin_types();
  PTGuard<PThreadMutex> guard(mutex_);
  const std::string& key = rep->name().encoded();
  typedef_type* entry = nullptr;
  if (rep->flags() & anonymous_type) {
    rep->type_id_ = next_unnamed_id();
  } else {
    auto inserted = types_by_name_.insert(key, typedef_type{rep->name(), nullptr, nullptr});
    if (!inserted.second)
      throw registration_error(
          0x301, pvarn::strprintf("Type <%s> is already registered", rep->name().text().c_str()));
    entry = &inserted.first->second;
  }
  try {
    if (entry) {
      STypespace& space = typespace_of(rep->name());
      if (space.full())
        throw registration_error(0x309, "Cannot create new type - the typespace is full");
      rep->type_id_ = space.next_id();
      entry->space = &space;
    }
    types_by_id_.insert(rep->type_id_, rep);
    SCluster* cluster = intern_structure(*rep);
    ++cluster->members;
    rep->cluster_ = cluster;
    rep->structure_number_ = cluster->number;
  } catch (...) {
    // A failed registration leaves no trace: its name can be registered afresh.
    forget_id(*rep);
    if (entry) types_by_name_.erase(key);
    rep->type_id_ = 0;
    throw;
  }
  if (entry) entry->rep = rep;
  return rep;
}

void STypeEngine::set_last_unnamed_id(int32_t id) {
  PTGuard<PThreadMutex> guard(mutex_);
  last_unnamed_id_ = id;
}

SCluster* STypeEngine::intern_structure(const STypeRepInt& rep) {
  SStructureKey key = structure_key(rep);
  const auto found = clusters_.find(key);
  if (found != clusters_.end()) return &found->second;
  const int32_t number = last_structure_number_ - 1;
  auto inserted = clusters_.insert(key, SCluster{number, 0});
  last_structure_number_ = number;
  return &inserted.first->second;
}

void STypeEngine::unregister_type(STypeRepInt* rep) {
  if (!rep->cluster_) return;
  if (--rep->cluster_->members == 0) clusters_.erase(structure_key(*rep));
  rep->cluster_ = nullptr;
  forget_id(*rep);
}

int32_t STypeEngine::next_unnamed_id() {
  // After the largest id the numbers start again at 1; an id whose type is
  // still registered is passed over.
  for (;;) {
    int32_t id = last_unnamed_id_ == INT32_MAX ? 1 : last_unnamed_id_ + 1;
    if (id == kFirstNamedId) id = kPastNamedIds;
    last_unnamed_id_ = id;
    if (types_by_id_.find(id) == types_by_id_.end()) return id;
  }
}

void STypeEngine::forget_id(const STypeRepInt& rep) {
  const auto entry = types_by_id_.find(rep.type_id_);
  if (entry != types_by_id_.end() && entry->second == &rep) types_by_id_.erase(rep.type_id_);
}

SType STypeEngine::find_by_name(const qualified_name& name) {
  if (name.empty()) throw ovt_error(0x102);
  register_builtin_types();
  PTRGuard<PThreadMutex> guard(mutex_);
  const auto entry = types_by_name_.find(name.encoded());
  return entry != types_by_name_.end() && entry->second.rep ? SType(entry->second.rep.get())
                                                            : SType();
}

SType STypeEngine::find_by_id(int id) {
  register_builtin_types();
  PTRGuard<PThreadMutex> guard(mutex_);
  const auto entry = types_by_id_.find(id);
  // A type whose count is 0 is being released: it is no longer handed out.
  return entry != types_by_id_.end() && entry->second->refcount() > 0 ? SType(entry->second)
                                                                      : SType();
}

STypespace& STypeEngine::typespace_of(const qualified_name& name) {
  if (typespaces_.empty())
    typespaces_.emplace(qualified_name(),
                        new STypespace(qualified_name(), allocate_typespace_number()));
  qualified_name scope;
  scope.parse(name.prefix(true, -1), qualified_name::from_encoded);
  STypespaceP& space = typespaces_[scope];
  if (!space) space = new STypespace(scope, allocate_typespace_number());
  return *space;
}

int STypeEngine::allocate_typespace_number() {
  if (typespaces_used_ >= kTypespaceNumbers)
    throw registration_error(0x308, "Cannot create new typespace - too many typespaces");
  return ++typespaces_used_ << kTypespaceShift;
}

}  // namespace ovt
