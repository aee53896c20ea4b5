// The five records that tests of code the library calls read into a cube:
// dimensions A, B, C and the value V (1, 2, 4, 8, 16: every total tells which
// records it holds).
#pragma once

#include "platform/db/mem_data_set.h"

namespace sample_records {

// The fields A, B, C and V and the five records in records, left closed.
inline void fill(TMemDataSet* records) {
  TFieldDefs* defs = records->FieldDefs();
  for (const char* name : {"A", "B", "C"}) defs->Add(name, ftString, 10);
  defs->Add("V", ftInteger);
  records->Open();
  records->AppendRecord({"a0", "b0", "c0", 1});
  records->AppendRecord({"a0", "b1", "c1", 2});
  records->AppendRecord({"a1", "b0", "c0", 4});
  records->AppendRecord({"a1", "b1", "c0", 8});
  records->AppendRecord({"a2", "b0", "c1", 16});
  records->Close();
}

}  // namespace sample_records
