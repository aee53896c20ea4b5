// Sorting a view axis by the values of one fact along a member of the other
// axis (View::sort_by_fact).
//
// The values are read in a sort permutation that groups by the sort point's
// dimensions and then by the sorted axis's; its groups beneath the sort
// point are paired with the axis's members through an order table, which
// the sorting reorders level by level and the axis then follows.
#include <algorithm>
#include <vector>

#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/fact_sorting.h"
#include "engine/facts/facts_registry.h"
#include "engine/views/substitute.h"
#include "engine/views/view.h"
#include "support/olap_exception.h"

namespace KVOLAP {

void View::sort_by_fact(int a, int fact, const simple_vector<int>& coordinates) {
  if (a != 0 && a != 1) throw olap_error<std::out_of_range>(0x4000a, "Axis index is out of range");
  ViewAxis& target = *axes_[1 - a];
  if (fact < 0) {
    if (target.sort_fact() >= 0) {
      target.clear_sorting();
      target.invalidate();
    }
    return;
  }
  const ViewAxis& source = *axes_[a];
  if (coordinates.size() > source.dimensions().size() ||
      source.permutation()->point(coordinates, false).group < 0)
    throw olap_error<std::domain_error>(0x2000c, "The sort point coordinates are invalid");
  const FactSet& facts = *slice_->factset();
  if (!facts.contains(static_cast<unsigned>(fact))) throw_fact_not_in_factset(fact);
  const int index = shows_vertical(a) ? 0 : 1;
  if (facts.registry()->fact(fact)->kind_code() == kModRank && index == slice_->root_axis())
    throw olap_error<std::domain_error>(0x2000d, "Attempt to sort by rank athwart the main axis");
  if (target.sort_fact() == fact &&
      std::equal(coordinates.begin(), coordinates.end(), target.sort_coordinates().begin(),
                 target.sort_coordinates().end()))
    return;
  apply_sort(a, coordinates, fact);
}

void View::apply_sort(int a, const simple_vector<int>& coordinates, int fact) {
  ViewAxis& target = *axes_[1 - a];
  if (target.dimensions().empty()) return;
  const Permutation& shown = *permutation_of(a);
  const std::size_t k = std::min(coordinates.size(), shown.dimensions().size());
  std::vector<int> list(shown.dimensions().begin(),
                        shown.dimensions().begin() + static_cast<std::ptrdiff_t>(k));
  list.insert(list.end(), target.dimensions().begin(), target.dimensions().end());

  // The sort permutation: the slice's closest one, or the key groups beneath
  // the part of the sort point it shares, regrouped by the list.
  Permutation* closest = slice_->closest_permutation(list);
  const std::vector<int>& chain = closest->dimensions();
  std::size_t shared = 0;
  while (shared < std::min(chain.size(), list.size()) && chain[shared] == list[shared]) ++shared;
  PTDirectSmartPtr<Permutation> owned;
  Permutation* p = closest;
  if (shared < list.size()) {
    const simple_vector<int> base(coordinates.begin(), coordinates.begin() + std::min(shared, k));
    owned = new Permutation(closest->point(base, false),
                            simple_vector<int>(list.begin(), list.end()), 127);
    p = owned.get();
  }

  // A fact that depends on the arrangement is read where the view's cells
  // read it, through a temporary substitute fact, on either axis: the sort
  // permutation above depends on what the slice has built so far.
  FactsRegistry& registry = *slice_->factset()->registry();
  FactDescriptor* value_fact = registry.fact(fact);
  std::unique_ptr<FactGuard> guard;
  if (!(value_fact->flags() & kFactArrangementFree)) {
    value_fact = registry.add_calculated_fact(
        new Substitute(*value_fact, *slice_, static_cast<int>(coordinates.size()),
                       shows_vertical(a)),
        {fact}, 0);
    guard = std::make_unique<FactGuard>(registry, value_fact->number());
  }

  const DPoint d = p->point(coordinates, false);
  target.clear_sorting();
  Permutation& axis_permutation = *target.permutation();
  const int n =
      std::min(p->deepest_level() - d.level, static_cast<int>(target.dimensions().size()));
  ViewAxis::order_table_t table(static_cast<std::size_t>(std::max(n, 0)));
  std::vector<int*> orders(table.size() + 1, nullptr);
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i].assign(static_cast<std::size_t>(axis_permutation.group_counts()[i]), -1);
    orders[i] = table[i].data();
  }
  if (n > 0) {
    const DPoint root(Group{&axis_permutation, -1, 0});
    if (d.level < 0)
      d.reset_descendant_order(orders.data());
    else
      DPoint::number_descendants(d, root, orders.data());
    FactSorter(*value_fact, p->group_counts().back())
        .sort_levels(d, Group{&axis_permutation, -1, 0}, orders.data());
  }
  std::vector<int> sort_coordinates(static_cast<std::size_t>(d.level + 1));
  d.group_coordinates({sort_coordinates.data(), sort_coordinates.size()}, false);
  target.set_sorting(fact, std::move(sort_coordinates), std::move(table));
}

}  // namespace KVOLAP
