// The small cube the cube and grid families fire their events on:
// dimensions A, B, C and facts S = sum of V and D = S * 2, read from five
// records.
#pragma once

#include "components/cube/zerva_cube.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_data_set.h"
#include "tests/components/cube/sample_records.h"

namespace called_events {

// The five records, in a data set and its source, both of owner.
inline TDataSource* make_records(TComponent* owner) {
  auto* records = new TMemDataSet(owner);
  sample_records::fill(records);
  auto* source = new TDataSource(owner);
  source->SetDataSet(records);
  return source;
}

// The cube's fields, on a cube of owner reading source.
inline TZervaCube* make_cube(TComponent* owner, TDataSource* source) {
  auto* cube = new TZervaCube(owner);
  cube->get_dims()->Add("A", oft_String);
  cube->get_dims()->Add("B", oft_String);
  cube->get_dims()->Add("C", oft_String);
  cube->get_basefacts()->Add("V", dsa_SUM);
  cube->get_facts()->AddFormula("S", "SUM($self, V)");
  cube->get_facts()->AddFormula("D", "S * 2");
  cube->set_datasource(source);
  return cube;
}

}  // namespace called_events
