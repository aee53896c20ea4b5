// Typespaces: the scopes in which named record types are numbered.
//
// Every named type belongs to the typespace named by the scope part of its
// qualified name (the default typespace for a name without scope). The
// typespace number (k + 1) x 0x40000 is the high part of its types' ids, the
// sequence number 1 to 0x3FFFF the low part. Typespaces are flat, created by
// the first registration in their scope and owned by the type engine.
#pragma once

#include <utility>

#include "support/ovt/qualified_name.h"
#include "support/pvarn/smart_ptr.h"

namespace ovt {

class STypespace : public PRefCounted {
 public:
  static constexpr int max_sequence = 0x3FFFF;

  STypespace(qualified_name name, int number) : name_(std::move(name)), number_(number) {}

  const qualified_name& name() const { return name_; }
  int number() const { return number_; }
  // The sequence number last given, 0 when none.
  int sequence() const { return sequence_; }
  // True when all sequence numbers are given out.
  bool full() const { return sequence_ == max_sequence; }
  // The type id for the next type. REQUIRES: !full().
  int next_id() { return number_ + ++sequence_; }

 private:
  qualified_name name_;
  int number_;
  int sequence_ = 0;
};

using STypespaceP = PTDirectSmartPtr<STypespace>;

}  // namespace ovt
