// A rows x columns matrix stored row by row; it owns its elements.
//
// Resizing discards the old elements and leaves value-initialised ones
// (null pointers, zero numbers). Not copyable.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class simple_matrix {
 public:
  simple_matrix() = default;
  simple_matrix(std::size_t rows, std::size_t columns) { resize(rows, columns); }
  simple_matrix(const simple_matrix&) = delete;
  simple_matrix& operator=(const simple_matrix&) = delete;
  simple_matrix(simple_matrix&&) noexcept = default;
  simple_matrix& operator=(simple_matrix&&) noexcept = default;

  void resize(std::size_t rows, std::size_t columns) {
    std::vector<T> fresh(rows * columns);
    data_.swap(fresh);
    rows_ = rows;
    columns_ = columns;
  }
  void clear() { resize(0, 0); }

  std::size_t rows() const { return rows_; }
  std::size_t columns() const { return columns_; }
  bool empty() const { return data_.empty(); }
  // REQUIRES: row < rows(), column < columns().
  T& operator()(std::size_t row, std::size_t column) { return data_[row * columns_ + column]; }
  const T& operator()(std::size_t row, std::size_t column) const {
    return data_[row * columns_ + column];
  }

 private:
  std::vector<T> data_;
  std::size_t rows_ = 0;
  std::size_t columns_ = 0;
};
