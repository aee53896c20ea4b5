// The library's associative container: a chained hash table.
//
// Bucket counts are primes from a fixed table; a table grows when no more
// than a third of its buckets are untouched since the last rehash (a bucket is
// touched when it receives an entry; erasing does not untouch it). Entries are
// taken from a pool of chunks of 11 nodes and reused after erase; chunk memory
// goes back only when the table dies. Every bucket and entry is threaded into
// one list, so iteration walks bucket by bucket, newest entry first within a
// bucket, without an index. An iterator keeps pointing at its entry until the
// entry is erased or the table is reset: a rehash relinks nodes but never
// moves them (walking on after a rehash follows the new order).
//
// The table owns its entries. It is not thread-safe: the Mutex policy is a
// base so that an owner can guard the table, the table itself never locks.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "support/pvarn/elf_hash.h"
#include "support/pvarn/mutex.h"

namespace pvarn {

// Bucket count for a size hint: the first table prime above the hint, or the
// largest prime for hints of 3221225473 and more.
std::size_t hashtable_bucket_count(std::size_t hint);

// Default hash functor. Key types of other layers add their own specialisations.
template <class Key>
struct hash_fn;

template <>
struct hash_fn<std::string> {
  std::uint32_t operator()(const std::string& text) const { return elf_hash(text.data(), text.size()); }
};

template <>
struct hash_fn<const char*> {
  std::uint32_t operator()(const char* text) const { return elf_hash(text); }
};

template <std::integral Key>
struct hash_fn<Key> {
  std::uint32_t operator()(Key key) const { return static_cast<std::uint32_t>(key); }
};

template <class Key, class Value>
using hashtable_entry = std::pair<const Key, Value>;

// A bucket word or an entry's link word. A bucket word has bit 0 set once the
// bucket is touched; it points to the bucket's first entry, or to the next
// bucket word when the bucket is empty. An entry's link points to the next
// entry of its bucket, or to the bucket word after its bucket. The word after
// the last bucket points to itself and ends iteration.
struct bucket_list_item {
  std::uintptr_t link;
};

struct bucket_list_node : bucket_list_item {
  std::uint32_t hash;  // full hash of the key; rehash never recomputes it
};

template <class Key, class Value>
struct hashtable_node : bucket_list_node {
  hashtable_node(std::uint32_t h, const Key& key, const Value& value)
      : bucket_list_node{{0}, h}, entry(key, value) {}
  hashtable_entry<Key, Value> entry;
};

// Pool of fixed-size nodes: a free list over chunks of 11 nodes.
template <class Node>
class entry_allocator {
 public:
  entry_allocator() = default;
  entry_allocator(const entry_allocator&) = delete;
  entry_allocator& operator=(const entry_allocator&) = delete;
  ~entry_allocator() {
    while (chunks_) delete std::exchange(chunks_, chunks_->prev);
  }

  // Raw storage for one node: the last freed node first, else the newest chunk.
  void* take() {
    if (free_) return std::exchange(free_, free_->next);
    if (used_ == kNodesPerChunk) {
      chunks_ = new chunk(chunks_);
      used_ = 0;
    }
    return chunks_->slots + sizeof(Node) * used_++;
  }

  // REQUIRES: the node living in `slot` has been destroyed.
  void give_back(void* slot) { free_ = ::new (slot) free_slot{free_}; }

 private:
  static constexpr std::size_t kNodesPerChunk = 11;
  struct free_slot {
    free_slot* next;
  };
  struct chunk {
    explicit chunk(chunk* older) : prev(older) {}
    chunk* prev;
    alignas(Node) std::byte slots[kNodesPerChunk * sizeof(Node)];
  };
  static_assert(sizeof(Node) >= sizeof(free_slot) && alignof(Node) >= alignof(free_slot));

  free_slot* free_ = nullptr;
  chunk* chunks_ = nullptr;
  std::size_t used_ = kNodesPerChunk;  // "full", so that the first node allocates the first chunk
};

template <class Key, class Value, class Hash = hash_fn<Key>, class Eq = std::equal_to<Key>,
          class Mutex = PVoidMutex>
class hashtable : public Mutex {
  using node = hashtable_node<Key, Value>;

  template <bool Const>
  class basic_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = hashtable_entry<Key, Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;

