/*
 * Keeps components in a tree in which each node knows its parent and a lazily created list of
 * children. Moves go through set_parent_node, which uses remove_child and add_child to keep the
 * list, the parent pointer and the free notification in step. Changes of caption and
 * persistability are announced through the notification chain. Destruction tells the chain first
 * and then leaves the parent.
 */
#include "components/foundation/node_component.h"

#include "components/foundation/zerva_raise.h"
#include "platform/rtl/exception.h"

ZERVA_PUBLISHED(TNodeComponent,
                Property("Caption", &TNodeComponent::get_caption, &TNodeComponent::set_caption)
                    .Stored(&TNodeComponent::store_caption))

TNodeComponent::TNodeComponent(TComponent* owner) : TZervaComponent(owner) {}

TNodeComponent::TNodeComponent(TComponent* owner, TNodeComponent* parent) : TZervaComponent(owner), parent_(parent) {}

TNodeComponent::~TNodeComponent() { tear_down(); }

void TNodeComponent::BeforeDestruction() {
  // Marks the node as being destroyed before the teardown, while no destructor has run yet. The
  // destructor's own call to tear_down then returns at once.
  Destroying();
  tear_down();
  TZervaComponent::BeforeDestruction();
}

void TNodeComponent::tear_down() {
  if (torn_down_) return;
  // Set first, so a listener that leads back here during the notification does not start a second
  // teardown.
  torn_down_ = true;
  chain_.destroy_notification();
  chain_.clear();
  set_parent_node(nullptr);
}

TZervaList<TNodeComponent>* TNodeComponent::get_children() {
  if (!children_) children_ = new TZervaList<TNodeComponent>(false);
  return children_.get();
}

void TNodeComponent::get_children(const TGetChildProc& proc, TComponent* root) {
  if (!children_) return;
  for (int i = 0; i < children_->Count(); ++i) {
    TNodeComponent* child = children_->Items(i);
    // Children that belong to another owner are passed over.
    if (child->Owner() == root) proc(child);
  }
}

TNodeComponent* TNodeComponent::get_child_node(int index) { return get_children()->Items(index); }

int TNodeComponent::IndexOfChild(const TNodeComponent* child) const {
  if (!child || !children_) return -1;
  return children_->IndexOf(child);
}

void TNodeComponent::for_each_child(void (*function)(void* data, TNodeComponent* child), void* data) {
  if (!children_) return;
  for (int i = 0; i < children_->Count(); ++i) function(data, children_->Items(i));
}

void TNodeComponent::check_child(const TNodeComponent* child) const {
  if (!child) RaiseNullArgument();
  if (!child->InheritsFrom(get_child_class()))
    throw EInvalidOperation("The '%s' cannot contain items of type '%s'.", {ClassName(), child->ClassName()});
}

void TNodeComponent::add_child(TNodeComponent* child) {
  // Checked before anything changes, so a refused child leaves this node as it was.
  check_child(child);
  get_children()->Add(child);
  child->parent_ = this;
  FreeNotification(child);
  ChildrenChanged();
}

// Searched from the end: children are freed last first.
void TNodeComponent::remove_child(TNodeComponent* child) {
  if (children_) children_->ExtractItem(child, TList::FromEnd);
  child->parent_ = nullptr;
  RemoveFreeNotification(child);
  ChildrenChanged();
}

void TNodeComponent::set_parent_node(TNodeComponent* parent) {
  if (parent == parent_) return;
  if (parent && !parent->InheritsFrom(get_parent_class()))
    throw EInvalidOperation("The '%s' cannot be a child node of '%s'.", {ClassName(), parent->ClassName()});
  // What a view or a slice rests on is replaced.
  TCallOutCheckpoint::NoteChange();
  // Saved because remove_child clears parent_, and a failed move needs the way back.
  TNodeComponent* const former = parent_;
  if (former) former->remove_child(this);
  if (parent) {
    try {
      parent->add_child(this);
    } catch (...) {
      // Undoes as much of add_child as was done: parent_ equals parent only if the child got past
      // the list step. The node then rejoins its former parent through add_child, which does not
      // restore its old position among the children.
      if (parent->children_) parent->children_->Extract(this);
      if (parent_ == parent) {
        parent_ = nullptr;
        parent->RemoveFreeNotification(this);
      }
      if (former) set_parent_node(former);
      throw;
    }
  }
  ParentNodeChanged();
}

void TNodeComponent::Notification(TComponent* component, TOperation operation) {
  // A node that is itself being destroyed drops the pointer silently, without ParentNodeChanged.
  if (operation == opRemove && component == parent_ && ComponentState().Contains(csDestroying)) parent_ = nullptr;
  TZervaComponent::Notification(component, operation);
}

void TNodeComponent::notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == parent_ && parent_) {
    parent_ = nullptr;
    ParentNodeChanged();
  }
}

AnsiString TNodeComponent::get_caption() const {
  // An empty caption is inherited: under a parent captioned "Sales" the node answers "Sales", and
  // the search climbs until a caption is found or the root is reached.
  if (caption_.empty() && parent_) return parent_->get_caption();
  return caption_;
}

void TNodeComponent::set_caption(const AnsiString& text) {
  // Compared with the node's own caption, so setting a text equal to the inherited one still
  // stores it.
  if (text == caption_) return;
  caption_ = text;
  chain_.notify(NOTIFY_CAPTION_CHANGED);
}

void TNodeComponent::set_microcube_persistable(bool value) {
  if (value == persistable_) return;
  persistable_ = value;
  chain_.notify(NOTIFY_PERSISTABLE_CHANGED);
}

void TNodeComponent::StateChanged(unsigned bits) {
  if (IsComponentLoading(this)) return;
  // A node with its own caption does not inherit, so a caption change from above is no change
  // here; other bits pass on.
  if (!caption_.empty()) bits &= ~NOTIFY_CAPTION_CHANGED;
  chain_.notify(bits);
}

bool TNodeComponent::is_loaded() const {
  // A loading ancestor counts too, as inherited values may still change until it is done.
  for (const TNodeComponent* node = this; node; node = node->parent_)
    if (IsComponentLoading(node)) return false;
  return true;
}

TDimAxis GetOppositeAxis(TDimAxis axis) {
  switch (axis) {
    case da_vertical:
      return da_horizontal;
    case da_horizontal:
      return da_vertical;
    default:
      // Other axes have no opposite and come back unchanged.
      return axis;
  }
}
