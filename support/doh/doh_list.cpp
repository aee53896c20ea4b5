// The "List" type: a growable array of objects.
#include "support/doh/doh_object.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace doh_detail;

namespace {

// Implements the List handlers that the generic functions reach through the type table near the
// end. Elements sit in one contiguous array that doubles when full, so insertion and deletion
// shift the tail. C strings given as values become new string objects, and getters return borrowed
// pointers. A single cursor is kept in the list, so firstitem must come before nextitem and two
// loops over one list cannot be interleaved.
extern const doh_type_info list_type;

// The first count slots of items are in use and hold a reference each; the slots from there up to
// capacity are uninitialized and must not be read.
struct doh_list_data {
  int capacity;
  int count;
  int iter_index;
  DOH* file;
  int line;
  DOH** items;
};

doh_list_data* list_data(DOH* p) {
  return static_cast<doh_list_data*>(obj(p)->data);
}

// The element a reading or deleting index addresses, or -1.
int element_index(const doh_list_data* l, int index) {
  if (index == DOH_BEGIN) index = 0;
  // With three elements this is index 2, while list_insertitem takes DOH_END as 3, the place after
  // the last. For an empty list it becomes -1 and is rejected below.
  if (index == DOH_END) index = l->count - 1;
  return index >= 0 && index < l->count ? index : -1;
}

// A DOH value as it is, or a new string made from a C string.
DOH* value_object(const DOH* v) {
  return doh_check(v) ? const_cast<DOH*>(v) : doh_new_string(v);
}

// The capacity must be above zero, because growth works by doubling and zero would stay zero.
DOH* new_list(int capacity) {
  auto* l = new doh_list_data{capacity, 0, 0, nullptr, 0, nullptr};
  try {
    l->items = static_cast<DOH**>(checked_malloc(sizeof(DOH*) * capacity));
    return doh_obj_malloc(&list_type, l);
  } catch (...) {
    std::free(l->items);
    delete l;
    throw;
  }
}

DOH* list_getitem(DOH* p, int index) {
  doh_list_data* l = list_data(p);
  const int i = element_index(l, index);
  return i < 0 ? nullptr : l->items[i];
}

int list_setitem(DOH* p, int index, const DOH* v) {
  doh_list_data* l = list_data(p);
  const int i = element_index(l, index);
  // Null is refused and does not delete the element, unlike setting a null value in a hash.
  if (!v || i < 0) return -1;
  DOH* old = l->items[i];
  l->items[i] = value_object(v);  // takes over the caller's reference
  doh_delete(old);
  return 0;
}

int list_delitem(DOH* p, int index) {
  doh_list_data* l = list_data(p);
  const int i = element_index(l, index);
  if (i < 0) return -1;
  DOH* old = l->items[i];
  // Closes the gap by moving the tail down one slot: deleting index 1 of 5 moves 3 pointers.
  std::memmove(l->items + i, l->items + i + 1, sizeof(DOH*) * (l->count - i - 1));
  --l->count;
  doh_delete(old);
  return 0;
}

int list_insertitem(DOH* p, int index, const DOH* v) {
  if (!v) return -1;
  doh_list_data* l = list_data(p);
  // Positions outside the list are clamped rather than refused: too large appends, and a remaining
  // negative one inserts at the front.
  if (index == DOH_END || index > l->count) index = l->count;
  if (index < 0) index = 0;
  if (l->count == l->capacity) {
    // A full list of 8 grows to 16. The capacity field is updated only after the reallocation, so
    // an exception before that leaves the list as it was.
    const int capacity = doubled(l->capacity);
    l->items = static_cast<DOH**>(checked_realloc(l->items, sizeof(DOH*) * capacity));
    l->capacity = capacity;
  }
  // Made before the tail is shifted, because creating a string can throw and would otherwise leave
  // a gap in the array.
  DOH* value = value_object(v);
  if (value == v) doh_incref(value);
  std::memmove(l->items + index + 1, l->items + index, sizeof(DOH*) * (l->count - index));
  l->items[index] = value;
  ++l->count;
  return 0;
}

DOH* list_firstitem(DOH* p) {
  doh_list_data* l = list_data(p);
  l->iter_index = 0;
  return l->count > 0 ? l->items[0] : nullptr;
}

DOH* list_nextitem(DOH* p) {
  doh_list_data* l = list_data(p);
  // The index stops at count, so calls after the end keep returning null.
  if (l->iter_index < l->count) ++l->iter_index;
  return l->iter_index < l->count ? l->items[l->iter_index] : nullptr;
}

int list_len(DOH* p) {
  return list_data(p)->count;
}

void list_clear(DOH* p) {
  // Each element is counted out before its release, so the list never counts a released object.
  // The array keeps its capacity.
  doh_list_data* l = list_data(p);
  while (l->count > 0) doh_delete(l->items[--l->count]);
}

void list_del(DOH* p) {
  list_clear(p);
  doh_list_data* l = list_data(p);
  doh_delete(l->file);
  std::free(l->items);
  delete l;
}

int list_dump(DOH* p, DOH* file) {
  doh_list_data* l = list_data(p);
  int total = 0;
  for (int i = 0; i < l->count; ++i) {
    const int n = doh_dump(l->items[i], file);
    // Gives up at the first element that fails; what earlier elements wrote stays in the file.
    if (n < 0) return -1;
    total += n;
  }
  return total;
}

// Copies the pointers and adds a reference to each, so both lists share the same elements. The
// cursor of the copy starts at 0.
DOH* list_copy(DOH* p) {
  doh_list_data* l = list_data(p);
  DOH* copy = new_list(l->capacity);
  doh_list_data* c = list_data(copy);
  for (int i = 0; i < l->count; ++i) doh_incref(l->items[i]);
  std::memcpy(c->items, l->items, sizeof(DOH*) * l->count);
  c->count = l->count;
  c->line = l->line;
  c->file = l->file;
  doh_incref(c->file);
  return copy;
}

DOH* list_str(DOH* p) {
  doh_object* o = obj(p);
  // Set when the list is being printed already, that is, when it contains itself; the address form
  // stops the recursion.
  if (o->flags & kPrinting)
    return doh_new_stringf("List(%lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  DOH* s = doh_new_string("List[ ");
  o->flags |= kPrinting;
  try {
    doh_list_data* l = list_data(p);
    for (int i = 0; i < l->count; ++i) doh_printf(s, i ? ", %s" : "%s", l->items[i]);
    doh_printf(s, " ]\n");
  } catch (...) {
    o->flags &= ~kPrinting;
    doh_delete(s);
    throw;
  }
  o->flags &= ~kPrinting;
  return s;
}

void list_setfile(DOH* p, const DOH* file) {
  set_file_field(list_data(p)->file, file);
}
DOH* list_getfile(DOH* p) {
  return list_data(p)->file;
}
void list_setline(DOH* p, int line) {
  list_data(p)->line = line;
}
int list_getline(DOH* p) {
  return list_data(p)->line;
}

// The null entry is the slice deletion slot, so doh_list_delete_slice returns -1 for a List.
const doh_list_methods list_methods = {list_getitem, list_setitem,   list_delitem, list_insertitem,
                                       nullptr,      list_firstitem, list_nextitem};

int compare_items(const void* a, const void* b) {
  // qsort passes pointers to array slots, so each must be dereferenced once to reach the object.
  return doh_compare(*static_cast<DOH* const*>(a), *static_cast<DOH* const*>(b));
}

const doh_type_info list_type = {"List",        list_del,     list_copy,    list_clear,   list_str,
                                 nullptr,       list_dump,    list_len,     nullptr,      nullptr,
                                 list_setfile,  list_getfile, list_setline, list_getline, nullptr,
                                 &list_methods, nullptr,      nullptr,      nullptr,      nullptr};

}  // namespace

DOH* doh_new_list() {
  return new_list(8);
}

// Sorts in place and returns 1, or 0 if the object is not a List. Elements should share one type
// with a cmp handler; otherwise doh_compare answers 1 both ways, which gives qsort no usable
// order.
int doh_list_sort(DOH* p) {
  if (doh_type_of(p) != &list_type) return 0;
  doh_list_data* l = list_data(p);
  std::qsort(l->items, l->count, sizeof(DOH*), compare_items);
  return 1;
}
