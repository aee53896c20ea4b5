/*
 * Checks tree nodes that join, leave and refuse one another, using three small node classes whose
 * child and parent class answers decide which links are allowed. Virtual-call counters on each
 * node and a ChainLog on a node's notify chain record what a change sets off, and the tests
 * compare these with exact counts and bits. The fixture frees what make() registers, so a node
 * that a test frees itself has to be forgotten first. Nodes with an owner stay out of that list,
 * since their owner frees them.
 */
#include "components/foundation/node_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "platform/rtl/exception.h"

namespace {

class TTreeRoot;
class TTreeLeaf;

// Counts its virtual calls.
class TTreeNode : public TNodeComponent {
  ZERVA_CLASS(TTreeNode, TNodeComponent)
  using TNodeComponent::TNodeComponent;
  TMetaClass* get_child_class() const override { return TTreeNode::StaticClass(); }
  TMetaClass* get_parent_class() const override { return TTreeNode::StaticClass(); }
  int parent_changes = 0, children_changes = 0;
  // Passes a set with just csLoading, or an empty one, so a test can put a node into loading
  // without reading a stream.
  void make_loading(bool on) { set_object_state(on ? TComponentState() << csLoading : TComponentState()); }

 protected:
  void ParentNodeChanged() override { ++parent_changes; }
  void ChildrenChanged() override { ++children_changes; }
};

// Holds leaves only and has no parent class of its own kind.
class TTreeRoot : public TTreeNode {
  ZERVA_CLASS(TTreeRoot, TTreeNode)
  using TTreeNode::TTreeNode;
  // Defined below TTreeLeaf, because its body needs the complete class and here it is only
  // declared.
  TMetaClass* get_child_class() const override;
};

// Accepts a TTreeRoot as parent and nothing broader, while its child class stays the inherited
// TTreeNode.
class TTreeLeaf : public TTreeNode {
  ZERVA_CLASS(TTreeLeaf, TTreeNode)
  using TTreeNode::TTreeNode;
  TMetaClass* get_parent_class() const override { return TTreeRoot::StaticClass(); }
};

TMetaClass* TTreeRoot::get_child_class() const { return TTreeLeaf::StaticClass(); }

ZERVA_PUBLISHED(TTreeNode)
ZERVA_PUBLISHED(TTreeRoot)
ZERVA_PUBLISHED(TTreeLeaf)

struct ChainLog : notify_item_t {
  void notify(TObject*, unsigned bits) override { bits_seen.push_back(bits); }
  void object_destroying(TObject* sender) override { destroyed = sender; }
  std::vector<unsigned> bits_seen;
  TObject* destroyed = nullptr;
};

class NodeComponentTest : public ::testing::Test {
 protected:
  // Frees in order of creation. Locals of a test body, such as a ChainLog, are gone by then,
  // though the node they were added to still lives.
  void TearDown() override {
    for (TComponent* c : owned) c->Free();
  }
  template <class T>
  T* make() {
    T* node = new T(nullptr);
    owned.push_back(node);
    return node;
  }
  // Must come before a test's own Free, or TearDown would free the node a second time.
  void forget(TComponent* c) { std::erase(owned, c); }

