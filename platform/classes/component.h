// TComponent: a named object in an ownership tree.
//
// An owner owns its components (in insertion order) and frees them when it is
// freed. Names are unique among the components of one owner (compared
// case-insensitively). Components tell each other about insertion and removal
// through Notification: an owner passes every notification on to all its
// components, and FreeNotification links two components of different owners
// so that each hears when the other is freed. A component joins its owner in
// the TComponent constructor, so the opInsert notification goes out before
// the newcomer's own constructor has run (it is still an unnamed TComponent).
//
// Finding a component by name compares the hashes that the components keep of
// their names while the owner has up to TComponentNames::kScannedUpTo of them;
// past that, the owner makes a name index and a name costs one hash lookup,
// however many there are. While an owner frees its components together
// (DestroyComponents), its name index is set aside at once and a name is found
// by a scan. An insertion skips the components that would do nothing with it:
// those made through their class reference (CreateInstance, as readers make
// them) whose exact class says, through InsertionBlindClass, that its
// Notification does nothing with opInsert but pass it on, while they own no
// components. So reading N such components into one owner takes time linear in
// N; an owner none of whose components skips insertions keeps no list of them
// and tells each one by a virtual call, as it tells removals.
//
// Destruction: Free() runs BeforeDestruction while the component still has
// its full type: it sets csDestroying (on its components too), sends opRemove
// to its free-notification subscribers, frees its components (last first)
// and leaves its owner, which tells its other components. A component deleted
// without Free does the same from the destructor, seen as a TComponent.
// A component that a sibling frees on hearing of its removal, while the
// owner frees its components together, is not freed again.
// A TFreeWatch (persistent.h) hears of components that go, whatever freed
// them (an owner, a parent control, an override).
#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/classes/component_names.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/set.h"

ZERVA_ENUM(TComponentStateItem, uint8_t, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
           csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance);
using TComponentState = Set<TComponentStateItem, csLoading, csDesignInstance>;

ZERVA_ENUM(TComponentStyleItem, uint8_t, csInheritable, csCheckPropAvail, csSubComponent, csTransient);
using TComponentStyle = Set<TComponentStyleItem, csInheritable, csTransient>;

ZERVA_ENUM(TOperation, uint8_t, opInsert, opRemove);

class TReader;
class TWriter;
class TComponent;

// Told as each component's construction starts, and as each TMakingParts
// opens and closes (every component made since it opened is then built):
// for tests that act on the parts the library builds. Null, the default:
// nobody, and each place costs one test of the pointer.
class TComponentBuilding {
 public:
  virtual void made(TComponent* component) = 0;
  virtual void parts_opened() = 0;
  virtual void parts_closed() = 0;

 protected:
  ~TComponentBuilding() = default;
};
inline thread_local TComponentBuilding* g_component_building = nullptr;

// Open while a component and the parts its constructor makes are built:
// code their constructors call may free the owner or the parent of one of
// them. That one is then let go unfreed, and its construction ends as the
// call out that freed the owner returns: code after that point reads
// nothing of the owner. The checkpoints opened around it at that depth are
// asked first, so that code serving what went ends where it is (a title's
// work that stops quietly when the title went); else the ending is
// EndOperation's, naming what went. As it closes, the parts let go that
// were built all the same are freed.
class TMakingParts final : public TCallOutCheckpoint {
 public:
  TMakingParts();
  ~TMakingParts() override;
  TMakingParts(const TMakingParts&) = delete;
  TMakingParts& operator=(const TMakingParts&) = delete;

  // A part let go while it is still built.
  bool broken() const override;
  [[noreturn]] void raise() const override;
  // What let part go (its owner or parent, gone): empty when nothing did.
  TGoingFlag LetGoBy(const TComponent* part) const;

 private:
  friend class TComponent;
  struct part {
    TComponent* component;
    TGoingFlag going;
    // The owner or parent that let it go, once one did.
    TGoingFlag let_go_by;
  };
  std::vector<part> parts_;
  TMakingParts* outer_;
};

