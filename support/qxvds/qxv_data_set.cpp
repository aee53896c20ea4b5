/*
 * Supplies the default answers of a record data set and the safe_* wrappers around its virtual
 * operations. The wrappers share one error path, guarded, which reads the options at each call, so
 * switching return_error_codes takes effect at once.
 */
#include "support/qxvds/qxv_data_set.h"

#include <ostream>

#include "support/pvarn/format.h"

namespace {

constexpr int kUnsupported = -1000;

// Runs a call; a QXVXError becomes its code when the data set asks for codes.
template <class Fn>
int guarded(uint32_t options, Fn&& fn) {
  try {
    return fn();
  } catch (const QXVXError& e) {
    // Other exception types pass through whatever the options say.
    if (options & QXVDataSet::return_error_codes) return e.code;
    throw;
  }
}

}  // namespace

QXVDataSet::QXVDataSet(const ovt::SType& type, std::string name)
    : name_(std::move(name)), current_(type, nullptr) {}

std::ostream& QXVDataSet::print(std::ostream& out) const {
  return out << name_ << ":<" << static_cast<const void*>(this) << '>';
}

QXVDSCursor QXVDataSet::getpos() {
  // An all-zero position rather than a refusal, although setpos refuses every position by default.
  return {};
}
int QXVDataSet::setpos(const QXVDSCursor&) {
  unsupported("setpos");
}
int QXVDataSet::insert(const ovt::CStructPtr&) {
  unsupported("insert");
}
int QXVDataSet::remove() {
  unsupported("remove");
}
int QXVDataSet::update(const ovt::CStructPtr&) {
  unsupported("update");
}
int QXVDataSet::count() {
  return -1;
}

void QXVDataSet::unsupported(const char* operation) {
  throw QXVXError(kUnsupported,
                  pvarn::strprintf("Error %d in the dataset <%s>.", kUnsupported, operation));
}

int QXVDataSet::safe_navigate(int n) {
  return guarded(options_, [&] {
    const int r = navigate(n);
    // Only navigate's own answer is mapped; an error code from guarded is returned unchanged, even
    // a positive one.
    return r > 0 ? -1 : r;
  });
}

int QXVDataSet::safe_bound(int which) {
  return guarded(options_, [&] { return bound(which); });
}

int QXVDataSet::safe_insert(const ovt::CStructPtr& record) {
  return guarded(options_, [&] {
    if (record.data()) return insert(record);
    const ovt::STypeRep& type = current_.type();
    // Allocated once, zero-filled, and kept for later inserts. A type whose type_id is 0 gets no
    // buffer, so insert then receives current_ as it stands.
    if (!buffer_ && type.type_id() != 0) {
      buffer_.reset(new unsigned char[static_cast<size_t>(type.size())]());
      current_ = ovt::StructPtr(current_.handle(), buffer_.get());
    }
    return insert(current_);
  });
}
