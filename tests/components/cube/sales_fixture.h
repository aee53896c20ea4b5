// A cube over a small in-memory sales data set: dimensions Region, Product
// and Date, base facts Quantity and Amount; helpers to read the active
// engine cube back as text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "components/cube/zerva_cube.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_data_set.h"
#include "platform/rtl/date_time.h"

namespace cube_test {

struct SaleRow {
  const char* region;
  const char* product;
  int year, month, day;
  Variant quantity;
  Variant amount;
};

inline const std::vector<SaleRow>& sale_rows() {
  static const std::vector<SaleRow> rows = {
      {"North", "Apples", 2024, 5, 1, 3, 10.5},  {"North", "Apples", 2024, 5, 1, 2, 4.25},
      {"South", "Pears", 2024, 12, 31, 7, 1.0},  {"West", "Apples", 2025, 1, 6, 1, 2.5},
      {"North", "Pears", 2025, 2, 28, 4, 100.0},
  };
  return rows;
}

// A cube that tests can put in design mode.
class TTestableCube : public TZervaCube {
 public:
  using TComponent::SetDesigning;
  using TZervaCube::TZervaCube;
};

class SalesCube : public ::testing::Test {
 protected:
  void SetUp() override {
    TFieldDefs* defs = sales->FieldDefs();
    defs->Add("Region", ftString, 10);
    defs->Add("Product", ftString, 10);
    defs->Add("Date", ftDate);
    defs->Add("Quantity", ftInteger);
    defs->Add("Amount", ftFloat);
    sales->Open();
    for (const SaleRow& r : sale_rows())
      sales->AppendRecord(
          {r.region, r.product, Variant(EncodeDate(r.year, r.month, r.day)), r.quantity, r.amount});
    sales->Close();
    source->SetDataSet(sales.get());
    cube->get_dims()->Add("Region", oft_String);
    cube->get_dims()->Add("Product", oft_String);
    cube->get_dims()->Add("Date", oft_Date);
    cube->get_basefacts()->Add("Quantity", dsa_SUM);
    cube->get_basefacts()->Add("Amount", dsa_SUM);
  }

  // Every record of the active cube as "dim values | fact values", sorted.
  static std::vector<std::string> records(TZervaCube* c) {
    KVOLAP::HyperCube* e = c->engine_cube();
    std::vector<std::string> out;
    for (unsigned r = 0; r < e->rows(); ++r) {
      std::string line;
      for (int i = 0; i < c->get_dims()->Count(); ++i) {
        TCubeDim* d = c->get_dims()->Items(i);
        Variant v;
        d->GetValue(e->codes(static_cast<unsigned>(d->no()))[r], v);
        line += (i ? "," : "") + (v.IsEmpty() ? std::string("<null>") : std::string(v.AsString()));
      }
      line += " |";
      for (int i = 0; i < c->get_basefacts()->Count(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, " %.17g",
                      e->facts(static_cast<unsigned>(c->get_basefacts()->Items(i)->no()))[r]);
        line += text;
      }
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The values of a dimension, in index order, as texts.
  static std::vector<std::string> values(TCubeDim* d) {
    std::vector<std::string> out;
    for (int i = 0; i < d->get_values_count(); ++i) {
      Variant v;
      d->GetValue(i, v);
      out.push_back(v.IsEmpty() ? "<null>" : std::string(v.AsString()));
    }
    return out;
  }

  TOwnedPtr<TMemDataSet> sales{new TMemDataSet(nullptr)};
  TOwnedPtr<TDataSource> source{new TDataSource(nullptr)};
  TOwnedPtr<TTestableCube> cube{new TTestableCube(nullptr)};
};

}  // namespace cube_test
