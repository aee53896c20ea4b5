/*
 * Builds a section for one axis entry and loads its record on request. The constructor sets the
 * group and an unbound record; fetch_record then supplies the buffer and fills in the dimension
 * values.
 */
#include "engine/views/axis_section.h"

#include <cstring>
#include <vector>

#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "engine/views/view_axis.h"

namespace KVOLAP {

AxisSection::AxisSection(const ViewAxis& axis, int position, int n)
    : number(n), record(axis.record_type(), nullptr), record_size(axis.record_type()->size()) {
  const auto [level, g] = axis.entry(position);
  group = Group{axis.permutation(), level, g};
}

void AxisSection::fetch_record(AxisSection& section) {
  const auto size = static_cast<std::size_t>(section.record_size);
  section.data = nullptr;
  if (size == 0) return;
  // A missing or shared buffer is replaced by a private one, old bytes included, so writing this
  // record leaves other holders' data unchanged.
  if (section.buffer.instances() != 1) {
    PTDirectSmartPtr<PBuffer::buf> own(PBuffer::buf::create(size));
    if (section.buffer) std::memcpy(own->data(), section.buffer->data(), size);
    section.buffer = std::move(own);
  }
  section.data = section.buffer->data();
  section.record = ovt::CStructPtr(section.record.handle(), section.data);
  const Permutation& p = *section.group.permutation;
  const int r = p.representative_record(section.group.level, section.group.group);
  const std::vector<int>& chain = p.dimensions();
  // Takes the dimensions down to the group's level: level 1 gives the first two of the chain.
  const std::vector<int> dims(chain.begin(), chain.begin() + section.group.level + 1);
  p.cube()->fetch_dim_values(section.record, static_cast<unsigned>(r), dims);
}

}  // namespace KVOLAP
