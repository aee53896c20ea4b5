#include "platform/classes/published_classes.h"

namespace {

// Filled at static initialisation, from any translation unit: made on first use.
std::vector<TMetaClass* (*)()>& listed() {
  static std::vector<TMetaClass* (*)()> classes;
  return classes;
}

}  // namespace

bool ListPublishedClass(TMetaClass* (*static_class)()) {
  listed().push_back(static_class);
  return true;
}

std::vector<TMetaClass*> PublishedClasses() {
  std::vector<TMetaClass*> out;
  out.reserve(listed().size());
  for (TMetaClass* (*static_class)() : listed()) out.push_back(static_class());
  return out;
}
