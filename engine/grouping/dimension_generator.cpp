// Dimension generation: a column's records become codes (the rank of each
// record's value among the column's distinct values, ascending) plus the
// array of those distinct values. Every strategy yields the same result; they
// differ in speed. Loops over records run on plain chunk arrays with the
// concrete value type, never a virtual call per value.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/data/dataset_impl.h"
#include "engine/grouping/hyper_cube.h"
#include "support/pvarn/bitarray.h"

namespace KVOLAP {
namespace {

using Column = DatasetImpl::Column;

class dim_generator_t {
 public:
  explicit dim_generator_t(const Column& column) : column_(column) {}
  dim_generator_t(const dim_generator_t&) = delete;
  dim_generator_t& operator=(const dim_generator_t&) = delete;
  virtual ~dim_generator_t() = default;
  // Writes the codes of the records 0 .. codes.size() - 1; answers the values.
  virtual DataArray generate(const simple_slice<int>& codes) = 0;

 protected:
  // Calls f(record number, value address) for every record of the slice.
  template <class F>
  void for_each_value(std::size_t n, F&& f) const {
    const unsigned size = column_.value_size();
    column_.pages.for_each_chunk(static_cast<unsigned>(n),
                                 [&](const unsigned char* chunk, unsigned first, unsigned m) {
                                   for (unsigned i = 0; i < m; ++i)
                                     f(first + i, chunk + static_cast<std::size_t>(i) * size);
                                 });
  }

  const Column& column_;
};

// Any value type, through the column's comparator (of class Cmp): sorts the
// record numbers; the representative of a code is the last record of its run.
template <class Cmp>
class generate_dimension_any final : public dim_generator_t {
 public:
  using dim_generator_t::dim_generator_t;
  DataArray generate(const simple_slice<int>& codes) override {
    const std::size_t n = codes.size();
    DataArray result;
    result.element_size = column_.value_size();
    if (n == 0) return result;
    const Cmp& cmp = static_cast<const Cmp&>(*column_.comparator);
    auto value = [&](int r) { return column_.at(static_cast<unsigned>(r)); };
    simple_index p(n);
    fill_sequence(p.slice(), 0);
    std::sort(p.begin(), p.end(), [&](int a, int b) { return cmp.less(value(a), value(b)); });
    int d = 0;
    for (std::size_t i = 1; i < n; ++i) {
      codes[static_cast<std::size_t>(p[i - 1])] = d;
      if (cmp.less(value(p[i - 1]), value(p[i]))) p[static_cast<std::size_t>(d++)] = p[i - 1];
    }
    codes[static_cast<std::size_t>(p[n - 1])] = d;
    p[static_cast<std::size_t>(d)] = p[n - 1];
    result.element_count = static_cast<std::uint32_t>(d + 1);
    result.area_size = result.element_size * result.element_count;
    result.allocate(result.area_size);
    for (std::uint32_t i = 0; i < result.element_count; ++i)
      std::memcpy(result.data() + i * result.element_size, value(p[i]), result.element_size);
    return result;
  }
};

// A single number of type T: one pass collects the distinct values in an
// open-addressing table (codes receive first-seen ids), then only the
// distinct values are sorted and the ids turned into ranks.
template <class T>
class generate_dimension_scalar final : public dim_generator_t {
  using Cmp = ScalarDataComparator<T>;

 public:
  using dim_generator_t::dim_generator_t;
  DataArray generate(const simple_slice<int>& codes) override {
    for_each_value(codes.size(), [&](unsigned r, const unsigned char* address) {
      codes[r] = static_cast<int>(id_of(Cmp::load(address)));
    });
    const std::size_t k = distinct_.size();
    std::vector<std::uint32_t> order(k);
    for (std::size_t i = 0; i < k; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return Cmp::less_values(distinct_[a], distinct_[b]);
    });
    std::vector<int> rank(k);
    DataArray result;
    result.element_size = sizeof(T);
    result.element_count = static_cast<std::uint32_t>(k);
    result.area_size = static_cast<std::uint32_t>(k * sizeof(T));
    result.allocate(result.area_size);
    for (std::size_t i = 0; i < k; ++i) {
      rank[order[i]] = static_cast<int>(i);
      std::memcpy(result.data() + i * sizeof(T), &distinct_[order[i]], sizeof(T));
    }
    for (int& c : codes) c = rank[static_cast<std::size_t>(c)];
    return result;
  }

 private:
  std::size_t slot_of(T v) const { return (Cmp::hash_value(v) * 0x9E3779B1u) >> (32 - bits_); }

  // The id of the value, a new one for a value not seen before.
  std::uint32_t id_of(T v) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = slot_of(v);
    for (; slots_[s]; s = (s + 1) & mask)
      if (Cmp::equal_values(distinct_[slots_[s] - 1], v)) return slots_[s] - 1;
    distinct_.push_back(v);
    const auto id = static_cast<std::uint32_t>(distinct_.size() - 1);
    slots_[s] = id + 1;
    if (2 * distinct_.size() > slots_.size()) grow();
    return id;
  }

  void grow() {
    ++bits_;
    slots_.assign(std::size_t{1} << bits_, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t id = 0; id < distinct_.size(); ++id) {
      std::size_t s = slot_of(distinct_[id]);
      while (slots_[s]) s = (s + 1) & mask;
      slots_[s] = static_cast<std::uint32_t>(id + 1);
    }
  }

