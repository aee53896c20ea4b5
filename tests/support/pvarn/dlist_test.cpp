/*
 * Checks two intrusive lists, whose links are part of the elements, so that linking allocates
 * nothing and elements belong to the caller. The typed list finds an element from its link member;
 * the plain one works on bare nodes and can report removed nodes to a callback. The tests follow
 * what happens when a node, or the list itself, goes away first.
 */
#include "support/pvarn/dlist.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// A polymorphic element whose link lies in a base, at no fixed offset.
struct Listener {
  virtual ~Listener() = default;
  int id = 0;
  incdlist_node link;
};

// The string base comes first, so the Listener part and its link do not start where the whole
// object does; going from node to element has to allow for that.
struct NamedListener : std::string, Listener {
  explicit NamedListener(int n) : std::string("listener"), Listener() { id = n; }
};

using Listeners = incdlist<NamedListener, &Listener::link>;
static_assert(std::forward_iterator<Listeners::iterator>);

std::vector<int> ids(const Listeners& list) {
  std::vector<int> out;
  for (const NamedListener& l : list) out.push_back(l.id);
  return out;
}

TEST(Incdlist, LinksElementsThroughAMemberNode) {
  NamedListener a(1), b(2), c(3);
  Listeners list;
  EXPECT_TRUE(list.empty());
  list.push_back(a);
  list.push_back(b);
  list.push_front(c);
  EXPECT_EQ(ids(list), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(&Listeners::item_of(a.link.next()), &b);

  // Pushing a linked element moves it.
  list.push_back(c);
  EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3}));
}

TEST(Incdlist, NodesUnlinkThemselvesAndTheListUnlinksTheRest) {
  // These two are declared outside the list's scope, so they outlive it and can show that its
  // destructor unlinked them. b below dies first and must take itself out.
  NamedListener a(1), c(3);
  {
    Listeners list;
    list.push_back(a);
    {
      NamedListener b(2);
      list.push_back(b);
      list.push_back(c);
      EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3}));
    }
    EXPECT_EQ(ids(list), (std::vector<int>{1, 3}));
    c.link.unlink();
    c.link.unlink();  // a second unlink changes nothing
    EXPECT_EQ(ids(list), (std::vector<int>{1}));
    // Linked again so that the list still holds both outer elements when it is destroyed.
    list.push_back(c);
  }
  EXPECT_FALSE(a.link.linked());
  EXPECT_FALSE(c.link.linked());
}

// The callback is a plain function with no context argument, so it records into this global, which
// a test must clear before use.
std::vector<PDList::Node*> removed;
void record(PDList::Node* node) { removed.push_back(node); }

TEST(PDList, RemoveUnlinksARangeAndJoinsItsEnds) {
  PDList::Node n[5];
  PDList list;
  for (auto& node : n) list.push_back(node);

  removed.clear();
  // The second node ends the range and stays linked: nodes 1 to 3 go, which makes three.
  EXPECT_EQ(PDList::remove(&n[1], &n[4], record), 3u);
  EXPECT_EQ(removed, (std::vector<PDList::Node*>{&n[1], &n[2], &n[3]}));
  for (int i : {1, 2, 3}) EXPECT_FALSE(n[i].linked());
  EXPECT_EQ(n[0].next(), &n[4]);
  EXPECT_EQ(n[4].prev(), &n[0]);

  EXPECT_EQ(PDList::remove(&n[4], &n[4], nullptr), 0u);  // empty range
  EXPECT_EQ(n[0].next(), &n[4]);
  // The last node's next is the list's head, so the list forms a ring.
  EXPECT_EQ(n[4].next(), list.head());
}

TEST(PDList, DestroyingTheListPassesEachNodeToItsCallback) {
  PDList::Node n[3];
  removed.clear();
  {
    PDList list(record);
    for (auto& node : n) list.push_back(node);
  }
  EXPECT_EQ(removed, (std::vector<PDList::Node*>{&n[0], &n[1], &n[2]}));
  for (auto& node : n) EXPECT_FALSE(node.linked());
}

}  // namespace