class TComponent : public TPersistent {
  ZERVA_CLASS(TComponent, TPersistent)

  using TCreateArg = TComponent*;
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  // Skips this component in its owner's insertion notifications from now on
  // when its class allows (see InsertionBlindClass) and it owns none.
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TComponent* Owner() const { return owner_; }
  // Moves on whenever a watched component (as those on the lists readers
  // keep are) loses its owner, or one without an owner is renamed: what was
  // found among such components by name may then be found elsewhere.
  static uint64_t RootNamesGeneration() { return root_names_generation_; }
  const AnsiString& Name() const { return name_; }
  // EComponentError for a name that is not an identifier or that another
  // component of the same owner has.
  virtual void SetName(const AnsiString& name);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // EListError outside 0..ComponentCount()-1.
  TComponent* Components(int index) const;
  // The component of that name among this one's components, or null.
  TComponent* FindComponent(const AnsiString& name) const;
  // Takes component over (from its previous owner, if any) and tells the
  // components (opInsert).
  void InsertComponent(TComponent* component);
  // Gives component up (opRemove to the components); it then has no owner.
  void RemoveComponent(TComponent* component);
  // Frees every component, last first.
  void DestroyComponents();
  // Sets csDestroying here and on every component below.
  void Destroying();

  TComponentState ComponentState() const { return state_; }
  TComponentStyle ComponentStyle() const { return style_; }
  void SetSubComponent(bool value);

