// Objects the library's code holds across a call out, or keeps between
// messages, without being served by them: a child or sibling a loop walks,
// a sheet a page control switches to, a part being built, what an editor
// page or a drop-down list shows. Code it calls may free any of them; held
// so, each reads as gone once it went, and its memory stays readable for
// that question alone (the sanitizer build poisons the rest).
//
//   THeld<TControl> sheet(next);        // null once the sheet went
//   sheet.needed()->Show();             // ends the operation once it went
//   for (TControl* c : Living(children)) c->Perform(notice);  // skips the gone
//
// A THeld does not own: it frees nothing (TOwnedPtr holds and frees).
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/classes/tobject.h"

template <class T>
class THeld {
 public:
  THeld() = default;
  // object must be alive (or null) when it is taken.
  THeld(T* object) : object_(object), going_(object) {}  // NOLINT: held where a plain pointer was
  THeld& operator=(T* object) {
    object_ = object;
    going_ = TGoingFlag(object);
    return *this;
  }

  // Null once the object went (or started going).
  T* get() const { return going_.going() ? nullptr : object_; }
  operator T*() const { return get(); }  // NOLINT: reads as the pointer it holds
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Whether an object was taken and went since.
  bool went() const { return object_ && going_.going(); }
  // The object, where code cannot go on without it: once it went, the
  // running operation ends (tobject.h's EndOperation).
  T* needed() const {
    if (going_.going()) [[unlikely]]
      EndOperation(going_);
    return object_;
  }
  // Whether it holds object, gone or not (a gone object's address is never
  // read through it).
  bool holds(const T* object) const { return object_ == object; }
  // Ends the running operation (EndOperation) when the object went: for
  // code that cannot go on without it.
  void EndIfWent() const {
    if (went()) EndOperation(going_);
  }

 private:
  T* object_ = nullptr;
  TGoingFlag going_;
};

// A snapshot of objects walked by code that may free any of them (or add
// and remove others): each is held, and one that went before its turn is
// skipped. Walk it once per snapshot.
template <class T>
class TLivingWalk {
 public:
  template <class Range>
  explicit TLivingWalk(const Range& range) {
    if constexpr (requires { std::size(range); }) held_.reserve(std::size(range));
    for (auto* object : range) held_.emplace_back(object);
  }

  class iterator {
   public:
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    iterator(const THeld<T>* at, const THeld<T>* end) : at_(at), end_(end) { skip(); }
    T* operator*() const { return at_->get(); }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    // Asked as each is reached: what the one before freed is passed over.
    void skip() {
      while (at_ != end_ && !at_->get()) ++at_;
    }
    const THeld<T>* at_;
    const THeld<T>* end_;
  };

  iterator begin() const { return {held_.data(), held_.data() + held_.size()}; }
  iterator end() const { return {held_.data() + held_.size(), held_.data() + held_.size()}; }

 private:
  std::vector<THeld<T>> held_;
};

// The living walk of range's objects (pointers to a class of the model).
template <class Range>
auto Living(const Range& range) {
  using Pointer = std::remove_cvref_t<decltype(*std::begin(range))>;
  return TLivingWalk<std::remove_pointer_t<Pointer>>(range);
}