  std::vector<TComponent*> owned;
};

TEST_F(NodeComponentTest, ChildrenJoinAndLeaveInOrder) {
  auto* root = make<TTreeRoot>();
  auto* a = make<TTreeLeaf>();
  auto* b = make<TTreeLeaf>();
  a->set_parent_node(root);
  b->set_parent_node(root);
  EXPECT_EQ(root->IndexOfChild(b), 1);
  EXPECT_EQ(root->get_child_node(0), a);
  EXPECT_EQ(b->parent_node(), root);
  EXPECT_EQ(root->children_changes, 2);
  EXPECT_EQ(a->parent_changes, 1);
  EXPECT_THROW(root->get_child_node(2), EListError);

  b->set_parent_node(root);  // the same parent: nothing at all
  EXPECT_EQ(b->parent_changes, 1);
  EXPECT_EQ(root->children_changes, 2);

  // Leaving counts as a parent change too, and b moves down from index 1 to 0.
  a->set_parent_node(nullptr);
  EXPECT_EQ(root->IndexOfChild(a), -1);
  EXPECT_EQ(root->IndexOfChild(b), 0);
  EXPECT_EQ(a->parent_node(), nullptr);
  EXPECT_EQ(a->parent_changes, 2);
  EXPECT_EQ(root->IndexOfChild(nullptr), -1);
}

TEST_F(NodeComponentTest, WrongClassesAreRefusedAndNothingChanges) {
  auto* root = make<TTreeRoot>();
  auto* other_root = make<TTreeRoot>();
  auto* leaf = make<TTreeLeaf>();
  auto* node = make<TTreeNode>();
  leaf->set_parent_node(root);

  try {
    // The leaf itself refuses here: it wants a TTreeRoot, and a plain TTreeNode is not one.
    leaf->set_parent_node(node);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message, "The 'TTreeLeaf' cannot be a child node of 'TTreeNode'.");
  }
  EXPECT_EQ(leaf->parent_node(), root);
  EXPECT_EQ(root->IndexOfChild(leaf), 0);

  // A parent of the right class that refuses the child: the node goes back.
  try {
    other_root->set_parent_node(other_root);  // a root is no leaf
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message, "The 'TTreeRoot' cannot contain items of type 'TTreeRoot'.");
  }
  auto* moving = make<TTreeNode>();
  auto* holder = make<TTreeNode>();
  moving->set_parent_node(holder);
  // A root is a TTreeNode, so moving accepts it as a parent; the root then refuses, as its child
  // class is TTreeLeaf. Holder must have its child back at index 0.
  EXPECT_THROW(moving->set_parent_node(root), EInvalidOperation);
  EXPECT_EQ(moving->parent_node(), holder);
  EXPECT_EQ(holder->IndexOfChild(moving), 0);
  EXPECT_EQ(root->IndexOfChild(moving), -1);

  try {
    root->check_child(nullptr);
    FAIL();
  } catch (const EOLAPValueError& e) {
    EXPECT_EQ(e.ErrorCode, 21);
  }
}

TEST_F(NodeComponentTest, ChildrenLearnOfTheirParentsDeath) {
  auto* root = make<TTreeRoot>();
  auto* leaf = make<TTreeLeaf>();
  leaf->set_parent_node(root);
  ChainLog log;
  root->chain().add(log);
  forget(root);
  root->Free();
  EXPECT_EQ(leaf->parent_node(), nullptr);
  // One change for joining the root, one for losing it.
  EXPECT_EQ(leaf->parent_changes, 2);
  EXPECT_EQ(log.destroyed, root);

  // A destroyed child leaves its parent's list.
  auto* parent = make<TTreeRoot>();
  auto* child = make<TTreeLeaf>();
  child->set_parent_node(parent);
  forget(child);
  child->Free();
  EXPECT_EQ(parent->get_children()->Count(), 0);
  EXPECT_EQ(parent->children_changes, 2);
}

TEST_F(NodeComponentTest, ChildrenOwnedByTheirParentDieWithIt) {
  auto* root = make<TTreeRoot>();
  // Owned by the root, so it is not created through make(): both the root and TearDown would free
  // it.
  auto* leaf = new TTreeLeaf(root);
  leaf->set_parent_node(root);
  forget(root);
  root->Free();  // the sanitizer checks that nothing touches freed memory
}

TEST_F(NodeComponentTest, SiblingsOfOneOwnerDieInEitherOrder) {
  // With parent_first the root is created first and so freed last, after its leaf; otherwise the
  // root goes first, while the leaf still has it as parent.
  for (bool parent_first : {true, false}) {
    auto* owner = new TComponent(nullptr);
    TTreeLeaf* leaf = parent_first ? nullptr : new TTreeLeaf(owner);
    auto* root = new TTreeRoot(owner);
    if (parent_first) leaf = new TTreeLeaf(owner);
    leaf->set_parent_node(root);
    owner->Free();  // frees its components last first; the sanitizer checks the rest
  }
}

