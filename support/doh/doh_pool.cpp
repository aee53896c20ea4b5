// Object pools, reference counting, the None object, interned strings and
// library shut-down.
#include "support/doh/doh_object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

using namespace doh_detail;

namespace {

// Hands out object records from large arrays, counts the references to them and frees each object
// when its last one goes. doh_obj_malloc takes a record from the free list or the newest pool;
// doh_delete runs the type's del slot through destroy, and doh_obj_free puts the record back on
// that list. Pools and the None object come into being with the first allocation, and interned
// strings hang in one search tree. doh_shutdown takes all of this down in a fixed order and
// returns the blocking object if one is still in use.
struct doh_pool {
  doh_object* records;
  size_t count;
  size_t bytes;
  size_t used;  // records handed out so far, from the start of the array
  doh_pool* next;
};

struct intern_node {
  DOH* string;  // its own buffer is the key, read afresh on every comparison
  intern_node* left;
  intern_node* right;
};

doh_pool* pools = nullptr;  // newest first
size_t next_pool_size = 4096;
doh_object* free_list = nullptr;
DOH* none_object = nullptr;
intern_node* intern_root = nullptr;

DOH* none_copy(DOH* obj) {
  doh_incref(obj);
  return obj;
}

DOH* none_str(DOH*) {
  return doh_new_string("<None>");
}

const doh_type_info none_type = {"None",  nullptr, none_copy, nullptr, none_str, nullptr, nullptr,
                                 nullptr, nullptr, nullptr,   nullptr, nullptr,  nullptr, nullptr,
                                 nullptr, nullptr, nullptr,   nullptr, nullptr,  nullptr};

void add_pool() {
  const size_t count = next_pool_size;
  auto* pool = static_cast<doh_pool*>(checked_malloc(sizeof(doh_pool)));
  // Zeroed memory gives a record not yet handed out a null type and a count of 0, so doh_check and
  // the live walks pass over it.
  pool->records = static_cast<doh_object*>(std::calloc(count, sizeof(doh_object)));
  if (!pool->records) {
    std::free(pool);
    throw std::bad_alloc();
  }
  pool->count = count;
  pool->bytes = count * sizeof(doh_object);
  pool->used = 0;
  // The new pool goes to the front, and one is added only when the front one is full, so records
  // never handed out exist only in the first pool. Sizes run 4096, 8192, 16384 and so on.
  pool->next = pools;
  pools = pool;
  next_pool_size = count * 2;
}

void pools_init() {
  if (pools) return;
  add_pool();
  // doh_obj_malloc calls pools_init again, but pools is set by now, so the nested call returns at
  // once. The interned flag then keeps doh_delete from freeing None.
  none_object = doh_obj_malloc(&none_type, nullptr);
  obj(none_object)->flags |= kInterned;
}

// The pool record at p, whether live or free; null when p is not a record.
doh_object* record_at(const DOH* p) {
  const auto address = reinterpret_cast<uintptr_t>(p);
  for (doh_pool* pool = pools; pool; pool = pool->next) {
    const auto first = reinterpret_cast<uintptr_t>(pool->records);
    if (address >= first && address < first + pool->bytes) {
      // An address inside a record is not an object: with 32-byte records, an offset of 40 leaves
      // 8 and gives null.
      if ((address - first) % sizeof(doh_object) != 0) return nullptr;
      return reinterpret_cast<doh_object*>(address);
    }
  }
  return nullptr;
}

[[noreturn]] void fatal_non_object() {
  std::fputs("DOH: Fatal error. Attempt to delete a non-doh object.\n", stderr);
  std::abort();
}

[[noreturn]] void fatal_refcount(const doh_object* o) {
  std::fprintf(stderr, "\nDOH: Fatal error on delete. Object=%#lx, Refcount=%d.\n",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(o)), refcount_of(o));
  std::abort();
}