    basic_iterator() = default;
    template <bool C>
      requires(Const && !C)
    basic_iterator(const basic_iterator<C>& other) : pos_(other.pos_) {}  // NOLINT: iterator to const_iterator

    reference operator*() const { return static_cast<node*>(pos_)->entry; }
    pointer operator->() const { return &static_cast<node*>(pos_)->entry; }
    basic_iterator& operator++() {
      pos_ = skip_buckets(target(pos_->link));
      return *this;
    }
    basic_iterator operator++(int) {
      basic_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const basic_iterator& a, const basic_iterator& b) { return a.pos_ == b.pos_; }

   private:
    friend class hashtable;
    template <bool>
    friend class basic_iterator;
    explicit basic_iterator(bucket_list_item* pos) : pos_(pos) {}
    bucket_list_item* pos_ = nullptr;
  };

 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = hashtable_entry<Key, Value>;
  using iterator = basic_iterator<false>;
  using const_iterator = basic_iterator<true>;

  explicit hashtable(std::size_t size_hint = 0)
    requires(std::is_class_v<Hash> && std::is_class_v<Eq>)
      : hashtable(Hash(), Eq(), size_hint) {}
  // For function-pointer or stateful functors.
  hashtable(Hash hash, Eq eq, std::size_t size_hint = 0)
      : hash_(std::move(hash)), eq_(std::move(eq)),
        bucket_count_(hashtable_bucket_count(size_hint)),
        buckets_(new_buckets(bucket_count_)),
        untouched_(bucket_count_) {}

  hashtable(const hashtable&) = delete;
  hashtable& operator=(const hashtable&) = delete;
  ~hashtable() { destroy_entries(); }

  iterator find(const Key& key) { return iterator(locate(key, hash_of(key))); }
  const_iterator find(const Key& key) const {
    return const_iterator(const_cast<hashtable*>(this)->locate(key, hash_of(key)));
  }

  // Inserts only when the key is absent. Returns the entry of the key and
  // whether it was inserted; an existing entry keeps its value.
  std::pair<iterator, bool> insert(const Key& key, const Value& value) {
    const std::uint32_t h = hash_of(key);
    bucket_list_item* pos = locate(key, h);
    if (pos != end_word()) return {iterator(pos), false};

    void* slot = pool_.take();
    node* e;
    try {
      e = ::new (slot) node(h, key, value);
    } catch (...) {
      pool_.give_back(slot);
      throw;
    }
    bucket_list_item& bucket = buckets_[bucket_of(h, bucket_count_)];
    e->link = bucket.link & ~kTouched;
    if (!(bucket.link & kTouched)) --untouched_;
    bucket.link = word_of(e) | kTouched;
    ++size_;
    if (3 * untouched_ <= bucket_count_) {
      try {
        rehash();
      } catch (const std::bad_alloc&) {
        // The entry is in and the table stays sound, only fuller; the next insert tries again.
      }
    }
    return {iterator(e), true};
  }

  // Removes the key's entry; its node is reused by the next insert.
  bool erase(const Key& key) {
    const std::uint32_t h = hash_of(key);
    bucket_list_item* prev = &buckets_[bucket_of(h, bucket_count_)];
    const bucket_list_item* stop = prev + 1;
    for (bucket_list_item* p = target(prev->link); p != stop; prev = p, p = target(p->link)) {
      node* e = static_cast<node*>(p);
      if (e->hash == h && eq_(key, e->entry.first)) {
        prev->link = e->link | (prev->link & kTouched);
        --size_;
        destroy(e);
        return true;
      }
    }
    return false;
  }

  // Destroys every entry and starts again with the bucket count of the hint.
  // Returns the number of entries there were.
  std::size_t reset(std::size_t size_hint = 0) {
    const std::size_t n = hashtable_bucket_count(size_hint);
    auto fresh = new_buckets(n);
    destroy_entries();
    buckets_ = std::move(fresh);
    bucket_count_ = n;
    untouched_ = n;
    return std::exchange(size_, 0);
  }

  std::size_t size() const { return size_; }
  std::size_t bucket_count() const { return bucket_count_; }

