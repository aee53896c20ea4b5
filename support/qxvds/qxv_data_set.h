// The counted base of every record data set: an object that holds or
// delivers records of one struct type, one at a time, through a current
// position and a current record buffer.
//
// Derived classes implement navigate, bound and record (and insert and count
// where they can); the base answers the rest with defaults or refusals
// (QXVXError -1000). The safe_* calls turn a QXVXError into its code when
// return_error_codes is set. The data set owns its record buffer and holds
// one reference to its record type. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "support/ovt/struct_ref.h"
#include "support/ovt/type.h"
#include "support/pvarn/smart_ptr.h"
#include "support/qxvds/qxvx_error.h"

// A position in a data set; opaque to the base class.
struct QXVDSCursor {
  unsigned char bytes[16] = {};
};

class QXVDataSet : public PRefCounted {
 public:
  // Bits of the options word; the other bits belong to derived classes.
  enum : uint32_t { return_error_codes = 0x1 };

  // Writes the name, ":<", the data set's address and ">".
  virtual std::ostream& print(std::ostream& out) const;
  // Moves by n records; 0 when the move succeeded.
  virtual int navigate(int n) = 0;
  // 0 before the first record, 1 at the first, -1 at the last; -1 when there is no record.
  virtual int bound(int which) = 0;
  // The current record's bytes.
  virtual void* record() = 0;
  virtual QXVDSCursor getpos();
  virtual int setpos(const QXVDSCursor& position);
  virtual int insert(const ovt::CStructPtr& record);
  virtual int remove();
  virtual int update(const ovt::CStructPtr& record);
  // The number of records, -1 when unknown.
  virtual int count();

  // navigate(n) with a positive answer reported as -1.
  int safe_navigate(int n);
  int safe_bound(int which);
  // Inserts the record, or the data set's own current record when the
  // pointer has no address (its buffer is allocated on first use).
  int safe_insert(const ovt::CStructPtr& record);

  // Raises QXVXError -1000 for an operation the data set does not support.
  [[noreturn]] static void unsupported(const char* operation);

  uint32_t options() const { return options_; }
  void set_options(uint32_t options) { options_ = options; }
  const std::string& name() const { return name_; }
  const ovt::StructPtr& current() const { return current_; }
  int field_count() const { return current_.type().field_count(); }

 protected:
  explicit QXVDataSet(const ovt::SType& type, std::string name = {});

  uint32_t options_ = 0;
  uint32_t flags_ = 0;
  std::string name_;

 private:
  PTVSafePtr<unsigned char> buffer_;
  ovt::StructPtr current_;
};