// Releases interned strings children first; stops at one still in use.
DOH* release_interned() {
  // Holds links rather than nodes, so a freed leaf can be cut from its parent, and a deep tree
  // needs no recursion.
  std::vector<intern_node**> stack{&intern_root};
  while (!stack.empty()) {
    intern_node** link = stack.back();
    intern_node* node = *link;
    if (!node) {
      stack.pop_back();
    } else if (node->left) {
      stack.push_back(&node->left);
    } else if (node->right) {
      stack.push_back(&node->right);
    } else {
      doh_object* o = obj(node->string);
      // One reference is the tree's own; a second means the string is still in use. The node stays
      // linked, so a later shutdown can carry on with the remaining tree.
      if (refcount_of(o) >= 2) return node->string;
      o->flags &= ~kInterned;
      // Deletes of an interned string can lower its count to 0 without freeing it, and doh_delete
      // aborts on 0, so one reference is put back for the final delete.
      if (refcount_of(o) == 0) set_refcount(o, 1);
      doh_delete(node->string);
      delete node;
      *link = nullptr;
      stack.pop_back();
    }
  }
  return nullptr;
}

template <class Visit>
void for_each_live(Visit visit) {
  for (doh_pool* pool = pools; pool; pool = pool->next)
    for (size_t i = 0; i < pool->used; ++i)
      if (pool->records[i].type && refcount_of(&pool->records[i]) >= 1) visit(&pool->records[i]);
}

}  // namespace

