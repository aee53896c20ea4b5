// The component hooks the filer calls: child order, owner and parent of the
// children read, and components that read or write themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "filer_fixture.h"
#include "platform/classes/object_text.h"

using namespace filer_fixture;

namespace {

// A component that keeps its children in order, as a container does.
class TNode : public TComponent {
  ZERVA_CLASS(TNode, TComponent)
  explicit TNode(TComponent* owner) : TComponent(owner) {}

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent; }
  // Re-parenting to the same parent keeps the place, as the reader re-parents
  // inherited children.
  void SetParentComponent(TComponent* value) override {
    if (value == parent) return;
    // Leaving the old parent's list first keeps a node in one kids list at a time.
    if (parent) std::erase(parent->kids, this);
    // A value that is null or not a TNode gives a null parent here, and the node then stands in no
    // list.
    parent = dynamic_cast<TNode*>(value);
    if (parent) parent->kids.push_back(this);
  }
  void GetChildren(const TGetChildProc& proc, TComponent*) override {
    for (TComponent* kid : kids) proc(kid);
  }
  // Moves a child within kids by taking it out and inserting it again, so order counts places in
  // the list without the child. With X Y Z, moving Z to 0 gives Z X Y. An order of 3 is clamped to
  // 2, the end of the two that remain. A component that is not among kids is ignored.
  void SetChildOrder(TComponent* child, int order) override {
    auto at = std::find(kids.begin(), kids.end(), child);
    if (at == kids.end()) return;
    kids.erase(at);
    order = std::clamp(order, 0, static_cast<int>(kids.size()));
    // The cast holds because the search above found child in kids, which takes in only TNode
    // pointers.
    kids.insert(kids.begin() + order, static_cast<TNode*>(child));
  }

  // Names of the children, space-separated.
  std::string Order() const {
    std::string s;
    for (TNode* kid : kids) s += (s.empty() ? "" : " ") + kid->Name();
    return s;
  }

  TNode* parent = nullptr;
  // Plain pointers in stream order. Lifetime belongs to the Owner, which may differ from the
  // parent.
  std::vector<TNode*> kids;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    // Compares addresses only, so it also works for a component already partly destroyed, when a
    // cast to TNode could fail.
    if (operation == opRemove) std::erase(kids, component);
    TComponent::Notification(component, operation);
  }
};

// Owns the children read into it and puts them into an inner client node.
class TFrameNode : public TNode {
  ZERVA_CLASS(TFrameNode, TNode)
  explicit TFrameNode(TComponent* owner) : TNode(owner), client(new TNode(this)) { client->SetName("Client"); }
  // Passes on the client's children and not the client, so the client is not streamed as a child;
  // a frame being read has already built its own.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override { client->GetChildren(proc, root); }
  TNode* client;

 protected:
  TComponent* GetChildOwner() override { return this; }
  TComponent* GetChildParent() override { return client; }
};

// Prepares itself before reading, and logs both hooks.
class TLogged : public TNode {
  ZERVA_CLASS(TLogged, TNode)
  explicit TLogged(TComponent* owner) : TNode(owner) {}
  // Shared by all instances, so a test clears it before each phase it checks.
  static std::vector<std::string> log;

 protected:
  void ReadState(TReader* reader) override {
    // Logged before the inherited call, so a parent's entry precedes those of the children read
    // within it.
    log.push_back("read " + Name() + (ComponentState().Contains(csReading) ? " reading" : "") +
                  (parent ? " in " + parent->Name() : ""));
    SetTag(0);  // a fresh start: only what the stream holds counts
    TNode::ReadState(reader);
  }
  void WriteState(TWriter* writer) override {
    log.push_back("write " + Name() + (ComponentState().Contains(csWriting) ? " writing" : ""));
    TNode::WriteState(writer);
  }
};
std::vector<std::string> TLogged::log;

ZERVA_PUBLISHED(TNode)
ZERVA_PUBLISHED(TFrameNode)
ZERVA_PUBLISHED(TLogged)

void RegisterNodes() { RegisterClasses({TNode::StaticClass(), TFrameNode::StaticClass(), TLogged::StaticClass()}); }

// A root "Root" with a child per name, in that order.
TNode* MakeNodes(const std::string& names) {
  // The root has no owner, so the caller must take charge of freeing it; the root in turn owns the
  // children.
  auto* root = new TNode(nullptr);
  root->SetName("Root");
  std::istringstream in(names);
  for (std::string name; in >> name;) {
    auto* kid = new TNode(root);
    kid->SetName(name);
    kid->SetParentComponent(root);
  }
  return root;
}

}  // namespace