  std::vector<T> distinct_;
  unsigned bits_ = 6;
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(64, 0);  // id + 1, 0 when empty
};

// Pooled texts: sorts only the pool's distinct texts, writes each one's rank
// into its code word and reads a record's code from the word before its
// pointer. The array holds copies of the texts behind its pointers.
class generate_dimension_string final : public dim_generator_t {
 public:
  using dim_generator_t::dim_generator_t;
  DataArray generate(const simple_slice<int>& codes) override {
    const StringTable& pool = column_.pool;
    std::vector<const char*> texts;
    texts.reserve(pool.size());
    for (const auto& block : pool) texts.push_back(block->text());
    std::sort(texts.begin(), texts.end(),
              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    std::size_t chars = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      StringTable::code_of(texts[i]) = static_cast<std::int32_t>(i);
      chars += std::strlen(texts[i]) + 1;
    }
    DataArray result;
    result.element_size = sizeof(const char*);
    result.element_count = static_cast<std::uint32_t>(texts.size());
    result.area_size =
        static_cast<std::uint32_t>((texts.size() * sizeof(const char*) + 15) / 16 * 16);
    result.allocate(result.area_size + chars);
    char* text = reinterpret_cast<char*>(result.data() + result.area_size);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::size_t n = std::strlen(texts[i]) + 1;
      std::memcpy(text, texts[i], n);
      std::memcpy(result.data() + i * sizeof(const char*), &text, sizeof text);
      text += n;
    }
    for_each_value(codes.size(), [&](unsigned r, const unsigned char* address) {
      codes[r] = StringTable::code_of(StrPtrDataComparator::load(address));
    });
    return result;
  }
};

// 8- and 16-bit integers: one bit per occurring value over the type's whole
// range, then a code map; no sorting.
template <class T>
class generate_dimension_integral final : public dim_generator_t {
  static constexpr int lo = std::numeric_limits<T>::min();
  static constexpr int hi = std::numeric_limits<T>::max();
  static constexpr std::size_t range = static_cast<std::size_t>(hi - lo + 1);

 public:
  using dim_generator_t::dim_generator_t;
  DataArray generate(const simple_slice<int>& codes) override {
    pvarn::bitarray seen(range);
    pvarn::bitarray::word* words = seen.words();
    for_each_value(codes.size(), [&](unsigned, const unsigned char* address) {
      const std::size_t bit = static_cast<std::size_t>(load(address) - lo);
      words[bit / 32] |= pvarn::bitarray::word{1} << (bit % 32);
    });
    const std::size_t count = seen.count(true);
    DataArray result;
    result.element_size = sizeof(T);
    result.element_count = static_cast<std::uint32_t>(count);
    result.area_size = static_cast<std::uint32_t>(count * sizeof(T));
    result.allocate(result.area_size);
    simple_index map(range);
    std::size_t j = 0;
    for (int v = lo; v <= hi && j < count; ++v) {
      if (!seen.test(static_cast<std::size_t>(v - lo))) continue;
      const T value = static_cast<T>(v);
      std::memcpy(result.data() + j * sizeof(T), &value, sizeof(T));
      map[static_cast<std::size_t>(v - lo)] = static_cast<int>(j++);
    }
    for_each_value(codes.size(), [&](unsigned r, const unsigned char* address) {
      codes[r] = map[static_cast<std::size_t>(load(address) - lo)];
    });
    return result;
  }

 private:
  static int load(const unsigned char* address) {
    T v;
    std::memcpy(&v, address, sizeof v);
    return v;
  }
};

std::unique_ptr<dim_generator_t> make_generator(const Column& column) {
  const int id = column.type->scalar_id();
  if (column.length >= 2) {
    if (id == ovt::id_char)
      return std::make_unique<generate_dimension_any<StrDataComparator>>(column);
    return std::make_unique<generate_dimension_any<MemDataComparator>>(column);
  }
  switch (id) {
    case ovt::id_char:
      return std::make_unique<generate_dimension_any<StrDataComparator>>(column);
    case ovt::id_byte:
      return std::make_unique<generate_dimension_integral<std::uint8_t>>(column);
    case ovt::id_int8:
      return std::make_unique<generate_dimension_integral<std::int8_t>>(column);
    case ovt::id_uint16:
      return std::make_unique<generate_dimension_integral<std::uint16_t>>(column);
    case ovt::id_int16:
      return std::make_unique<generate_dimension_integral<std::int16_t>>(column);
    case ovt::id_string_ptr:
      return std::make_unique<generate_dimension_string>(column);
    case ovt::id_uint32:
      return std::make_unique<generate_dimension_scalar<std::uint32_t>>(column);
    case ovt::id_int32:
      return std::make_unique<generate_dimension_scalar<std::int32_t>>(column);
    case ovt::id_float:
      return std::make_unique<generate_dimension_scalar<float>>(column);
    case ovt::id_double:
      return std::make_unique<generate_dimension_scalar<double>>(column);
    default:
      return std::make_unique<generate_dimension_scalar<std::int64_t>>(
          column);  // timestamp, date, time
  }
}

}  // namespace

DataArray DatasetImpl::Column::generate_dimension(const simple_slice<int>& codes) {
  return make_generator(*this)->generate(codes);
}

}  // namespace KVOLAP