namespace doh_detail {

void* checked_malloc(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* checked_realloc(void* ptr, size_t size) {
  void* p = std::realloc(ptr, size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace doh_detail

DOH* doh_obj_malloc(const doh_type_info* type, void* data) {
  pools_init();
  doh_object* o;
  if (free_list) {
    o = free_list;
    free_list = static_cast<doh_object*>(o->data);
  } else {
    if (pools->used == pools->count) add_pool();
    o = &pools->records[pools->used++];
  }
  o->type = type;
  o->data = data;
  o->meta = nullptr;
  o->flags = kOneRef;
  return o;
}

void doh_obj_free(DOH* p) {
  doh_object* o = obj(p);
  if (o->flags & kInterned) return;
  DOH* meta = o->meta;
  o->data = free_list;
  free_list = o;
  o->type = nullptr;
  o->meta = nullptr;
  o->flags &= kLowBits;
  doh_delete(meta);
}

// Tells objects from plain pointers by address, and reads through p only if it lies in a pool. A
// freed record fails because its type is null.
bool doh_check(const DOH* p) {
  const doh_object* o = p ? record_at(p) : nullptr;
  return o && o->type;
}

void doh_incref(DOH* p) {
  // A plain pointer has no count to raise.
  if (doh_check(p)) obj(p)->flags += kOneRef;
}

namespace {

void destroy(doh_object* o) {
  if (o->type->del)
    o->type->del(o);
  else
    std::free(o->data);
  doh_obj_free(o);
}

// Objects whose last reference went while another object was being
// destroyed: the outermost doh_delete destroys them one after another, so a
// deep structure (a long chain of syntax-tree nodes) is freed without one
// level of recursion per object.
std::vector<doh_object*> pending_deletes;
bool destroying = false;

}  // namespace

void doh_delete(DOH* p) {
  if (!p) return;
  doh_object* o = record_at(p);
  if (!o) fatal_non_object();
  const int count = refcount_of(o);
  if (o->flags & kInterned) {
    if (count > 0) set_refcount(o, count - 1);
    return;
  }
  // A freed record has count 0 and no type, so a second delete aborts here as long as the record
  // has not been handed out again.
  if (count <= 0 || !o->type) fatal_refcount(o);
  set_refcount(o, count - 1);
  if (count > 1) return;
  if (destroying) {
    pending_deletes.push_back(o);
    return;
  }
  // The guard clears the flag even when a del slot throws; otherwise later deletes would only
  // queue.
  struct drain_guard {
    drain_guard() { destroying = true; }
    ~drain_guard() { destroying = false; }
  } guard;
  destroy(o);
  while (!pending_deletes.empty()) {
    doh_object* next = pending_deletes.back();
    pending_deletes.pop_back();
    destroy(next);
  }
}

int doh_refcount(const DOH* p) {
  return doh_check(p) ? refcount_of(obj(p)) : -2;
}

void doh_init() {
  if (!none_object) doh_delete(doh_new_string(nullptr));
}

DOH* doh_none() {
  doh_init();
  return none_object;
}

// Returns the one shared string for this text, so equal texts give the same pointer. No reference
// is added for the caller, whether the string is found or new.
DOH* doh_intern(const char* text) {
  intern_node** link = &intern_root;
  while (*link) {
    const int c = std::strcmp(text, static_cast<const char*>(doh_data((*link)->string)));
    if (c == 0) return (*link)->string;
    link = c < 0 ? &(*link)->left : &(*link)->right;
  }
  // link still points at the empty slot where the search ended. It is filled only once the string
  // exists, so a throw leaves the tree as it was.
  auto* node = new intern_node{nullptr, nullptr, nullptr};
  try {
    node->string = doh_new_string(text);
  } catch (...) {
    delete node;
    throw;
  }
  obj(node->string)->flags |= kInterned;
  *link = node;
  return node->string;
}

// Returns null when everything is freed, or else an object still in use. Interned strings go
// first, because the walk over live records would otherwise report them as busy; None goes last
// before the pools, since its record lies in one. After a busy result the call can be repeated
// once that object is released.
DOH* doh_shutdown() {
  if (!none_object) return nullptr;
  if (refcount_of(obj(none_object)) >= 2) return none_object;
  if (DOH* busy = release_interned()) return busy;
  DOH* busy = nullptr;
  for_each_live([&](doh_object* o) {
    if (!busy && o != none_object) busy = o;
  });
  if (busy) return busy;
  doh_object* none = obj(none_object);
  none->flags &= ~kInterned;
  if (refcount_of(none) == 0) set_refcount(none, 1);
  doh_delete(none_object);
  none_object = nullptr;
  while (pools) {
    doh_pool* next = pools->next;
    std::free(pools->records);
    std::free(pools);
    pools = next;
  }
  free_list = nullptr;
  next_pool_size = 4096;
  return nullptr;
}

DOH* doh_memory_stats(bool collect) {
  DOH* all = collect ? doh_new_list() : nullptr;
  std::printf("Memory statistics:\n\n");
  std::printf("Pools:\n");
  long total = 0, total_used = 0;
  int strings = 0, lists = 0, hashes = 0;
  for (doh_pool* pool = pools; pool; pool = pool->next) {
    long used = 0;
    for (size_t i = 0; i < pool->count; ++i) {
      const doh_object* o = &pool->records[i];
      if (refcount_of(o) < 1 || !o->type) continue;
      ++used;
      if (std::strcmp(o->type->name, "String") == 0) ++strings;
      if (std::strcmp(o->type->name, "List") == 0) ++lists;
      if (std::strcmp(o->type->name, "Hash") == 0) ++hashes;
    }
    const long size = static_cast<long>(pool->count);
    std::printf("    Pool %8lx: size = %10ld. used = %10ld. free = %10ld\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pool)), size, used,
                size - used);
    total += size;
    total_used += used;
  }
  std::printf("\n    Total: size = %ld, used = %ld, free = %ld\n", total, total_used,
              total - total_used);
  std::printf("\nObject types\n");
  std::printf("    Strings   : %d\n", strings);
  std::printf("    Lists     : %d\n", lists);
  std::printf("    Hashes    : %d\n", hashes);
  std::fflush(stdout);
  if (all) {
    std::vector<doh_object*> live;
    for_each_live([&](doh_object* o) {
      if (o != all) live.push_back(o);
    });
    for (doh_object* o : live) doh_list_insert(all, DOH_END, o);
  }
  return all;
}

void doh_set_userflag(DOH* p, bool on) {
  if (!doh_check(p)) return;
  if (on)
    obj(p)->flags |= kUserFlag;
  else
    obj(p)->flags &= ~kUserFlag;
}

// A set flag reads as -1, not 1; an unset flag or a plain pointer reads as 0.
int doh_get_userflag(DOH* p) {
  return doh_check(p) && (obj(p)->flags & kUserFlag) ? -1 : 0;
}
