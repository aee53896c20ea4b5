/*
 * Keeps one process-wide list of classes, with the palette page and palette order of those that
 * have one. Public functions take the registry's mutex, directly or through another public
 * function, and the helpers ending in _locked expect it to be held already. Name lookups scan the
 * list in registration order.
 */
#include "platform/classes/class_registry.h"

#include <map>
#include <mutex>

#include "platform/rtl/sys_const.h"

namespace {

// mutex guards the other three members. A class in palette has an entry in pages, and the two are
// changed together.
struct ClassRegistry {
  std::mutex mutex;
  std::vector<TMetaClass*> classes;
  std::map<TMetaClass*, AnsiString> pages;
  std::vector<TMetaClass*> palette;  // classes with a page, in the order they were put there
};

ClassRegistry& class_registry() {
  // Initialization of a local static is thread-safe, so the first caller may be any thread, even
  // during static initialization.
  static ClassRegistry* r = new ClassRegistry;  // never destroyed: see tobject.h
  return *r;
}

// The caller holds r.mutex. It is not recursive, so code under the lock must use this and not
// GetClass.
TMetaClass* find_locked(ClassRegistry& r, const AnsiString& name) {
  for (TMetaClass* c : r.classes)
    if (SameText(c->ClassName(), name)) return c;
  return nullptr;
}

void register_locked(ClassRegistry& r, TMetaClass* cls) {
  TMetaClass* known = find_locked(r, cls->ClassName());
  if (known == cls) return;
  if (known) throw EFilerError(SDuplicateClass, {cls->ClassName()});
  r.classes.push_back(cls);
}

}  // namespace

void RegisterClass(TMetaClass* cls) {
  ClassRegistry& r = class_registry();
  std::lock_guard lock(r.mutex);
  register_locked(r, cls);
}

void RegisterClasses(std::initializer_list<TMetaClass*> classes) {
  // Locks once per class: if one clashes, those before it stay registered.
  for (TMetaClass* c : classes) RegisterClass(c);
}

void UnRegisterClass(TMetaClass* cls) {
  ClassRegistry& r = class_registry();
  std::lock_guard lock(r.mutex);
  std::erase(r.classes, cls);
  r.pages.erase(cls);
  std::erase(r.palette, cls);
}

TMetaClass* GetClass(const AnsiString& name) {
  ClassRegistry& r = class_registry();
  std::lock_guard lock(r.mutex);
  return find_locked(r, name);
}

TMetaClass* FindClass(const AnsiString& name) {
  TMetaClass* c = GetClass(name);
  if (!c) throw EClassNotFound(SClassNotFound, {name});
  return c;
}

std::vector<TMetaClass*> RegisteredClasses() {
  ClassRegistry& r = class_registry();
  std::lock_guard lock(r.mutex);
  // Returns a copy made under the lock, so the caller can walk it while others register.
  return r.classes;
}

void RegisterComponents(const AnsiString& page, std::initializer_list<TMetaClass*> classes) {
  ClassRegistry& r = class_registry();
  std::lock_guard lock(r.mutex);
  for (TMetaClass* c : classes) {
    register_locked(r, c);
    r.pages[c] = page;
    // Keeps a class from being listed twice and moves it to the end: after A, B, registering A
    // again gives B, A.
    std::erase(r.palette, c);
    r.palette.push_back(c);
  }
}

void RegisterNoIcon(std::initializer_list<TMetaClass*> classes) { RegisterClasses(classes); }

AnsiString GetComponentPage(TMetaClass* cls) {
  ClassRegistry& r = class_registry();
  std::lock_guard lock(r.mutex);
  auto it = r.pages.find(cls);
  return it == r.pages.end() ? AnsiString() : it->second;
}

std::vector<TMetaClass*> GetPageComponents(const AnsiString& page) {
  ClassRegistry& r = class_registry();
  std::lock_guard lock(r.mutex);
  std::vector<TMetaClass*> out;
  // Every class in palette has a page entry, so the lookup by [] below adds none.
  for (TMetaClass* c : r.palette)
    if (r.pages[c] == page) out.push_back(c);
  return out;
}
