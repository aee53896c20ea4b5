/*
 * Converts source records field by field into typed columns, then reads the columns back as
 * doubles, record counts or dimension codes. During insertion each column has one slot past the
 * stored records. A record is written there, and commit() lets the aggregator decide whether that
 * slot becomes a stored record or is reused. flush() cuts the columns down to the records the
 * aggregator keeps. The first read runs finish_aggregation(), which drops the aggregator, so
 * insert() throws until reset() builds new columns and a new aggregator.
 */
#include "engine/data/dataset_impl.h"

#include <algorithm>
#include <cstring>

#include "engine/data/dataset.h"
#include "support/olap_exception.h"
#include "support/ovt/scalar_desc_set.h"
#include "support/pvarn/format.h"
#include "support/qxvds/qxvx_error.h"

namespace KVOLAP {
namespace {

// Chunks aim at 16384 bytes, which 2048 doubles fill exactly. Wide values can exceed it, since
// StackMemMgr puts at least eight objects in a chunk.
constexpr unsigned kChunkBytes = 0x4000;
constexpr std::int64_t kSettleRecords = 1 << 22;

// Counts 0 and 1 both mean a single value, so a slot size computed with this never becomes zero
// through the count.
unsigned values_of(int length) {
  return length > 0 ? static_cast<unsigned>(length) : 1u;
}

// out[i] = record i's value read as T, chunk by chunk.
template <class T>
void read_as_double(const StackMemMgr& pages, const simple_slice<double>& out) {
  pages.for_each_chunk(static_cast<unsigned>(out.size()),
                       [&](const unsigned char* chunk, unsigned first, unsigned n) {
                         double* dst = out.begin() + first;
                         if constexpr (std::is_same_v<T, double>) {
                           std::memcpy(dst, chunk, n * sizeof(double));
                         } else {
                           for (unsigned i = 0; i < n; ++i) {
                             T v;
                             std::memcpy(&v, chunk + i * sizeof(T), sizeof(T));
                             dst[i] = static_cast<double>(v);
                           }
                         }
                       });
}

}  // namespace

// The initialisers depend on the member order type, length, pages, because the slot size is
// computed from the first two. The comparator is made in the body, when pages can already answer
// value_size().
DatasetImpl::Column::Column(const Dataset& owner, int field)
    : type(owner.record_type().field(field).type.desc()),
      length(owner.record_type().field(field).type.count()),
      pages(static_cast<unsigned>(type->size()) * values_of(length), kChunkBytes) {
  comparator = make_comparator();
  const ovt::SFieldRep& target = owner.record_type().field(field);
  // Fields are matched by name, so the source type may hold them in another order than the record
  // type.
  const ovt::SFieldRep* source = owner.source_type()->find_field(target.name);
  // The converter is given the address of this column's own pool, which stays fixed because a
  // Column cannot be copied.
  converter.conv = make_converter(source->type, target.type, &pool);
  converter.source_offset = source->offset;
}

FieldComparator DatasetImpl::Column::make_comparator() const {
  const int id = type->scalar_id();
  if (length >= 2 && id != ovt::id_char && id != ovt::id_byte)
    throw olap_error<std::domain_error>(
        0x20003, "Array fields are only supported for 'string' and 'byte' types");
  switch (id) {
    case ovt::id_char:
      return new StrDataComparator(values_of(length));
    case ovt::id_byte:
      return new MemDataComparator(value_size());
    case ovt::id_int8:
      return new ScalarDataComparator<std::int8_t>;
    case ovt::id_uint16:
      return new ScalarDataComparator<std::uint16_t>;
    case ovt::id_int16:
      return new ScalarDataComparator<std::int16_t>;
    case ovt::id_uint32:
      return new ScalarDataComparator<std::uint32_t>;
    case ovt::id_int32:
      return new ScalarDataComparator<std::int32_t>;
    case ovt::id_float:
      return new ScalarDataComparator<float>;
    case ovt::id_double:
      return new ScalarDataComparator<double>;
    case ovt::id_timestamp:
    case ovt::id_date:
    case ovt::id_time:
      return new ScalarDataComparator<std::int64_t>;
    case ovt::id_string_ptr:
      return new StrPtrDataComparator;
    default:
      throw olap_error<std::domain_error>(
          0x20003, "Unsupported field type: " +
                       ovt::SScalarDescSet::type_name(static_cast<unsigned char>(id)));
  }
}

// Tries the special cases first: equal types and counts, then char text into a string_ptr. Every
// other pair gets the UniversalConverter. The pool is needed only when the target is a string_ptr,
// so fact_values() can pass null for its double target.
PTDirectSmartPtr<DataConverter> DatasetImpl::Column::make_converter(const ovt::SValueType& source,
                                                                    const ovt::SValueType& target,
                                                                    StringTable* pool) {
  const int id = target.desc()->scalar_id();
  if (source.desc()->scalar_id() == id && source.count() == target.count()) {
    if (target.count() < 2) {
      switch (id) {
        // Signed and unsigned integers of one width share a converter, because between equal types
        // only the bits have to be moved.
        case ovt::id_uint16:
        case ovt::id_int16:
          return new TRawConverter<std::uint16_t>;
        case ovt::id_uint32:
        case ovt::id_int32:
          return new TRawConverter<std::uint32_t>;
        case ovt::id_float:
          return new TRawConverter<float>;
        case ovt::id_double:
          return new TRawConverter<double>;
        case ovt::id_string_ptr:
          return new StringPtrConverter(pool);
        default:
          break;
      }
    }
    // Arrives here for arrays of equal count and for single types without a case above, such as
    // int8 or date. The size covers the whole array, so a count of 4 copies four elements.
    return new CopyConverter(static_cast<unsigned>(target.desc()->size()) *
                             values_of(target.count()));
  }
  if (id == ovt::id_string_ptr && source.desc()->scalar_id() == ovt::id_char)
    return new String2StrPtrConverter(pool, values_of(source.count()));
  return new UniversalConverter(source.desc(), static_cast<unsigned>(source.count()), target.desc(),
                                static_cast<unsigned>(target.count()));
}

DatasetImpl::DatasetImpl(Dataset& owner, const GroupAggregatorID* ids)
    : owner_(owner), columns_(static_cast<std::size_t>(owner.record_type().field_count())) {
  // The ids are copied because each reset() hands them to a new aggregator. Null ids or a record
  // type without facts leave ids_ null, which makes make_aggregator() choose the stub.
  if (ids && owner.fact_count() > 0) {
    ids_.reset(new GroupAggregatorID[static_cast<std::size_t>(owner.fact_count())]);
    std::copy(ids, ids + owner.fact_count(), ids_.get());
  }
  reset();
}

DatasetImpl::~DatasetImpl() = default;

int DatasetImpl::field_count() const {
  return owner_.record_type().field_count();
}
int DatasetImpl::fact_count() const {
  return owner_.fact_count();
}

void DatasetImpl::reset() {
  stored_ = 0;
  inserted_ = 0;
  settle_at_ = kSettleRecords;
  // Owning must be on before clear(), which otherwise would null the entries without deleting the
  // old columns.
  columns_.set_owning(true);
  columns_.clear();
  record_counts_.reset();
  // The group-by aggregator picks its key kinds from the columns.
  make_columns();
  make_aggregator();
}

void DatasetImpl::make_aggregator() {
  if (ids_)
    aggregator_.reset(new DatasetAggregatorGroupBy(this, ids_.get()));
  else
    aggregator_.reset(new DatasetAggregatorStub(this));
}

void DatasetImpl::make_columns() {
  for (int i = 0; i < field_count(); ++i)
    columns_[static_cast<std::size_t>(i)] = new Column(owner_, i);
}

// Advances all columns together, so that slot i belongs to the same record in every column.
void DatasetImpl::next_slot() {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    columns_[i]->current = columns_[i]->pages.allocate();
}

// Nothing is counted before commit(). If a converter throws, both counts are unchanged and the
// next record overwrites the same slots.
void DatasetImpl::insert(const void* record) {
  if (!aggregator_)
    throw QXVXError(-1000, pvarn::strprintf("Error %d in the dataset <%s>.", -1000, ""));
  const auto* source = static_cast<const unsigned char*>(record);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = *columns_[i];
    c.converter.conv->convert(
        static_cast<unsigned char*>(slot(static_cast<int>(i))) + c.converter.dest_offset,
        source + c.converter.source_offset);
  }
  commit();
}

