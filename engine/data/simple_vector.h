// Small arrays of the engine.
//
// simple_slice<T> is a pair of positions over elements it does not own;
// simple_vector<T> owns its elements; simple_index is an owned array of int
// indexes; simple_ivector<T> is an array of pointers that deletes the pointed-to
// elements while its owning flag is set. None of them is copyable except the
// slice, which copies the positions only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class simple_slice {
 public:
  simple_slice() = default;
  simple_slice(T* first, T* last) : first_(first), last_(last) {}
  simple_slice(T* first, std::size_t n) : first_(first), last_(first + n) {}

  T* begin() const { return first_; }
  T* end() const { return last_; }
  std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
  bool empty() const { return first_ == last_; }
  T& operator[](std::size_t i) const { return first_[i]; }

 private:
  T* first_ = nullptr;
  T* last_ = nullptr;
};

template <class T>
class simple_vector {
 public:
  simple_vector() = default;
  // n default-initialised elements (left uninitialised for plain types).
  explicit simple_vector(std::size_t n) : data_(n ? new T[n] : nullptr), size_(n) {}
  simple_vector(std::initializer_list<T> values) : simple_vector(values.begin(), values.end()) {}
  // A copy of the elements of [first, last).
  template <class Iterator>
  simple_vector(Iterator first, Iterator last)
      : simple_vector(static_cast<std::size_t>(std::distance(first, last))) {
    std::copy(first, last, data_.get());
  }
  simple_vector(simple_vector&&) noexcept = default;
  simple_vector& operator=(simple_vector&&) noexcept = default;

  T* begin() const { return data_.get(); }
  T* end() const { return data_.get() + size_; }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) const { return data_[i]; }
  simple_slice<T> slice() const { return {begin(), end()}; }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};

using simple_index = simple_vector<int>;

template <class T>
class simple_ivector {
 public:
  explicit simple_ivector(std::size_t n = 0) : items_(n, nullptr) {}
  simple_ivector(const simple_ivector&) = delete;
  simple_ivector& operator=(const simple_ivector&) = delete;
  ~simple_ivector() { clear(); }

  // Deletes the owned elements (when owning) and leaves every entry null.
  void clear() {
    for (T*& p : items_) {
      if (owning_) delete p;
      p = nullptr;
    }
  }
  void set_owning(bool owning) { owning_ = owning; }
  // Deletes the element at i (when owning) and leaves the entry null.
  void release(std::size_t i) {
    if (owning_) delete items_[i];
    items_[i] = nullptr;
  }

  std::size_t size() const { return items_.size(); }
  T*& operator[](std::size_t i) { return items_[i]; }
  T* operator[](std::size_t i) const { return items_[i]; }

 private:
  std::vector<T*> items_;
  bool owning_ = true;
};