  // component will get Notification(this, opRemove) when this one is freed,
  // and the other way round; needed only across owners.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Reads the component's properties and children from reader (the reader
  // calls it for every component it reads); overrides reset their state
  // before reading.
  virtual void ReadState(TReader* reader);
  // Called after the component's state has been read; clears csLoading.
  virtual void Loaded();

  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  // The reader calls it for inherited children too: setting the parent a
  // component already has must keep its place among the children.
  virtual void SetParentComponent(TComponent*) {}
  using TGetChildProc = TClosure<void(TComponent* child)>;
  // Calls proc for each child to be streamed with this component.
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);

  AnsiString GetNamePath() override { return name_; }
  TPersistent* GetOwner() override { return owner_; }

 protected:
  // Base: on opRemove forgets the free-notification link, then passes the
  // notification to every component (last first). Never inlined: the walk
  // over the components would otherwise guess at this one as the callee and
  // jump twice for every component that overrides it.
  [[gnu::noinline]] virtual void Notification(TComponent* component, TOperation operation);
  // The class that declares, for itself alone, that its Notification and all
  // it calls do nothing with opInsert but pass it to the inherited one: each
  // such class overrides this to name itself, so that a descendant that does
  // not is never taken for it. Base: TComponent, which does nothing else.
  virtual const std::type_info* InsertionBlindClass() const { return &typeid(TComponent); }
  virtual void ValidateRename(TComponent* component, const AnsiString& current, const AnsiString& next);
  void ChangeName(const AnsiString& name);
  // csLoading on.
  void Loading() { state_ << csLoading; }
  void SetDesigning(bool value, bool children = true);
  void SetInline(bool value);
  void SetDesignInstance(bool value);

  // Streaming hooks. Children read from a stream are owned by GetChildOwner
  // (null: the reader's root) and parented to GetChildParent (base: this
  // component). SetChildOrder moves child to position order among the
  // children GetChildren lists (order comes from a stream: an override
  // clamps it to the list); the base lists none, so has none to move.
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  virtual void SetChildOrder(TComponent* child, int order);
  // Writes this component's properties and children; overridden by
  // components that stream themselves differently. Base: the filer's WriteData.
  virtual void WriteState(TWriter* writer);

  friend class TReader;
  friend class TWriter;
  friend class TMakingParts;
  friend class TWinControl;

 private:
  void destroy_links();
  // Tells this component's Notification of operation on component.
  // Answers whether this owner is still there.
  bool tell(TComponent* component, TOperation operation);
  // An owner or parent (by) that goes lets go of a component still being
  // built (TMakingParts), to be freed once built: answers whether it did.
  bool let_go_while_built(const TComponent* by) {
    if (joining_owner_ == kJoined) return false;
    joining_owner_ = kLetGo;
    note_let_go(by);
    return true;
  }
  // Tells the TMakingParts that lists this component what let it go.
  void note_let_go(const TComponent* by);
  // What Notification does for a component that owns others.
  [[gnu::noinline]] void pass_on(TComponent* component, TOperation operation);
  void insert(TComponent* component);
  void remove(TComponent* component);
  void remove_at(size_t position);
  // Forgets component, just taken off the list at position: as a hearer, by
  // name, as its owner.
  void forget(TComponent* component, size_t position);
  // The position of component among the components, searched from the end.
  size_t position_of(const TComponent* component) const;
  // Makes component, one of this owner's, skip insertions from now on.
  void skip_insertions(TComponent* component);
  // Makes component, a blind one of this owner, hear insertions again.
  void hear_insertions(TComponent* component);
  // Takes the component that was at position off the hearers.
  void forget_hearer(size_t position);
  // Tells the components that hear insertions of component's.
  void notify_hearers(TComponent* component);
  // Enters or takes out component under name (of that hash) in this owner's
  // name index, if it has one.
  void index(TComponent* component, const AnsiString& name, uint32_t hash);
  void unindex(TComponent* component, const AnsiString& name, uint32_t hash);
  // Makes the name index of all the components there are, once they are
  // more than a scan serves well, unless it is set aside; without the
  // memory for it, names are found by a scan.
  void index_names();
  // Takes the name index up again after it was set aside.
  void restore_names();

  static inline uint64_t root_names_generation_ = 0;

  // What every notification reads comes first, close to the class pointer
  // (the flags and the tag fill what TPersistent leaves of its last word:
  // the three flags share a byte).
  // While it joins its owner (its constructor tells the owner of it, a call
  // out), and while its part of a TMakingParts is built, an owner freed lets
  // it go unfreed; the failed construction gives its memory back.
  enum : unsigned char { kJoined, kJoining, kLetGo };
  unsigned char joining_owner_ = kJoined;
  // Whether lookup_ lists the components that hear insertions: from the
  // first that skips them until the owner has none. Otherwise all hear.
  bool keeps_hearers_ : 1 = false;
  // Skipped by the owner's insertion notifications.
  bool insertion_blind_ : 1 = false;
  bool links_destroyed_ : 1 = false;
  int tag_ = 0;
  // TComponentNames::HashOf(name_) when there is a name.
  uint32_t name_hash_ = 0;
  std::vector<TComponent*> components_;
  TComponentState state_;
  TComponentStyle style_;
  TComponent* owner_ = nullptr;
  AnsiString name_;
  // What an owner keeps to reach its components quickly; made with the
  // name index or the first component that skips insertions, and kept.
  struct TLookup {
    // The named components by name, once made.
    TComponentNames names;
    // While keeps_hearers_: the positions among the components, ascending,
    // of those that hear insertions.
    std::vector<size_t> hearers;
    // Moves on whenever hearers changes but by an append.
    uint64_t hearers_moved = 0;
  };
  std::unique_ptr<TLookup> lookup_;
  std::vector<TComponent*> free_notifies_;
};

// Makes a component with make (which constructs it: a class chosen at run
// time, say), with the parts its constructor makes, for its owner: when code
// its construction calls frees that owner (or its parent), the construction
// ends there, the component goes, and so does the operation that made it
// (EndOperation, naming what went).
template <class Make>
auto MakePartBy(Make&& make) -> decltype(make()) {
  TGoingFlag made;
  TGoingFlag let_go_by;
  decltype(make()) part = nullptr;
  {
    TMakingParts making;
    part = make();
    made = TGoingFlag(part);
    let_go_by = making.LetGoBy(part);
  }
  if (made.going()) EndOperation(let_go_by.where() ? let_go_by : made);
  return part;
}

// MakePartBy for a T made of args.
template <class T, class... Args>
T* MakePart(Args&&... args) {
  return MakePartBy([&] { return new T(std::forward<Args>(args)...); });
}
