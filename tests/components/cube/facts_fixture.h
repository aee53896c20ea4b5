// The sales cube of sales_fixture.h with engine probes: a fact set over the
// cube's facts registry and a permutation along chosen dimensions, to read
// the values of activated facts at the root and at each group.
//
// The records (pre-grouped): North/Apples 5 14.75, South/Pears 7 1,
// West/Apples 1 2.5, North/Pears 4 100 (Quantity, Amount); Region codes
// North 0, South 1, West 2.
#pragma once

#include <vector>

#include "components/cube/cube_fact.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/views/permutation.h"
#include "sales_fixture.h"

namespace cube_test {

inline simple_vector<int> simple_of(const std::vector<int>& v) {
  simple_vector<int> s(v.size());
  for (size_t i = 0; i < v.size(); ++i) s[i] = v[i];
  return s;
}

// A fact set using the given facts and a permutation along chain.
struct Probe {
  Probe(TZervaCube* cube, const std::vector<TCubeFact*>& facts, const std::vector<int>& chain)
      : registry(cube->engine_holder().registry), set(new KVOLAP::FactSet(registry)) {
    for (TCubeFact* f : facts) set->use_fact(static_cast<unsigned>(f->no()), true);
    std::vector<int> all;
    for (int d = 0; d < cube->get_dims()->Count(); ++d)
      all.push_back(cube->get_dims()->Items(d)->no());
    perm = new KVOLAP::Permutation(set, simple_of(chain), simple_of(all), 127);
  }

  double at(const TCubeFact* fact, int level = -1, int group = 0) const {
    return registry->fact(fact->no())
        ->value(KVOLAP::DPoint(KVOLAP::Group{perm.get(), level, group}));
  }

  PTDirectSmartPtr<KVOLAP::FactsRegistry> registry;
  PTDirectSmartPtr<KVOLAP::FactSet> set;
  PTDirectSmartPtr<KVOLAP::Permutation> perm;
};

class FactsCube : public SalesCube {
 protected:
  void SetUp() override {
    SalesCube::SetUp();
    cube->set_datasource(source.get());
  }

  TCubeFacts* facts() { return cube->get_facts(); }
  TCubeFact* fact(const char* name) { return facts()->Find(name, true); }
  KVOLAP::FactsRegistry* registry() { return cube->engine_holder().registry.get(); }
};

}  // namespace cube_test