  iterator begin() { return iterator(skip_buckets(&buckets_[0])); }
  iterator end() { return iterator(end_word()); }
  const_iterator begin() const { return const_cast<hashtable*>(this)->begin(); }
  const_iterator end() const { return const_cast<hashtable*>(this)->end(); }

 private:
  static constexpr std::uintptr_t kTouched = 1;

  static std::uintptr_t word_of(const bucket_list_item* p) { return reinterpret_cast<std::uintptr_t>(p); }
  static bucket_list_item* target(std::uintptr_t word) {
    return reinterpret_cast<bucket_list_item*>(word & ~kTouched);
  }
  // A bucket word is touched or points to the word right after it; an entry's
  // link never does either, and the end word points to itself.
  static bool is_bucket_word(const bucket_list_item* p) {
    return (p->link & kTouched) || p->link == word_of(p + 1);
  }
  static bucket_list_item* skip_buckets(bucket_list_item* p) {
    while (is_bucket_word(p)) p = target(p->link);
    return p;
  }

  static std::unique_ptr<bucket_list_item[]> new_buckets(std::size_t n) {
    std::unique_ptr<bucket_list_item[]> words(new bucket_list_item[n + 1]);
    for (std::size_t i = 0; i < n; ++i) words[i].link = word_of(&words[i + 1]);
    words[n].link = word_of(&words[n]);
    return words;
  }

  // Bucket counts are below 2^32: a 32-bit division is enough, and faster.
  static std::size_t bucket_of(std::uint32_t h, std::size_t bucket_count) {
    return h % static_cast<std::uint32_t>(bucket_count);
  }
  std::uint32_t hash_of(const Key& key) const { return static_cast<std::uint32_t>(hash_(key)); }
  bucket_list_item* end_word() const { return &buckets_[bucket_count_]; }

  // The entry of the key, or the end word.
  bucket_list_item* locate(const Key& key, std::uint32_t h) const {
    bucket_list_item* bucket = &buckets_[bucket_of(h, bucket_count_)];
    const bucket_list_item* stop = bucket + 1;
    for (bucket_list_item* p = target(bucket->link); p != stop; p = target(p->link)) {
      const node* e = static_cast<const node*>(p);
      if (e->hash == h && eq_(key, e->entry.first)) return p;
    }
    return end_word();
  }

  // Moves to the bucket count for twice the entry count; when that is the
  // current count, only the empty buckets become untouched again.
  void rehash() {
    const std::size_t n = hashtable_bucket_count(2 * size_);
    if (n == bucket_count_) {
      for (std::size_t i = 0; i < n; ++i) {
        bucket_list_item& b = buckets_[i];
        if (b.link == (word_of(&b + 1) | kTouched)) {
          b.link = word_of(&b + 1);
          ++untouched_;
        }
      }
      return;
    }
    auto fresh = new_buckets(n);
    std::size_t untouched = n;
    for (std::size_t i = 0; i < bucket_count_; ++i) {
      const bucket_list_item* stop = &buckets_[i + 1];
      for (bucket_list_item* p = target(buckets_[i].link); p != stop;) {
        node* e = static_cast<node*>(p);
        p = target(p->link);
        bucket_list_item& b = fresh[bucket_of(e->hash, n)];
        e->link = b.link & ~kTouched;
        if (!(b.link & kTouched)) --untouched;
        b.link = word_of(e) | kTouched;
      }
    }
    buckets_ = std::move(fresh);
    bucket_count_ = n;
    untouched_ = untouched;
  }

  void destroy(node* e) {
    e->~node();
    pool_.give_back(e);
  }

  // Leaves the bucket words dangling: callers replace or free the array.
  void destroy_entries() {
    for (std::size_t i = 0; i < bucket_count_; ++i) {
      const bucket_list_item* stop = &buckets_[i + 1];
      for (bucket_list_item* p = target(buckets_[i].link); p != stop;) {
        node* e = static_cast<node*>(p);
        p = target(p->link);
        destroy(e);
      }
    }
  }

  entry_allocator<node> pool_;
  [[no_unique_address]] Hash hash_;
  [[no_unique_address]] Eq eq_;
  std::size_t bucket_count_;
  std::unique_ptr<bucket_list_item[]> buckets_;  // bucket_count_ words plus the end word
  std::size_t size_ = 0;
  std::size_t untouched_;
};

}  // namespace pvarn