TEST(ComponentStreamingTest, ChildrenReadBackOwnedByTheRootUnderTheirParent) {
  RegisterNodes();
  TOwnedPtr<TNode> source(MakeNodes("A B"));
  auto* c = new TNode(source.get());
  c->SetName("C");
  // C is owned by the root but parented in B, which tells the two relations apart after reading.
  c->SetParentComponent(source->kids[1]);
  c->SetTag(5);

  TMemoryStream binary;
  binary.WriteComponent(source.get());
  EXPECT_EQ(ToText(binary),
            "object Root: TNode\r\n"
            "  object A: TNode\r\n"
            "  end\r\n"
            "  object B: TNode\r\n"
            "    object C: TNode\r\n"
            "      Tag = 5\r\n"
            "    end\r\n"
            "  end\r\n"
            "end\r\n");

  TOwnedPtr<TComponent> read(binary.ReadComponent(nullptr));
  auto* root = dynamic_cast<TNode*>(read.get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Order(), "A B");
  auto* b = root->kids[1];
  ASSERT_EQ(b->Order(), "C");
  EXPECT_EQ(b->kids[0]->Owner(), root);
  EXPECT_EQ(b->kids[0]->parent, b);
  EXPECT_EQ(b->kids[0]->Tag(), 5);
  // A, B and C all count as owned by the root, though only A and B are in its kids.
  EXPECT_EQ(root->ComponentCount(), 3);
}

TEST(ComponentStreamingTest, ChildOwnerAndParentComeFromTheHooks) {
  RegisterNodes();
  TOwnedPtr<TNode> source(MakeNodes(""));
  auto* panel = new TFrameNode(source.get());
  panel->SetName("Panel");
  panel->SetParentComponent(source.get());
  auto* leaf = new TNode(panel);
  leaf->SetName("Leaf");
  leaf->SetParentComponent(panel->client);

  TMemoryStream binary;
  binary.WriteComponent(source.get());
  // Writing leaves the position at the end of the stream, so go back before reading.
  binary.SetPosition(0);
  TOwnedPtr<TComponent> read(binary.ReadComponent(nullptr));
  auto* root = static_cast<TNode*>(read.get());
  ASSERT_EQ(root->Order(), "Panel");
  auto* read_panel = dynamic_cast<TFrameNode*>(root->kids[0]);
  ASSERT_NE(read_panel, nullptr);
  EXPECT_EQ(read_panel->Owner(), root);
  ASSERT_EQ(read_panel->client->Order(), "Leaf");
  TNode* read_leaf = read_panel->client->kids[0];
  EXPECT_EQ(read_leaf->Owner(), read_panel);
  EXPECT_EQ(read_leaf->parent, read_panel->client);
  // Leaf belongs to Panel, and the lookup by name covers only what the root itself owns.
  EXPECT_EQ(root->FindComponent("Leaf"), nullptr);
}

TEST(ComponentStreamingTest, ChildOrderChangedFromTheAncestorSurvivesARoundTrip) {
  RegisterNodes();
  // Each order is reached from X Y Z by placing children one at a time. For Z Y X, Z to 0 gives Z
  // X Y, then Y to 1 gives Z Y X: two positions. A new N at the end needs none, as children read
  // are appended.
  struct Case {
    const char* order;
    int positions;  // children written with a position
  } cases[] = {
      {"X Y Z", 0}, {"X Y Z N", 0}, {"Y X Z", 1}, {"Z Y X", 2}, {"N X Y Z", 1}, {"Z N X Y", 2}, {"X Z Y", 1},
  };
  TOwnedPtr<TNode> ancestor(MakeNodes("X Y Z"));
  for (const Case& c : cases) {
    TOwnedPtr<TNode> descendant(MakeNodes(c.order));
    TMemoryStream binary;
    {
      // The inner block destroys the writer before binary is read, so nothing it may still hold
      // back is missed.
      TWriter writer(&binary, 4096);
      writer.WriteDescendent(descendant.get(), ancestor.get());
    }
    const std::string text = ToText(binary);
    EXPECT_EQ(std::count(text.begin(), text.end(), '['), c.positions) << c.order << "\n" << text;

    // Starts with the ancestor's children, so the reader finds X, Y and Z in place and has only N
    // to create.
    TOwnedPtr<TNode> target(MakeNodes("X Y Z"));
    binary.ReadComponent(target.get());
    EXPECT_EQ(target->Order(), c.order) << text;
  }
}

TEST(ComponentStreamingTest, ComponentsReadAndWriteThroughTheirStateHooks) {
  RegisterNodes();
  TOwnedPtr<TLogged> source(new TLogged(nullptr));
  source->SetName("Root");
  auto* kid = new TLogged(source.get());
  kid->SetName("Kid");
  kid->SetParentComponent(source.get());
  kid->SetTag(4);

  TLogged::log.clear();
  TMemoryStream binary;
  binary.WriteComponent(source.get());
  EXPECT_EQ(TLogged::log, (std::vector<std::string>{"write Root writing", "write Kid writing"}));

  TLogged::log.clear();
  binary.SetPosition(0);
  TOwnedPtr<TLogged> target(new TLogged(nullptr));
  // The source root's Tag is 0 and is not in the stream, so only the reset in ReadState can clear
  // this 9.
  target->SetTag(9);
  binary.ReadComponent(target.get());
  // Kid's entry names its parent, which shows that the parent is set before ReadState runs.
  EXPECT_EQ(TLogged::log, (std::vector<std::string>{"read Root reading", "read Kid reading in Root"}));
  EXPECT_EQ(target->Tag(), 0);
  ASSERT_EQ(target->Order(), "Kid");
  EXPECT_EQ(target->kids[0]->Tag(), 4);
}