TEST_F(NodeComponentTest, CaptionsAreInheritedAndChangesNotifiedOnce) {
  auto* root = make<TTreeRoot>();
  auto* leaf = make<TTreeLeaf>();
  leaf->set_parent_node(root);
  ChainLog log;
  leaf->chain().add(log);

  root->set_caption("Sales");
  EXPECT_EQ(leaf->get_caption(), "Sales");
  EXPECT_FALSE(leaf->store_caption());
  leaf->set_caption("Mine");
  leaf->set_caption("Mine");
  EXPECT_EQ(leaf->get_caption(), "Mine");
  leaf->set_caption("");
  EXPECT_EQ(leaf->get_caption(), "Sales");
  // One notice for "Mine" and one for clearing it; the repeated "Mine" and the root's own change
  // add none.
  EXPECT_EQ(log.bits_seen, (std::vector<unsigned>{0x800, 0x800}));

  log.bits_seen.clear();
  leaf->set_microcube_persistable(true);
  leaf->set_microcube_persistable(false);
  EXPECT_EQ(log.bits_seen, (std::vector<unsigned>{0x10000000}));
}

TEST_F(NodeComponentTest, StateChangesSkipOwnCaptionsAndLoadingNodes) {
  auto* root = make<TTreeRoot>();
  auto* leaf = make<TTreeLeaf>();
  leaf->set_parent_node(root);
  ChainLog log;
  leaf->chain().add(log);

  leaf->StateChanged(0x801);
  leaf->set_caption("Own");
  log.bits_seen.clear();
  // With a caption of its own the leaf drops 0x800: 0x801 arrives as 0x1, and 0x800 alone leaves
  // nothing to send.
  leaf->StateChanged(0x801);
  leaf->StateChanged(0x800);
  EXPECT_EQ(log.bits_seen, (std::vector<unsigned>{0x1}));

  EXPECT_TRUE(leaf->is_loaded());
  root->make_loading(true);
  // A loading parent node is enough, though the root does not own the leaf.
  EXPECT_FALSE(leaf->is_loaded());
  leaf->make_loading(true);
  log.bits_seen.clear();
  leaf->StateChanged(0x1);
  EXPECT_TRUE(log.bits_seen.empty());
}

TEST_F(NodeComponentTest, LoadingFollowsTheOwnerChain) {
  TComponent plain_owner(nullptr);
  auto* owner = make<TTreeRoot>();
  auto* owned_node = new TTreeLeaf(owner);
  EXPECT_FALSE(IsComponentLoading(owned_node));
  owner->make_loading(true);
  EXPECT_TRUE(IsComponentLoading(owned_node));
  EXPECT_TRUE(IsComponentLoading(static_cast<TComponent*>(owned_node)));
  EXPECT_FALSE(IsComponentLoading(static_cast<TComponent*>(nullptr)));
  EXPECT_FALSE(IsComponentLoading(&plain_owner));
}

TEST_F(NodeComponentTest, NamePathFallsBackToOwnerAndClass) {
  TComponent owner(nullptr);
  auto* node = new TTreeNode(&owner);
  EXPECT_EQ(node->GetNamePath(), "TTreeNode");
  owner.SetName("Form1");
  // With no name of its own the node shows its class, prefixed by the owner's name once there is
  // one; its own name replaces both.
  EXPECT_EQ(node->GetNamePath(), "Form1->TTreeNode");
  node->SetName("Node1");
  EXPECT_EQ(node->GetNamePath(), "Node1");
}

TEST(GetOppositeAxisTest, SwapsOnlyTheGeometricalAxes) {
  EXPECT_EQ(GetOppositeAxis(da_vertical), da_horizontal);
  EXPECT_EQ(GetOppositeAxis(da_horizontal), da_vertical);
  EXPECT_EQ(GetOppositeAxis(da_outside), da_outside);
  EXPECT_EQ(GetOppositeAxis(da_invisible), da_invisible);
}

}  // namespace
