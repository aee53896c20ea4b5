// A matrix of `rows` rows stored as separately counted columns, so that
// several matrices can share columns (a projection takes some columns of
// another matrix without copying values). Column storage is left
// uninitialised; a matrix of 0 rows has columns without storage. T is a plain
// value type (no constructor or destructor runs).
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/data/simple_vector.h"
#include "engine/data/column_memory.h"
#include "support/pvarn/smart_ptr.h"

template <class T>
class flex_matrix {
  static_assert(std::is_trivial_v<T>);

 public:
  // One column's values, freed with the column's last holder.
  class column_data_t : public PTRefCountImp<PInterlockedCounter> {
   public:
    explicit column_data_t(unsigned rows)
        : values_(rows ? static_cast<T*>(KVOLAP::allocate_column_memory(std::size_t{rows} * sizeof(T)))
                       : nullptr,
                  free_values{rows}),
          rows_(rows) {}
    T* begin() const { return values_.get(); }
    T* end() const { return values_.get() + rows_; }

   private:
    struct free_values {
      unsigned rows;
      void operator()(T* p) const { KVOLAP::free_column_memory(p, std::size_t{rows} * sizeof(T)); }
    };
    std::unique_ptr<T, free_values> values_;
    unsigned rows_;
  };

  flex_matrix(unsigned row_count, unsigned column_count) : rows(row_count) {
    for (unsigned i = 0; i < column_count; ++i) append_column();
  }
  // Shares the listed columns of the source, in the list's order.
  flex_matrix(const flex_matrix& source, const simple_vector<int>& list) : rows(source.rows) {
    columns.reserve(list.size());
    data.reserve(list.size());
    for (int c : list) {
      columns.push_back(source.columns[c]);
      data.push_back(source.data[c]);
    }
  }

  // Appends a new column and answers its values.
  simple_slice<T> append_column() {
    columns.reserve(columns.size() + 1);
    data.reserve(data.size() + 1);
    PTDirectSmartPtr<column_data_t> column(new column_data_t(rows));
    columns.push_back(column);
    data.push_back(column->begin());
    return {column->begin(), column->end()};
  }

  unsigned rows;
  std::vector<PTDirectSmartPtr<column_data_t>> columns;
  std::vector<T*> data;  // entry i is the storage of columns[i]
};
