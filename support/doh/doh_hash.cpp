// The "Hash" type: chained buckets from key objects to value objects.
// C-string keys are interned, so equal key texts share one object.
#include "support/doh/doh_object.h"

#include <cstdint>
#include <cstdlib>

using namespace doh_detail;

namespace {

// Implements the Hash handlers that the generic functions reach through the type table at the end.
// A key is first turned into an object, its hash value picks a bucket, and doh_compare finds the
// match in that bucket's chain. The hash holds one reference to each stored key and value, and
// getters hand out borrowed pointers. Iteration state lives in the hash itself, so there is one
// cursor per hash: firstkey must precede nextkey, and nested loops over the same hash disturb each
// other.
extern const doh_type_info hash_type;

// Indent of the lines of a printed hash; nested hashes print deeper.
int print_indent = 4;

// A key is stored as the object itself, not a copy. Its hash value must not change while it is in
// the table, because lookups and growth recompute the bucket from it.
struct doh_hash_node {
  DOH* key;
  DOH* value;
  doh_hash_node* next;
};

struct doh_hash_data {
  DOH* file;
  int line;
  doh_hash_node** buckets;
  int bucket_count;
  int item_count;
  int iter_bucket;  // -1 before an iteration starts
  doh_hash_node* iter_node;
};

doh_hash_data* hash_data(DOH* p) {
  return static_cast<doh_hash_data*>(obj(p)->data);
}

// The key as an object (C strings interned); null for a null key, which
// matches nothing.
DOH* key_object(const DOH* key) {
  if (!key) return nullptr;
  return doh_check(key) ? const_cast<DOH*>(key) : doh_intern(static_cast<const char*>(key));
}

int bucket_of(DOH* key, int count) {
  // The unsigned casts keep the index in range for negative hash values: with 7 buckets and a
  // 32-bit int, -1 becomes 4294967295 and lands in bucket 3, where a signed remainder would give
  // -1.
  return static_cast<int>(static_cast<unsigned>(doh_hashval(key)) % static_cast<unsigned>(count));
}

doh_hash_node** allocate_buckets(int count) {
  // Zeroed memory makes each bucket start as an empty chain.
  auto* buckets = static_cast<doh_hash_node**>(std::calloc(count, sizeof(doh_hash_node*)));
  if (!buckets) throw std::bad_alloc();
  return buckets;
}

void free_node(doh_hash_node* node) {
  DOH* key = node->key;
  DOH* value = node->value;
  // The node goes first, with key and value saved in locals, because releasing an object can run
  // further destructors.
  delete node;
  doh_delete(key);
  doh_delete(value);
}

bool has_odd_divisor(int n) {
  for (int d = 3; d < n / 2; d += 2)
    if (n % d == 0) return true;
  return false;
}

// Moves the existing nodes into a larger table without allocating new ones. The size is the next
// odd number from twice the old one plus one that has no odd divisor: 7 gives 15, which 3 divides,
// so 17 is used. Key order may change, since nodes are pushed onto the front of their new chains.
void grow(doh_hash_data* h) {
  // Beyond this size the doubling would overflow; the table then keeps its size and the chains get
  // longer.
  if (h->bucket_count > (INT32_MAX - 1) / 2) return;
  int count = h->bucket_count * 2 + 1;
  while (has_odd_divisor(count)) count += 2;
  // Allocated before anything is moved, so a failure leaves the old table intact.
  doh_hash_node** buckets = allocate_buckets(count);
  for (int b = 0; b < h->bucket_count; ++b) {
    doh_hash_node* node = h->buckets[b];
    while (node) {
      doh_hash_node* next = node->next;
      const int nb = bucket_of(node->key, count);
      node->next = buckets[nb];
      buckets[nb] = node;
      node = next;
    }
  }
  std::free(h->buckets);
  h->buckets = buckets;
  h->bucket_count = count;
}

DOH* hash_getattr(DOH* p, const DOH* k) {
  doh_hash_data* h = hash_data(p);
  DOH* key = key_object(k);
  if (!key) return nullptr;
  for (doh_hash_node* n = h->buckets[bucket_of(key, h->bucket_count)]; n; n = n->next)
    if (doh_compare(n->key, key) == 0) return n->value;
  return nullptr;
}

int hash_delattr(DOH* p, const DOH* k) {
  doh_hash_data* h = hash_data(p);
  DOH* key = key_object(k);
  if (!key) return 0;
  const int b = bucket_of(key, h->bucket_count);
  doh_hash_node* prev = nullptr;
  for (doh_hash_node* n = h->buckets[b]; n; prev = n, n = n->next) {
    if (doh_compare(n->key, key) != 0) continue;
    if (prev)
      prev->next = n->next;
    else
      h->buckets[b] = n->next;
    // Step the iteration back so that nextkey continues with the successor.
    if (n == h->iter_node) {
      h->iter_node = prev;
      // The head of the chain was removed, so nextkey must look at this same bucket again. It
      // starts at iter_bucket + 1, hence the step back by one.
      if (!prev) --h->iter_bucket;
    }
    // The node is already unlinked and counted out when its objects are released, so code run by
    // that release finds a consistent table.
    --h->item_count;
    free_node(n);
    return 1;
  }
  return 0;
}

// Returns 1 when the key was already present and 0 when it was added or the key is null. A null
// value deletes the key and returns what hash_delattr returns.
int hash_setattr(DOH* p, const DOH* k, const DOH* v) {
  if (!v) return hash_delattr(p, k);
  doh_hash_data* h = hash_data(p);
  DOH* key = key_object(k);
  if (!key) return 0;
  const int b = bucket_of(key, h->bucket_count);
  // Points at the slot that leads to the current node. After an unsuccessful search it is the null
  // slot at the end of the chain, where the new node is attached.
  doh_hash_node** link = &h->buckets[b];
  for (; *link; link = &(*link)->next) {
    doh_hash_node* n = *link;
    if (doh_compare(n->key, key) != 0) continue;
    if (n->value == v) return 1;
    DOH* value = doh_check(v) ? const_cast<DOH*>(v) : doh_new_string(v);
    // An object passed in is shared and needs a reference for the hash; a string just made from C
    // text already has one.
    if (value == v) doh_incref(value);
    DOH* old = n->value;
    n->value = value;
    doh_delete(old);
    return 1;
  }
  DOH* value = doh_check(v) ? const_cast<DOH*>(v) : doh_new_string(v);
  try {
    *link = new doh_hash_node{key, value, nullptr};
  } catch (...) {
    // Only a string created above is released; an object from the caller has not been given a
    // reference yet.
    if (value != v) doh_delete(value);
    throw;
  }
  doh_incref(key);
  if (value == v) doh_incref(value);
  ++h->item_count;
  // Grows at an average of two nodes per bucket: the initial 7 buckets become 17 with the 14th
  // item.
  if (h->item_count >= 2 * h->bucket_count) grow(h);
  return 0;
}

DOH* hash_nextkey(DOH* p) {
  doh_hash_data* h = hash_data(p);
  if (h->iter_node && h->iter_node->next) {
    h->iter_node = h->iter_node->next;
    return h->iter_node->key;
  }
  for (int b = h->iter_bucket + 1; b < h->bucket_count; ++b) {
    if (h->buckets[b]) {
      h->iter_bucket = b;
      h->iter_node = h->buckets[b];
      return h->iter_node->key;
    }
  }
  // Parks the cursor past the last bucket, so further calls keep returning null until firstkey
  // resets it.
  h->iter_bucket = h->bucket_count;
  h->iter_node = nullptr;
  return nullptr;
}

DOH* hash_firstkey(DOH* p) {
  doh_hash_data* h = hash_data(p);
  h->iter_bucket = -1;
  h->iter_node = nullptr;
  return hash_nextkey(p);
}

// The list holds its own references and the cursor is not touched, so callers may delete entries
// while walking the result.
DOH* hash_keys(DOH* p) {
  doh_hash_data* h = hash_data(p);
  DOH* list = doh_new_list();
  for (int b = 0; b < h->bucket_count; ++b)
    for (doh_hash_node* n = h->buckets[b]; n; n = n->next) doh_list_insert(list, DOH_END, n->key);
  return list;
}

int hash_len(DOH* p) {
  return hash_data(p)->item_count;
}

void hash_clear(DOH* p) {
  doh_hash_data* h = hash_data(p);
  for (int b = 0; b < h->bucket_count; ++b) {
    doh_hash_node* n = h->buckets[b];
    // The chain is detached before its nodes are freed, so the table never points at a deleted
    // node.
    h->buckets[b] = nullptr;
    while (n) {
      doh_hash_node* next = n->next;
      free_node(n);
      n = next;
    }
  }
  h->item_count = 0;
  h->iter_bucket = -1;
  h->iter_node = nullptr;
}

void hash_del(DOH* p) {
  hash_clear(p);
  doh_hash_data* h = hash_data(p);
  doh_delete(h->file);
  std::free(h->buckets);
  delete h;
}

DOH* new_hash(int bucket_count) {
  auto* h = new doh_hash_data{nullptr, 0, nullptr, bucket_count, 0, -1, nullptr};
  try {
    h->buckets = allocate_buckets(bucket_count);
    return doh_obj_malloc(&hash_type, h);
  } catch (...) {
    // The pointer is still null if allocating the buckets was what failed, and free accepts that.
    std::free(h->buckets);
    delete h;
    throw;
  }
}

DOH* hash_str(DOH* p) {
  doh_object* o = obj(p);
  // This hash is already being printed further up the call chain, so it contains itself. A short
  // form with the address ends the recursion.
  if (o->flags & kPrinting)
    return doh_new_stringf("Hash(0x%lx)",
                           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  DOH* s = doh_new_string("Hash {\n");
  o->flags |= kPrinting;
  int& indent = print_indent;
  const int base = indent;
  try {
    doh_hash_data* h = hash_data(p);
    for (int b = 0; b < h->bucket_count; ++b) {
      for (doh_hash_node* n = h->buckets[b]; n; n = n->next) {
        doh_printf(s, "%*s", indent, "");
        // Raised only while an entry is printed. An outer hash has entries at 4 and its brace at
        // 0; a hash nested in it starts from 8 and puts its brace at 4.
        indent = base + 4;
        doh_printf(s, "'%s' : %s, \n", n->key, n->value);
        indent = base;
      }
    }
    doh_printf(s, "%*s}\n", indent - 4, "");
  } catch (...) {
    // The indent is shared by all hashes, so it must be restored before the exception leaves, as
    // must the flag.
    indent = base;
    o->flags &= ~kPrinting;
    doh_delete(s);
    throw;
  }
  o->flags &= ~kPrinting;
  return s;
}

void hash_setfile(DOH* p, const DOH* file) {
  set_file_field(hash_data(p)->file, file);
}

DOH* hash_getfile(DOH* p) {
  return hash_data(p)->file;
}
void hash_setline(DOH* p, int line) {
  hash_data(p)->line = line;
}
int hash_getline(DOH* p) {
  return hash_data(p)->line;
}

// The copy is shallow: both hashes refer to the same key and value objects. Using the same bucket
// count and appending to each chain keeps the key order.
DOH* hash_copy(DOH* p) {
  doh_hash_data* h = hash_data(p);
  DOH* copy = new_hash(h->bucket_count);
  try {
    hash_setfile(copy, h->file);
    hash_data(copy)->line = h->line;
    for (int b = 0; b < h->bucket_count; ++b)
      for (doh_hash_node* n = h->buckets[b]; n; n = n->next) hash_setattr(copy, n->key, n->value);
  } catch (...) {
    doh_delete(copy);
    throw;
  }
  return copy;
}

const doh_hash_methods hash_methods = {hash_getattr,  hash_setattr, hash_delattr,
                                       hash_firstkey, hash_nextkey, hash_keys};

// The empty slots decide what the generic functions answer for a hash: doh_hashval gives 0,
// doh_dump writes nothing and returns 0, and doh_compare gives 1 for two hashes.
const doh_type_info hash_type = {
    "Hash",        hash_del, hash_copy, hash_clear,   hash_str,     nullptr,      nullptr,
    hash_len,      nullptr,  nullptr,   hash_setfile, hash_getfile, hash_setline, hash_getline,
    &hash_methods, nullptr,  nullptr,   nullptr,      nullptr,      nullptr};

}  // namespace

DOH* doh_new_hash() {
  return new_hash(7);
}
