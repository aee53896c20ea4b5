// The process-wide registry of record types.
//
// Every struct type built from a layout is registered here: it receives a
// type id (named types: typespace number + sequence; unnamed types: 1, 2, 3
// ... up to 0x3FFFF, then on above the ids of the last typespace, so that the
// two never meet; they start again at 1 only after 2^31 - 1, passing ids still
// in use), a named type is entered under its qualified name, and
// every type joins the cluster of structurally equal types, whose structure
// number decides whether records of two types may be assigned and compared.
// The engine registers one built-in one-field type per scalar type ("char"
// ... "string_ptr", ids 0x40001 to 0x40011) before anything else.
//
// Thread safety: one recursive mutex serialises every access to the tables;
// registration and lookups take it, and so does the release of a type.
// The engine is created on first use and destroyed at process exit (or by
// shutdown()); types that outlive it are merely detached from it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/ovt/qualified_name.h"
#include "support/ovt/type.h"
#include "support/ovt/type_rep.h"
#include "support/ovt/typespace.h"
#include "support/pvarn/hashtable.h"
#include "support/pvarn/mutex.h"

namespace ovt {

// A set of structurally equal registered types.
struct SCluster {
  int number;   // the structure number: -1, -2, -3 ... in creation order
  int members;  // registered types in the cluster
};

// What makes two types structurally equal: the type flags and, per field, the
// scalar id (or a nested record type's structure number), the flags and the count.
struct SStructureKey {
  struct field_key {
    int32_t type_key;
    uint32_t flags;
    int32_t count;
  };
  uint32_t flags = 0;
  std::vector<field_key> fields;

  struct hash_fn {
    uint32_t operator()(const SStructureKey& key) const;
  };
  // The default-value bits of field flags take part in the hash only.
  struct equal_to {
    bool operator()(const SStructureKey& a, const SStructureKey& b) const;
  };
};

// An entry of the name table: the type's name, its typespace and the type,
// which the entry keeps alive.
struct typedef_type {
  qualified_name name;
  STypespace* space = nullptr;
  PTDirectSmartPtr<STypeRepInt> rep;
};

class STypeEngine {
 public:
  // The engine, created when there is none.
  static STypeEngine& instance();
  // The engine, or null when none exists.
  static STypeEngine* existing() { return engine_.load(std::memory_order_acquire); }
  // Destroys the engine: named types are released, surviving types detached.
  static void shutdown();

  STypeEngine(const STypeEngine&) = delete;
  STypeEngine& operator=(const STypeEngine&) = delete;

  PThreadMutex& mutex() { return mutex_; }

  // Registers a newly built type; answers the registered representation.
  PTDirectSmartPtr<STypeRepInt> register_type(STypeRepInt* rep);
  // The type of a name, or the void type; an empty name raises ovt_error 0x102.
  SType find_by_name(const qualified_name& name);
  // The type of an id, or the void type.
  SType find_by_id(int id);
  // Removes an unnamed type on its destruction. REQUIRES: the mutex is held.
  void unregister_type(STypeRepInt* rep);
  // Registers the 17 built-in types once.
  void register_builtin_types();
  // For tests: the next unnamed type is numbered as if the last one had this id.
  void set_last_unnamed_id(int32_t id);

 private:
  STypeEngine() = default;
  ~STypeEngine();

  // The id for a new unnamed type. REQUIRES: the mutex is held.
  int32_t next_unnamed_id();
  // Removes the type's id entry, if that entry is the type's own.
  void forget_id(const STypeRepInt& rep);
  SCluster* intern_structure(const STypeRepInt& rep);
  STypespace& typespace_of(const qualified_name& name);
  int allocate_typespace_number();

  static std::atomic<STypeEngine*> engine_;
  // Process-wide, so that an engine made after shutdown never repeats them.
  static inline int32_t last_unnamed_id_ = 0;
  static inline int32_t last_structure_number_ = 0;

  PThreadMutex mutex_;
  std::atomic<bool> builtins_registered_{false};
  int typespaces_used_ = 0;
  std::map<qualified_name, STypespaceP> typespaces_;
  pvarn::hashtable<SStructureKey, SCluster, SStructureKey::hash_fn, SStructureKey::equal_to,
                   PVoidMutex>
      clusters_;
  pvarn::hashtable<int32_t, STypeRepInt*, pvarn::hash_fn<int32_t>, std::equal_to<int32_t>,
                   PVoidMutex>
      types_by_id_;
  pvarn::hashtable<std::string, typedef_type, pvarn::hash_fn<std::string>,
                   std::equal_to<std::string>, PVoidMutex>
      types_by_name_;
};

}  // namespace ovt