// With 5 records stored, the new one lies in slot 5. A result of 0 or 1 makes it a stored record
// and moves the columns on to slot 6; a larger one leaves slot 5 current for the next record. It
// counts as inserted either way.
void DatasetImpl::commit() {
  const unsigned r = aggregator_->insert(static_cast<unsigned>(stored_));
  ++inserted_;
  if (r > 1) return;
  // The new slots come before a possible flush(), which expects a spare slot past the stored
  // records.
  next_slot();
  if (++stored_ == settle_at_) flush();
}

void DatasetImpl::flush() {
  if (!aggregator_) return;
  // Keeping 1,000,000 records puts the next settling at 5,194,304 stored records; keeping
  // 2,000,000 puts it at 8,000,000.
  const int kept = static_cast<int>(aggregator_->settle(static_cast<unsigned>(stored_)));
  // Settling passes over every stored record. The next one comes after
  // three times as many new records as were kept, at least kSettleRecords:
  // a load whose records hardly fold pays about a third more than one pass
  // in all, and one that folds keeps at most that many records unfolded.
  settle_at_ = kept + std::max(kSettleRecords, std::int64_t{3} * kept);
  if (kept == stored_) return;
  // The slots past the kept records are given back but one, the spare.
  stored_ = kept;
  // Relies on settle() leaving the kept records in slots 0 to kept - 1. If 4 of 10 stay, five
  // slots remain and slot 4 takes the next record.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    Column& c = *columns_[i];
    c.pages.release_to(static_cast<unsigned>(kept) + 1);
    c.current = c.at(static_cast<unsigned>(kept));
  }
}

