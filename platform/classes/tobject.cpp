#include "platform/classes/tobject.h"

#include <typeinfo>
#include <vector>

#include "platform/rtl/call_out.h"
#include "platform/rtl/sys_const.h"

TMetaClass::TMetaClass(const char* name, TMetaClass* parent, TFactory factory, std::vector<TPropInfo> properties,
                       bool library)
    : name_(name), parent_(parent), factory_(factory), own_(std::move(properties)), library_(library) {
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
  static TMetaClass* meta = new TMetaClass("TObject", nullptr, TMetaClass::FactoryOf<TObject>(), {}, true);
  return meta;
}

bool IsLibraryClass(const TMetaClass* cls) { return cls && cls->LibraryClass(); }

void TRestsOn::list(const TObject* object) {
  if (std::find(listed_->begin(), listed_->end(), object) == listed_->end()) listed_->push_back(object);
}

void ServeCaller(TServedSet& set, const TObject* object) {
  // An object on its way out serves nothing (and its type may have gone).
  if (TGoingFlag(object).going()) return;
  TRestsOn rests(set);
  object->RestsOn(rests);
}

void ServeItself(TServedSet& set, const TObject* object) {
  if (!TGoingFlag(object).going()) TRestsOn(set).serve(object);
}

namespace {

// The object the innermost running Free frees, and the ending its going
// left for the code that freed it.
class TFreeing {
 public:
  explicit TFreeing(const TObject* object) : object_(object), outer_(innermost_) {
    innermost_ = this;
  }
  ~TFreeing() { innermost_ = outer_; }
  TFreeing(const TFreeing&) = delete;
  TFreeing& operator=(const TFreeing&) = delete;

  static TFreeing* Of(const TObject* object) {
    return innermost_ && innermost_->object_ == object ? innermost_ : nullptr;
  }
  TGoingFlag ending;

 private:
  const TObject* object_;
  TFreeing* outer_;
  static thread_local TFreeing* innermost_;
};

thread_local TFreeing* TFreeing::innermost_ = nullptr;

}  // namespace

void TObject::Free() {
  if (state_.flags & kGoing) return;
  TCallOutCheckpoint::NoteChange();
  state_.flags |= kGoing;
  TFreeing freeing(this);  // written by EndAfterGoing
  try {
    TQuietCallOuts quiet;
    BeforeDestruction();
  } catch (...) {
    state_.flags &= static_cast<unsigned char>(~kGoing);
    throw;
  }
  state_.flags |= kPrepared;
  delete this;
  if (freeing.ending.where()) [[unlikely]]
    EndOperation(freeing.ending);
}

bool TObject::EndAfterGoing(const TObject* object, const TGoingFlag& went) {
  TFreeing* freeing = TFreeing::Of(object);
  if (freeing) freeing->ending = went;
  return freeing != nullptr;
}

void* TObject::operator new(std::size_t size) { return ::operator new(size); }

// A construction that failed: its memory is kept while an object held in it
// is watched.
void TObject::operator delete(void* memory) noexcept {
  if (!KeepIfWatched(memory, nullptr, typeid(TObject).name())) ::operator delete(memory);
}

void* TObject::destroy(TObject* object) noexcept {
  TObjectState* const state = &object->state_;
  // Deleted already, or its Free is on the way (its BeforeDestruction runs):
  // that Free deletes it.
  const unsigned char flags = state->flags;
  if ((flags & kDeleted) || (flags & (kGoing | kPrepared)) == kGoing) return nullptr;
  // Free told of the change already.
  if (!(flags & kGoing)) TCallOutCheckpoint::NoteChange();
  state->flags |= kGoing | kDeleted;
  void* const whole = dynamic_cast<void*>(object);
  const char* const class_name = typeid(*object).name();
  {
    const TInDestructor in_destructor;
    if ((state->flags & (kPrepared | kDeleteHook)) == kDeleteHook) object->BeforeDelete();
    object->~TObject();
  }
  state->flags |= kDestroyed;
  if (state->watchers != 0 || g_call_outs.held_watched != 0) [[unlikely]] {
    if (KeepIfWatched(whole, state, class_name)) return nullptr;
  }
  return whole;
}

// Going from here; while watched, its state is kept with the memory that
// holds it.
void TObject::ended_in_place() noexcept {
  state_.flags |= kGoing | kDestroyed;
  if (state_.watchers != 0) [[unlikely]]
    NoteHeldWatched(&state_);
}
