// The component's handle of one view axis entry (KVOLAP::AxisSection): the
// entry's group and a record that fetch_record fills with the dimension
// values of that group.
//
// A section is a value; copies share the record buffer until one of them
// fetches again, which gives it a private buffer. The permutation is borrowed
// from the axis's slice.
#pragma once

#include "engine/grouping/group.h"
#include "support/ovt/struct_ref.h"
#include "support/pvarn/buffer.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class ViewAxis;

struct AxisSection {
  AxisSection() = default;
  // The section of the entry at `position` (errors of ViewAxis::entry pass
  // through), with the component's entry number.
  AxisSection(const ViewAxis& axis, int position, int number);

  // Fills the record with the values of the permutation's first level + 1
  // chain dimensions at the group's representative record.
  static void fetch_record(AxisSection& section);

  int number = 0;  // the component's encoding of the entry
  Group group;
  ovt::CStructPtr record;  // the axis's record type
  void* data = nullptr;    // null until fetched
  int record_size = 0;
  PTDirectSmartPtr<PBuffer::buf> buffer;
};

}  // namespace KVOLAP