// REQUIRES: accepting(), which the readers test first. The flush comes before take_counts() so
// that the counts belong to the settled records.
void DatasetImpl::finish_aggregation() {
  flush();
  int* counts = aggregator_->take_counts();
  if (counts != record_counts_.get()) record_counts_.reset(counts);
  aggregator_.reset();
}

// The type is chosen once per column, so the loops run on a fixed T. out.size() sets how many
// records are read and must not exceed the stored count. A released column is deleted and cannot
// be read again before reset().
void DatasetImpl::fact_values(int field, const simple_slice<double>& out, bool release) {
  if (aggregator_) finish_aggregation();
  const Column& c = *column(field);
  // Arrays are sent to the default case, because the typed readers step by one element and not by
  // a whole slot.
  const int id = c.length < 2 ? c.type->scalar_id() : int{ovt::id_null};
  switch (id) {
    case ovt::id_byte:
      read_as_double<std::uint8_t>(c.pages, out);
      break;
    case ovt::id_int8:
      read_as_double<std::int8_t>(c.pages, out);
      break;
    case ovt::id_uint16:
      read_as_double<std::uint16_t>(c.pages, out);
      break;
    case ovt::id_int16:
      read_as_double<std::int16_t>(c.pages, out);
      break;
    case ovt::id_uint32:
      read_as_double<std::uint32_t>(c.pages, out);
      break;
    case ovt::id_int32:
      read_as_double<std::int32_t>(c.pages, out);
      break;
    case ovt::id_float:
      read_as_double<float>(c.pages, out);
      break;
    case ovt::id_double:
      read_as_double<double>(c.pages, out);
      break;
    default: {
      // Other types convert value by value through the type system.
      auto conv = Column::make_converter(ovt::SValueType(c.type, c.length),
                                         ovt::SValueType(ovt::id_double, 0), nullptr);
      for (std::size_t i = out.size(); i-- > 0;)
        conv->convert(&out[i], c.at(static_cast<unsigned>(i)));
    }
  }
  if (release) columns_.release(static_cast<std::size_t>(field));
}

void DatasetImpl::record_counts(const simple_slice<double>& out, bool release) {
  if (aggregator_) finish_aggregation();
  const int* counts = record_counts_.get();
  // A null array means that every stored record stands for one inserted record.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = counts ? counts[i] : 1.0;
  if (release) record_counts_.reset();
}

DataArray DatasetImpl::generate_dimension(int field, const simple_slice<int>& codes, bool release) {
  if (aggregator_) finish_aggregation();
  DataArray values = column(field)->generate_dimension(codes);
  if (release) columns_.release(static_cast<std::size_t>(field));
  return values;
}

}  // namespace KVOLAP
