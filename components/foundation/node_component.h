// TNodeComponent: a component in a parent/child tree (cube -> slices ->
// views; stylesheets) that tells its dependants about changes through a
// notification chain.
//
// A node refers to its parent and lists its children without owning either;
// a parent must be of get_parent_class() and a child of get_child_class().
// A child hears of its parent's destruction (its parent becomes null and
// ParentNodeChanged runs); a destroyed node leaves its parent and tells its
// chain's clients (object_destroying). Without an own caption a node shows
// its parent's. Chain bits: 0x800 the caption changed, 0x10000000 the
// persistable flag changed. Main thread only.
#pragma once

#include "components/foundation/notify_chain.h"
#include "components/foundation/zerva_component.h"
#include "components/foundation/zerva_enums.h"
#include "components/foundation/zerva_list.h"

class TNodeComponent : public TZervaComponent {
  ZERVA_CLASS(TNodeComponent, TZervaComponent)

  explicit TNodeComponent(TComponent* owner);
  // Sets the parent field only: no class check, no entry in the parent's
  // child list, no notification (subclasses attach themselves afterwards).
  TNodeComponent(TComponent* owner, TNodeComponent* parent);
  ~TNodeComponent() override;
  // Tells the chain's clients, leaves the parent, then the base destruction.
  void BeforeDestruction() override;

  TNodeComponent* parent_node() const { return parent_; }
  notify_chain_t& chain() { return chain_; }

  // The child list, made on first use; it does not own the children.
  TZervaList<TNodeComponent>* get_children();
  // proc for every child owned by root, in child order.
  void get_children(const TGetChildProc& proc, TComponent* root);
  // EListError for an index out of range.
  TNodeComponent* get_child_node(int index);
  // -1 for null or a child not in the list.
  int IndexOfChild(const TNodeComponent* child) const;
  void for_each_child(void (*function)(void* data, TNodeComponent* child), void* data);

  // EOLAPValueError 21 for null, EInvalidOperation for a child of a class
  // this node cannot contain.
  virtual void check_child(const TNodeComponent* child) const;
  // Appends child (check_child first), sets its parent and links the two
  // for free notification; used by set_parent_node and by constructors of
  // nodes made with their parent.
  void add_child(TNodeComponent* child);
  // Takes child out of the list and clears its parent.
  void remove_child(TNodeComponent* child);
  // Moves this node under parent (null: detaches it). EInvalidOperation for a
  // parent of the wrong class, nothing changed; a failure while attaching
  // puts the node back under its former parent.
  virtual void set_parent_node(TNodeComponent* parent);

  // The own caption, else the parent's.
  AnsiString get_caption() const;
  // Notifies 0x800 when the text differs.
  void set_caption(const AnsiString& text);
  bool store_caption() const { return !caption_.empty(); }

  bool microcube_persistable() const { return persistable_; }
  // Notifies 0x10000000 when the value differs.
  virtual void set_microcube_persistable(bool value);

  // Sends bits to the chain unless the node is loading; 0x800 is dropped
  // when the node has an own caption.
  virtual void StateChanged(unsigned bits);
  // Neither this node nor any node up its parent chain is loading.
  bool is_loaded() const;

  virtual TMetaClass* get_child_class() const = 0;
  virtual TMetaClass* get_parent_class() const = 0;

 protected:
  // A node being destroyed still forgets a parent that dies first (siblings
  // of one owner die in any order); the parent change is not reported then.
  void Notification(TComponent* component, TOperation operation) override;
  virtual void ParentNodeChanged() {}
  virtual void ChildrenChanged() {}
  // The parent's destruction clears the parent.
  void notification(TComponent* component, TOperation operation) override;
  // Leaves the chain and the parent, once (a derived class that is deleted
  // does it while it is whole: what the chain and the parent tell may read
  // it).
  void tear_down();

 private:

  TNodeComponent* parent_ = nullptr;
  TSafePointer<TZervaList<TNodeComponent>> children_;
  notify_chain_t chain_{this};
  AnsiString caption_;
  bool persistable_ = true;
  bool torn_down_ = false;
};

// da_vertical <-> da_horizontal; other axes unchanged.
TDimAxis GetOppositeAxis(TDimAxis axis);
