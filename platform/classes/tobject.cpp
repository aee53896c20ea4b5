#include "platform/classes/tobject.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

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

struct aligned_block {
  void* memory;
  std::align_val_t align;
};

// Objects of classes aligned past the default: rare, so a locked map.
struct aligned_objects {
  std::mutex lock;
  std::unordered_map<void*, std::align_val_t> align;
};

// How many live; every other free skips the map.
std::atomic<size_t> aligned_count{0};

aligned_objects& aligned() {
  static aligned_objects* objects = new aligned_objects();
  return *objects;
}

void release(const aligned_block& block) {
  if (block.align == std::align_val_t{0})
    ::operator delete(block.memory);
  else
    ::operator delete(block.memory, block.align);
}

// Plain data, so that every free reads it without a thread-local
// constructor's guard; the list is made when first needed.
struct held_memory {
  int holds;
  std::vector<aligned_block>* blocks;
};

thread_local held_memory held;

void release_held() {
  // In the order the objects were freed.
  std::vector<aligned_block>& blocks = *held.blocks;
  for (size_t i = 0; i < blocks.size(); ++i) release(blocks[i]);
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

void hold(const aligned_block& block) {
  if (!held.blocks) {
    static thread_local held_at_exit at_exit;
    held.blocks = new std::vector<aligned_block>();
  }
  held.blocks->push_back(block);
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

void* TObject::operator new(std::size_t size, std::align_val_t align) {
  void* memory = ::operator new(size, align);
  aligned_objects& objects = aligned();
  try {
    const std::lock_guard<std::mutex> locked(objects.lock);
    objects.align.emplace(memory, align);
  } catch (...) {
    ::operator delete(memory, align);
    throw;
  }
  aligned_count.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

namespace {

// The memory of an object aligned past the default, or freed while callers
// may still ask it: the rare ways back.
[[gnu::noinline]] void give_back_slowly(void* whole) {
  aligned_block block{whole, std::align_val_t{0}};
  if (aligned_count.load(std::memory_order_relaxed) != 0) {
    aligned_objects& objects = aligned();
    const std::lock_guard<std::mutex> locked(objects.lock);
    if (const auto found = objects.align.find(whole); found != objects.align.end()) {
      block.align = found->second;
      objects.align.erase(found);
      aligned_count.fetch_sub(1, std::memory_order_relaxed);
    }
  }
  // Freed by code the library called, or while an operation runs: the
  // callers up the stack may still ask the object whether it is going.
  if (held.holds > 0 || g_call_outs.depth > 0)
    hold(block);
  else
    release(block);
}

}  // namespace

void TObject::operator delete(TObject* object, std::destroying_delete_t) {
  if (object->flags_ & kDeleted) return;
  object->flags_ |= kGoing | kDeleted;
  void* const whole = dynamic_cast<void*>(object);
  // Destructors raise nothing, so the count needs no guard.
  ++g_call_outs.quiet;
  if ((object->flags_ & (kPrepared | kDeleteHook)) == kDeleteHook) object->BeforeDelete();
  object->~TObject();
  --g_call_outs.quiet;
  if (aligned_count.load(std::memory_order_relaxed) != 0 || held.holds > 0 || g_call_outs.depth > 0) [[unlikely]]
    give_back_slowly(whole);
  else
    ::operator delete(whole);
}

void TObject::operator delete(void* memory, std::align_val_t align) noexcept {
  aligned_objects& objects = aligned();
  {
    const std::lock_guard<std::mutex> locked(objects.lock);
    if (objects.align.erase(memory)) aligned_count.fetch_sub(1, std::memory_order_relaxed);
  }
  ::operator delete(memory, align);
}

TDestructionHold::TDestructionHold() {
  // The first hold of a new operation: nothing up the stack can still be
  // looking at what went before.
  if (held.holds++ == 0 && g_call_outs.depth == 0 && held.blocks && !held.blocks->empty()) release_held();
}

TDestructionHold::~TDestructionHold() { --held.holds; }
