// Weak references: values that tell whether the object they were made from
// is still alive, without that object keeping a list of its referrers.
//
// A weakly referenceable class embeds a TWeakRefHolder<Root>, where Root is
// the class that declares the holder; all its subclasses share Root's proxy
// pool. The first weak reference to an object gives it a proxy from the pool;
// when the object dies the holder retires the proxy (its generation moves
// on), so every reference made earlier stays dead even after the proxy is
// handed to another object. Proxies and their chunks are never freed.
//
// The declaring class exposes its holder:
//   class TFoo : public TObject {
//    public:
//     using wref_root = TFoo;
//     WRefPassive::TWeakRefHolder<TFoo> wref_holder{this};
//   };
// Main thread only: the pools take no lock.
#pragma once

#include <cstdint>

#include "platform/rtl/exception.h"

// Raised where a handle outlives the state it describes.
class EOutOfDateObject : public Exception {
 public:
  using Exception::Exception;
};

// Raised by TWeakRefBase::get for a reference whose object is gone.
class EDeletedObject : public EOutOfDateObject {
 public:
  EDeletedObject();
};

namespace WRefPassive {

template <class T>
class TWeakRefProxy {
 public:
  // The proxy every holder starts at; never released, never changes.
  static TWeakRefProxy* null_proxy() {
    static TWeakRefProxy proxy;
    return &proxy;
  }

  // A proxy for a new referent: the most recently retired one, else a fresh
  // slot (generation 0). The caller sets the object.
  static TWeakRefProxy* allocate() {
    Pool& pool = pool_instance();
    if (TWeakRefProxy* head = pool.free_head) {
      pool.free_head = head->next_free;
      head->object = nullptr;
      return head;
    }
    if (pool.current->next) pool.current = pool.current->next;
    if (pool.current->used == kChunkSize) {
      auto* chunk = new MemChunk();  // zero-filled: fresh proxies start at generation 0
      pool.current->next = chunk;
      pool.current = chunk;
    }
    return &pool.current->slots[pool.current->used++];
  }

  // Retires a proxy: its references die, and it heads the free list.
  static void release(TWeakRefProxy* proxy) {
    if (!proxy) return;
    Pool& pool = pool_instance();
    ++proxy->generation;
    proxy->next_free = pool.free_head;
    pool.free_head = proxy;
  }

  union {
    T* object = nullptr;          // the referent while attached
    TWeakRefProxy* next_free;     // the next retired proxy while on the free list
  };
  uint32_t generation = 0;

 private:
  static constexpr int kChunkSize = 125;

  struct MemChunk {
    MemChunk* next;
    int used;
    TWeakRefProxy slots[kChunkSize];
  };

  struct Pool {
    TWeakRefProxy* free_head = nullptr;
    MemChunk* current = nullptr;
  };

  static Pool& pool_instance() {
    static MemChunk first{};
    static Pool pool{nullptr, &first};
    return pool;
  }
};

// The proxy pointer inside each weakly referenceable object.
template <class T>
class TWeakRefHolder {
 public:
  explicit TWeakRefHolder(T* owner) : owner_(owner) {}
  TWeakRefHolder(const TWeakRefHolder&) = delete;
  TWeakRefHolder& operator=(const TWeakRefHolder&) = delete;
  // Retires the proxy when a reference was ever made.
  ~TWeakRefHolder() {
    if (proxy_->object) TWeakRefProxy<T>::release(proxy_);
  }

  // The object's proxy, taken from the pool on first use.
  TWeakRefProxy<T>* proxy() {
    if (!proxy_->object) {
      proxy_ = TWeakRefProxy<T>::allocate();
      proxy_->object = owner_;
    }
    return proxy_;
  }

 private:
  T* owner_;
  TWeakRefProxy<T>* proxy_ = TWeakRefProxy<T>::null_proxy();
};

// A weak reference to a T (T or a base of it declares the holder).
template <class T>
class TWeakRefBase {
 public:
  using Root = typename T::wref_root;

  TWeakRefBase() : TWeakRefBase(nullptr) {}
  TWeakRefBase(T* object) {
    if (object) {
      proxy_ = static_cast<Root*>(object)->wref_holder.proxy();
    } else {
      proxy_ = TWeakRefProxy<Root>::null_proxy();
    }
    generation_ = proxy_->generation;
  }

  // The referent, or null when it is gone (or the reference was made from null).
  T* peek() const { return generation_ == proxy_->generation ? static_cast<T*>(proxy_->object) : nullptr; }
  // The referent; EDeletedObject when it is gone.
  T* get() const {
    T* object = peek();
    if (!object) throw EDeletedObject();
    return object;
  }
  bool alive() const { return peek() != nullptr; }

  friend bool operator==(const TWeakRefBase& a, const TWeakRefBase& b) { return a.peek() == b.peek(); }

 private:
  TWeakRefProxy<Root>* proxy_;
  uint32_t generation_;
};

template <class T>
class TReference {};

// The form the notification chains hold their clients in.
template <class T, class Tag = TReference<T>>
class TWeakReference : public TWeakRefBase<T> {
 public:
  using TWeakRefBase<T>::TWeakRefBase;
};

}  // namespace WRefPassive
