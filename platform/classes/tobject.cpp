#include "platform/classes/tobject.h"

#include <vector>

#include "platform/rtl/call_out.h"
#include "platform/rtl/sys_const.h"

TMetaClass::TMetaClass(const char* name, TMetaClass* parent, TFactory factory, std::vector<TPropInfo> properties)
    : name_(name), parent_(parent), factory_(factory), own_(std::move(properties)) {
  if (parent_) all_ = parent_->all_;
  for (const TPropInfo& p : own_) {
    if (p.Withdrawn) {
      std::erase_if(all_, [&p](const TPropInfo* inherited) { return SameText(inherited->Name, p.Name); });
      continue;
    }
    bool redeclared = false;
    for (const TPropInfo*& inherited : all_)
      if (SameText(inherited->Name, p.Name)) {
        inherited = &p;
        redeclared = true;
      }
    if (!redeclared) all_.push_back(&p);
  }
  info_.Kind = tkClass;
  info_.Name = name_;
  info_.ClassType = this;
}

bool TMetaClass::InheritsFrom(const TMetaClass* ancestor) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    if (c == ancestor) return true;
  return false;
}

const TPropInfo* TMetaClass::FindProperty(const AnsiString& name) const {
  for (const TPropInfo* p : all_)
    if (SameText(p->Name, name)) return p;
  return nullptr;
}

TObject* TMetaClass::CreateInstance(TObject* arg) const {
  if (!factory_) throw EInvalidOperation(SAbstractClass, {name_});
  TObject* made = factory_(arg);
  made->AfterConstruction();
  return made;
}

TMetaClass* TObject::StaticClass() {
  static TMetaClass* meta = new TMetaClass("TObject", nullptr, TMetaClass::FactoryOf<TObject>(), {});
  return meta;
}

namespace {

// Plain data, so that every free reads it without a thread-local
// constructor's guard; the list is made when first needed.
struct held_memory {
  int holds;
  std::vector<void*>* blocks;
};

thread_local held_memory held;

void release_held() {
  // In the order the objects were freed.
  std::vector<void*>& blocks = *held.blocks;
  for (size_t i = 0; i < blocks.size(); ++i) ::operator delete(blocks[i]);
  blocks.clear();
}

// Gives back what the thread still holds when it ends.
struct held_at_exit {
  held_at_exit() = default;
  held_at_exit(const held_at_exit&) = delete;
  held_at_exit& operator=(const held_at_exit&) = delete;
  ~held_at_exit() {
    release_held();
    delete held.blocks;
    held.blocks = nullptr;
  }
};

// Freed by code the library called, or while an operation runs: the callers
// up the stack may still ask the object whether it is going.
[[gnu::noinline]] void hold(void* whole) {
  if (!held.blocks) {
    static thread_local held_at_exit at_exit;
    held.blocks = new std::vector<void*>();
  }
  held.blocks->push_back(whole);
}

}  // namespace

void TObject::Free() {
  if (flags_ & kGoing) return;
  flags_ |= kGoing;
  try {
    TQuietCallOuts quiet;
    BeforeDestruction();
  } catch (...) {
    flags_ &= static_cast<unsigned char>(~kGoing);
    throw;
  }
  flags_ |= kPrepared;
  delete this;
}

void* TObject::destroy(TObject* object) noexcept {
  if (object->flags_ & kDeleted) return nullptr;
  object->flags_ |= kGoing | kDeleted;
  void* const whole = dynamic_cast<void*>(object);
  // Destructors raise nothing, so the count needs no guard.
  ++g_call_outs.quiet;
  if ((object->flags_ & (kPrepared | kDeleteHook)) == kDeleteHook) object->BeforeDelete();
  object->~TObject();
  --g_call_outs.quiet;
  if (held.holds > 0 || g_call_outs.depth > 0) [[unlikely]] {
    hold(whole);
    return nullptr;
  }
  return whole;
}

TDestructionHold::TDestructionHold() {
  // The first hold of a new operation: nothing up the stack can still be
  // looking at what went before.
  if (held.holds++ == 0 && g_call_outs.depth == 0 && held.blocks && !held.blocks->empty()) release_held();
}

TDestructionHold::~TDestructionHold() { --held.holds; }
