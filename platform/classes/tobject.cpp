#include "platform/classes/tobject.h"

#include <iterator>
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
  if (TGoingFlag::GoingNow(object)) return;
  TRestsOn rests(set);
  object->RestsOn(rests);
}

void ServeItself(TServedSet& set, const TObject* object) {
  if (!TGoingFlag::GoingNow(object)) TRestsOn(set).serve(object);
}

namespace {

// How many endings the goings of objects being freed left for the code that
// freed them (rarely any): each is taken as its Free returns.
thread_local size_t pending_free_endings = 0;

// Each by the state of the object whose Free takes it.
struct TFreeEnding {
  const TObjectState* object;
  TGoingFlag went;
};
std::vector<TFreeEnding>& free_endings() {
  static thread_local std::vector<TFreeEnding> endings;
  return endings;
}

// The ending left for the Free of object, taken off the list (empty if none).
TGoingFlag take_free_ending(const TObjectState* object) {
  std::vector<TFreeEnding>& endings = free_endings();
  for (auto it = endings.rbegin(); it != endings.rend(); ++it)
    if (it->object == object) {
      TGoingFlag went = std::move(it->went);
      endings.erase(std::next(it).base());
      pending_free_endings = endings.size();
      return went;
    }
  return TGoingFlag();
}

[[gnu::noinline]] void end_after_free(const TObjectState* object) {
  const TGoingFlag went = take_free_ending(object);
  if (went.where()) EndOperation(went);
}

}  // namespace

void TObject::Free() {
  if (state_.flags & kGoing) return;
  TCallOutCheckpoint::NoteChange();
  state_.flags |= kGoing;
  try {
    TQuietCallOuts quiet;
    BeforeDestruction();
  } catch (...) {
    state_.flags &= static_cast<unsigned char>(~kGoing);
    if (pending_free_endings != 0) take_free_ending(&state_);
    throw;
  }
  state_.flags |= kPrepared;
  // Endings are left only while BeforeDestruction runs (EndAfterGoing).
  if (pending_free_endings == 0) [[likely]] {
    delete this;
    return;
  }
  const TObjectState* const where = &state_;
  delete this;
  // Compared by address alone: nothing of it is read.
  end_after_free(where);
}

bool TObject::EndAfterGoing(const TGoingFlag& object, const TGoingFlag& went) {
  // Going and not yet prepared for its delete: its Free runs BeforeDestruction
  // (a delete outside a Free marks it deleted, an end in place destroyed).
  // Nothing is asked inside the destructors that follow (TInDestructor), so
  // no ending is left there.
  const TObjectState* const state = object.where();
  if (!state || (state->flags & (kGoing | kPrepared | kDeleted | kDestroyed)) != kGoing) return false;
  std::vector<TFreeEnding>& endings = free_endings();
  for (TFreeEnding& e : endings)
    if (e.object == state) {
      e.went = went;
      return true;
    }
  endings.push_back({state, went});
  pending_free_endings = endings.size();
  return true;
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
  // Its name is taken only when the memory is kept.
  const std::type_info& type = typeid(*object);
  {
    const TInDestructor in_destructor;
    if ((state->flags & (kPrepared | kDeleteHook)) == kDeleteHook) object->BeforeDelete();
    object->~TObject();
  }
  state->flags |= kDestroyed;
  if (state->watchers != 0 || g_call_outs.held_watched != 0) [[unlikely]] {
    if (KeepIfWatched(whole, state, type.name())) return nullptr;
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
