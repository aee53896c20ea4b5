// value_guard_t: saves a variable's value and writes it back when the scope
// ends, also during exception unwinding.
#pragma once

#include <utility>

template <class T>
class value_guard_t {
 public:
  explicit value_guard_t(T& variable) : variable_(&variable), saved_(variable) {}
  value_guard_t(const value_guard_t&) = delete;
  value_guard_t& operator=(const value_guard_t&) = delete;
  ~value_guard_t() noexcept(false) { *variable_ = std::move(saved_); }

 private:
  T* variable_;
  T saved_;
};
