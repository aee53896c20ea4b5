// Intrusive circular doubly linked lists.
//
// A PDList::Node is a pair of links; a node in no list points to itself both
// ways, and a node unlinks itself when it is destroyed. PDList is a list head
// that does not own its nodes: destroying the list unlinks every node and
// passes it to the list's callback, if any. incdlist<T, Link> is a list of T
// whose node is the incdlist_node member `Link` of T (or of a base of T).
// Nothing here is thread-safe.
#pragma once

#include <bit>
#include <cstddef>
#include <iterator>

class PDList {
 public:
  class Node {
   public:
    Node() noexcept : next_(this), prev_(this) {}
    // A copy is in no list.
    Node(const Node&) noexcept : Node() {}
    Node& operator=(const Node&) noexcept { return *this; }
    ~Node() { unlink(); }

    // Joins the neighbours and becomes self-linked; no effect when in no list.
    void unlink() noexcept {
      next_->prev_ = prev_;
      prev_->next_ = next_;
      next_ = prev_ = this;
    }
    bool linked() const { return next_ != this; }
    Node* next() const { return next_; }
    Node* prev() const { return prev_; }

   private:
    friend class PDList;
    Node* next_;
    Node* prev_;
  };

  using callback = void (*)(Node*);

  explicit PDList(callback on_remove = nullptr) : on_remove_(on_remove) {}
  PDList(const PDList&) = delete;
  PDList& operator=(const PDList&) = delete;
  ~PDList() { remove(head_.next_, &head_, on_remove_); }

  bool empty() const { return !head_.linked(); }
  // Both move the node here from any list it is in.
  void push_front(Node& node) noexcept { insert_before(head_.next_, node); }
  void push_back(Node& node) noexcept { insert_before(&head_, node); }
  // The first node, or head() when the list is empty.
  Node* first() const { return head_.next_; }
  // The head ends a walk along next().
  const Node* head() const { return &head_; }

  // Unlinks the nodes from `first` up to, not including, `last`, making each
  // self-linked and passing it to `fn` when not null (which may destroy it);
  // then joins `first`'s former predecessor and `last`. Returns the count.
  static std::size_t remove(Node* first, Node* last, callback fn) {
    Node* before = first->prev_;
    std::size_t n = 0;
    for (Node* p = first; p != last; ++n) {
      Node* next = p->next_;
      p->next_ = p->prev_ = p;
      if (fn) fn(p);
      p = next;
    }
    before->next_ = last;
    last->prev_ = before;
    return n;
  }

 private:
  static void insert_before(Node* pos, Node& node) noexcept {
    node.unlink();
    node.next_ = pos;
    node.prev_ = pos->prev_;
    pos->prev_->next_ = &node;
    pos->prev_ = &node;
  }

  Node head_;
  callback on_remove_;
};

class incdlist_node : public PDList::Node {};

template <class T, auto Link>
class incdlist : public PDList {
  // Link may name a member of a base of T; it converts to a member of T.
  static constexpr incdlist_node T::*kMember = Link;
  static_assert(sizeof(kMember) == sizeof(std::ptrdiff_t));

 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    iterator() = default;
    T& operator*() const { return item_of(pos_); }
    T* operator->() const { return &item_of(pos_); }
    iterator& operator++() {
      pos_ = pos_->next();
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      pos_ = pos_->next();
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.pos_ == b.pos_; }

   private:
    friend class incdlist;
    explicit iterator(const Node* pos) : pos_(const_cast<Node*>(pos)) {}
    Node* pos_ = nullptr;
  };

  using PDList::PDList;

  void push_front(T& item) noexcept { PDList::push_front(item.*kMember); }
  void push_back(T& item) noexcept { PDList::push_back(item.*kMember); }

  iterator begin() const { return iterator(first()); }
  iterator end() const { return iterator(head()); }

  // The element that holds `node`. REQUIRES: `node` is the Link member of a T.
  static T& item_of(Node* node) {
    auto* link = static_cast<incdlist_node*>(node);
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(link) - member_offset());
  }

 private:
  // Under the x86-64 C++ ABI a data member pointer holds the member's offset,
  // which works for classes that offsetof does not accept (virtual functions).
  static std::ptrdiff_t member_offset() { return std::bit_cast<std::ptrdiff_t>(kMember); }
};
