#include "engine/string_table.h"

#include <new>

namespace KVOLAP {

StringTable::Data* StringTable::Data::create(const char* text, std::uint32_t length) {
  // The characters go right behind the code word, which ends inside sizeof(Data).
  void* block = ::operator new(sizeof(Data) + length + 1u);
  Data* d = ::new (block) Data(length);
  char* chars = const_cast<char*>(d->text());
  std::memcpy(chars, text, length);
  chars[length] = 0;
  return d;
}

const char* StringTable::intern(const char* text) {
  auto found = table_.find(text);
  if (found != table_.end()) return found->first;
  PTDirectSmartPtr<Data> block(Data::create(text, static_cast<std::uint32_t>(std::strlen(text))));
  return table_.insert(block->text(), block).first->first;
}

}  // namespace KVOLAP
