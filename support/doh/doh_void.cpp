// The "VoidObj" type: an opaque pointer, optionally with a destructor that
// the object calls when it is freed. A copy never owns the pointer.
#include "support/doh/doh_object.h"

using namespace doh_detail;

namespace {

struct doh_void_data {
  void* ptr;
  void (*destructor)(void*);
};

// The null destructor makes the copy a plain Void even when the original owns its pointer, so the
// copied pointer is good only until the owner's destructor has run.
DOH* void_copy(DOH* p) {
  return doh_new_void(doh_data(p), nullptr);
}

void owning_del(DOH* p) {
  auto* v = static_cast<doh_void_data*>(obj(p)->data);
  // Must run before the record is deleted, since both values are read from it. No null test is
  // needed: doh_new_void picks this type only when there is a destructor.
  v->destructor(v->ptr);
  delete v;
}

void* owning_data(DOH* p) {
  return static_cast<doh_void_data*>(obj(p)->data)->ptr;
}

void plain_del(DOH*) {}

// A plain Void has no record: its data field is the caller's pointer itself.
void* plain_data(DOH* p) {
  return obj(p)->data;
}

const doh_type_info owning_void_type = {"VoidObj",   owning_del, void_copy, nullptr, nullptr,
                                        owning_data, nullptr,    nullptr,   nullptr, nullptr,
                                        nullptr,     nullptr,    nullptr,   nullptr, nullptr,
                                        nullptr,     nullptr,    nullptr,   nullptr, nullptr};

const doh_type_info plain_void_type = {"VoidObj",  plain_del, void_copy, nullptr, nullptr,
                                       plain_data, nullptr,   nullptr,   nullptr, nullptr,
                                       nullptr,    nullptr,   nullptr,   nullptr, nullptr,
                                       nullptr,    nullptr,   nullptr,   nullptr, nullptr};

}  // namespace

DOH* doh_new_void(void* ptr, void (*destructor)(void*)) {
  if (!destructor) return doh_obj_malloc(&plain_void_type, ptr);
  auto* v = new doh_void_data{ptr, destructor};
  try {
    return doh_obj_malloc(&owning_void_type, v);
  } catch (...) {
    // Frees the record only. `ptr` stays with the caller, which is why DOHPtrObject::make deletes
    // it when this throws.
    delete v;
    throw;
  }
}
