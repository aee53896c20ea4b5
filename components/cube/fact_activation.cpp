// Fact activation of TCubeFacts: dependency order, registration with the
// engine's facts registry, deactivation, rebuilding in place, pending slots.
#include <deque>
#include <memory>

#include "components/cube/avg_by_reccount.h"
#include "components/cube/calc_context.h"
#include "components/cube/cube_fact.h"
#include "components/cube/internal_calc.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "engine/facts/facts_registry.h"
#include "engine/facts/formula_fact.h"
#include "platform/classes/prop_info.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace {

// Raises a field error whose message takes the field's name as its only argument.
[[noreturn]] void field_error(int id, const AnsiString& name) {
  const TVarRec args[] = {name};
  throw EOLAPFieldError(id, args, 0);
}

// Placeholders for the pending names during a first activation.
class TemporaryDummyFacts {
 public:
  explicit TemporaryDummyFacts(TCubeFacts* facts) : facts_(facts) {
    for (const TCubeFacts::Pending& entry : facts->pending()) {
      // A name that already has a fact needs no placeholder. This also covers a name that is
      // pending twice, since the second time its placeholder is found.
      if (facts->Find(entry.name)) continue;
      // The constant formula depends on nothing, yet gives formulas that use the pending name a
      // fact to find.
      facts->AddFormula(entry.name, "0");
      names_.push_back(entry.name);
    }
  }
  ~TemporaryDummyFacts() {
    // The placeholders are looked up by name again rather than kept as pointers, so one that has
    // gone in the meantime is simply not found.
    for (const AnsiString& name : names_)
      if (TCubeFact* fact = facts_->Find(name)) fact->Free();
  }
  TemporaryDummyFacts(const TemporaryDummyFacts&) = delete;
  TemporaryDummyFacts& operator=(const TemporaryDummyFacts&) = delete;

 private:
  TCubeFacts* facts_;
  std::vector<AnsiString> names_;
};

std::uint8_t engine_modifier(TFactAggrModifier modifier) {
  switch (modifier) {
    case fam_COUNT:
      return KVOLAP::kModCount;
    case fam_SUM:
      return KVOLAP::kModSum;
    case fam_MIN:
      return KVOLAP::kModMin;
    case fam_MAX:
      return KVOLAP::kModMax;
    case fam_AVG:
      return KVOLAP::kModAvg;
    case fam_AVEDEV:
      return KVOLAP::kModAveDev;
    case fam_VAR:
      return KVOLAP::kModVar;
    case fam_STDDEV:
      return KVOLAP::kModStdDev;
    case fam_VARP:
      return KVOLAP::kModVarP;
    case fam_STDDEVP:
      return KVOLAP::kModStdDevP;
    case fam_RMS:
      return KVOLAP::kModRms;
    default:
      // Ranking modifiers end here. A fact without a modifier does not get this far, because
      // activate_fact refuses it.
      return KVOLAP::kModRank;
  }
}

// The engine keeps a statistic's values in its level caches, computed once
// per cell, and fills the statistics over records level by level: the values
// are those of a cell-by-cell computation, so every statistic asks for them.
constexpr std::uint8_t kCachedStatistic = KVOLAP::kFactCached;

std::uint8_t count_flags(TFactCountLevel level) {
  switch (level) {
    case fcnt_CHILDCOUNT:
      return 4 | kCachedStatistic;
    case fcnt_LEAFCOUNT:
      return 0 | kCachedStatistic;
    case fcnt_CUBECOUNT:
      return 12 | kCachedStatistic;
    default:
      // fcnt_RECCOUNT has no flags of its own either; activate_modifier sends it to
      // activate_reccounted before asking for flags.
      throw EOLAPEngineInternal(-1, "Invalid fact count level", -1);
  }
}

}  // namespace

KVOLAP::FactsRegistry* TCubeFacts::registry() const {
  return cube()->engine_holder().registry.get();
}

bool TCubeFacts::get_active() const {
  auto* cube = dynamic_cast<TZervaCube*>(const_cast<TCubeFacts*>(this)->GetOwner());
  // All three are needed: an owner that is a cube, an open cube, and a registry, which exists only
  // from the first activation on.
  return cube && cube->get_active() && cube->engine_holder().registry;
}

int TCubeFacts::get_active_count() const {
  // get_active is asked first, because registry() goes through the cube and may return null.
  return get_active() ? registry()->fact_count() : 0;
}

// Activates the inactive facts in dependency order, up to the given fact or all of them for null.
// When one fails, the facts activated by this call are undone and the error is passed on.
void TCubeFacts::activate(TCubeFact* fact) {
  if (get_active()) {
    // Every fact numbered: nothing to do (the registry's own count also
    // holds the record-count fact and pending slots, so it cannot tell).
    bool all = true;
    for (int i = 0; i < Count() && all; ++i) all = Items(i)->no() >= 0;
    if (all) return;
  }
  TZervaCube* owner = cube();
  owner->set_active(true);
  // The calculation context must be ready before the order is worked out, as that already compiles
  // formulas.
  owner->get_calc_context()->Check(true);
  // Decides how a failure is undone: a registry that was there before keeps its other facts, a new
  // one is dropped whole.
  const bool existed = registry() != nullptr;
  std::unique_ptr<TemporaryDummyFacts> dummies;
  if (!existed) dummies = std::make_unique<TemporaryDummyFacts>(this);
  // Worked out before a new registry is set, so a cycle or a wrong formula fails without leaving
  // an empty registry behind.
  const std::vector<int> order = eval_activation_order(fact);
  if (!existed)
    owner->engine_holder().set_registry(new KVOLAP::FactsRegistry(owner->engine_holder().cube));
  for (size_t k = 0; order[k] != -1; ++k) {
    try {
      activate_fact(Items(order[k]), -1);
    } catch (...) {
      if (existed) {
        // Runs from the failing fact back to the first, so dependents go before what they read.
        // The failing fact has no number as a rule, and deactivate_fact then does nothing. Errors
        // here are dropped so that the original one is reported.
        for (size_t j = k + 1; j-- > 0;) {
          try {
            deactivate_fact(Items(order[j]));
          } catch (...) {
          }
        }
      } else {
        // The placeholders are freed while the registry still exists; deactivate then drops it
        // along with the numbers and the pending list.
        dummies.reset();
        deactivate();
      }
      throw;
    }
  }
}

// Sorts the facts topologically: those with no unmet dependency are queued, and each one taken out
// releases its dependents. Say fact 0 is aggregated, 1 is a formula over 2, and 2 is a statistic
// of 0: the result is 0, 2, 1, -1, or 0, 2, -1 when fact 2 is asked for. Facts sorted before the
// one asked for are included even if it does not need them.
std::vector<int> TCubeFacts::eval_activation_order(TCubeFact* fact) {
  const int n = Count();
  // The order array holds the closing -1 after at most 255 facts.
  if (n > KVOLAP::kMaxRegistryFacts)
    engine_call([]() -> int {
      // Thrown inside engine_call so that it takes the same way out as an error raised by the
      // engine itself.
      throw KVOLAP::limits_error(
          0x1000001, pvarn::strprintf("The OLAP engine doesn't support more than %d facts per cube",
                                      KVOLAP::kMaxRegistryFacts));
    });
  const int t = fact ? fact->Index() : -1;
  std::vector<std::vector<int>> dependents(static_cast<size_t>(n));
  std::vector<int> unmet(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    TCubeFact* item = Items(i);
    // A fact that is already active has nothing to wait for. It still passes through the queue to
    // release its dependents and is left out only of the result.
    if (item->no() >= 0) continue;
    for (int d : get_fact_dependencies(item)) {
      if (d < 0) continue;
      // Prepended, so dependents are visited in decreasing index order.
      dependents[static_cast<size_t>(d)].insert(dependents[static_cast<size_t>(d)].begin(), i);
      // A fact listed twice as a dependency is counted twice and also released twice, so the count
      // still reaches zero.
      ++unmet[static_cast<size_t>(i)];
    }
  }
  std::deque<int> queue;
  for (int i = 0; i < n; ++i)
    if (unmet[static_cast<size_t>(i)] == 0) queue.push_back(i);
  std::vector<int> order;
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    order.push_back(i);
    for (int d : dependents[static_cast<size_t>(i)])
      if (--unmet[static_cast<size_t>(d)] == 0) queue.push_back(d);
  }
  std::vector<int> result;
  bool found = false;
  for (int i : order) {
    if (Items(i)->no() >= 0) continue;
    result.push_back(i);
    if (i == t) {
      found = true;
      break;
    }
  }
  result.push_back(-1);
  // Facts on a cycle, or behind one, are never queued, so a short order reveals them. This is no
  // error when the requested fact was reached all the same. The fact named is the first one left
  // waiting, which may only depend on the cycle.
  if (static_cast<int>(order.size()) < n && (t < 0 || !found)) {
    for (int i = 0; i < n; ++i)
      if (unmet[static_cast<size_t>(i)] > 0) field_error(ERR_C_CYCLIC_DEP, Items(i)->FieldName());
  }
  return result;
}

std::vector<int> TCubeFacts::get_fact_dependencies(TCubeFact* fact) {
  // An aggregated fact reads a base fact, not another fact of this collection, so it waits for
  // nothing.
  if (fact->get_aggregator() != fa_NONE) return {};
  if (fact->IsFormula()) return get_formula_dependencies(fact);
  if (fact->get_modifier() == fam_NONE) field_error(ERR_C_FACT_ALGORITHM, fact->FieldName());
  return {get_modifier_dependencies(fact)};
}

int TCubeFacts::get_modifier_dependencies(TCubeFact* fact) {
  // Counting needs no values of a source fact; eval_activation_order skips the -1.
  if (fact->get_modifier() == fam_COUNT) return -1;
  // With true, Find raises for an unknown name, which is why its result is used without a test.
  return Find(fact->get_sourcename(), true)->Index();
}

std::vector<int> TCubeFacts::get_formula_dependencies(TCubeFact* fact) {
  InternalCalc& calc = cube()->get_calc_context()->internal();
  TCompileResult result;
  // A syntax pass is enough here: only the names in the formula are wanted, and the facts they
  // stand for may have no numbers yet.
  calc.compile(result, fact->get_formula(), cube(), fclSyntax, kCompileRaise);
  std::vector<int> out;
  DOH* keys = doh_keys(result.tree->locals());
  for (int i = 0, n = doh_len(keys); i < n; ++i) {
    const AnsiString name = static_cast<const char*>(doh_data(doh_list_get(keys, i)));
    // Names of dimensions impose no order. Any other name must be a fact, or Find raises.
    if (cube()->get_dims()->Find(name)) continue;
    out.push_back(Find(name, true)->Index());
  }
  doh_delete(keys);
  return out;
}

// Registers the fact under a new number and then, if an old slot is to be reused, moves it there.
// target is that slot, or -1 to look for one among the pending names.
void TCubeFacts::activate_fact(TCubeFact* fact, int target) {
  // Makes room first, since the new fact takes a number of its own even when it is moved
  // afterwards.
  check_pending();
  // The aggregator wins over the formula and the formula over the modifier. get_fact_dependencies
  // tests in the same order, and the two must agree.
  if (fact->get_aggregator() != fa_NONE)
    activate_aggregated(fact);
  else if (fact->IsFormula())
    activate_formula(fact);
  else if (fact->get_modifier() != fam_NONE)
    activate_modifier(fact);
  else
    field_error(ERR_C_FACT_ALGORITHM, fact->FieldName());
  if (target == -1) target = get_pending(fact->FieldName());
  // If slot 5 still waits under this name and the fact was created as 9, substitute_fact(5, 9)
  // puts it into the old slot, and the number is then read from the returned descriptor.
  if (target != -1 && target != fact->no()) {
    const int created = fact->no();
    try {
      KVOLAP::FactDescriptor* moved = engine_call([&] {
        return registry()->substitute_fact(static_cast<unsigned>(target),
                                           static_cast<unsigned>(created));
      });
      fact->set_no(moved->number());
    } catch (...) {
      try {
        // The fact just created is taken out again; a failure of that is dropped in favour of the
        // first error.
        registry()->remove_fact(static_cast<unsigned>(created));
      } catch (...) {
      }
      fact->set_no(-1);
      throw;
    }
  }
  // Done only after success, so a failed activation leaves the pending slot to be found next time.
  remove_pending(fact->FieldName());
}

void TCubeFacts::activate_aggregated(TCubeFact* fact) {
  std::vector<KVOLAP::dim_aggregator_t> pairs;
  TDimAggrs* aggrs = fact->get_dim_aggrs();
  for (int i = 0; i < aggrs->Count(); ++i) {
    TCubeDim* dim = cube()->get_dims()->Find(aggrs->Items(i)->FieldName());
    // A dimension that the cube lacks, or that has no engine number, is passed over without an
    // error.
    if (dim && dim->no() >= 0)
      pairs.push_back({dim->no(), static_cast<std::uint8_t>(aggrs->Items(i)->get_aggregator())});
  }
  // The list is handed over without a length, and dimension number -1 ends it.
  pairs.push_back({-1, 0});
  TCubeBaseFact* base = cube()->get_basefacts()->Find(fact->get_sourcename(), true);
  KVOLAP::FactDescriptor* created = engine_call([&] {
    return registry()->add_basic_fact(static_cast<unsigned>(base->no()),
                                      static_cast<std::uint8_t>(fact->get_aggregator()),
                                      pairs.data());
  });
  fact->set_no(created->number());
}

void TCubeFacts::activate_modifier(TCubeFact* fact) {
  // fam_RANKDOWN keeps these flags and ignores the count level; the other modifiers take theirs
  // from the level.
  std::uint8_t flags = 2;
  if (fact->get_modifier() != fam_RANKDOWN) {
    if (fact->get_count_level() == fcnt_RECCOUNT) return activate_reccounted(fact);
    flags = count_flags(fact->get_count_level());
  }
  // The activation order has already registered the source of a statistic, so its number is known
  // here.
  const int source = Find(fact->get_sourcename(), true)->no();
  KVOLAP::FactDescriptor* created = engine_call([&] {
    return registry()->add_modified_fact(static_cast<unsigned>(source),
                                         engine_modifier(fact->get_modifier()), flags);
  });
  fact->set_no(created->number());
}

void TCubeFacts::activate_reccounted(TCubeFact* fact) {
  // Negative when the cube has no count fact; both cases below then let the engine do the
  // counting.
  const int r = get_reccount_factnum();
  KVOLAP::FactDescriptor* created = nullptr;
  if (fact->get_modifier() == fam_COUNT) {
    created = engine_call([&] {
      // The count fact already holds the number of source records, so it is passed through without
      // a modifier. With pre-grouping one stored record may stand for several source records, and
      // counting stored ones would give too few.
      return r >= 0
                 ? registry()->add_modified_fact(static_cast<unsigned>(r), KVOLAP::kModNone, 0)
                 : registry()->add_modified_fact(static_cast<unsigned>(-1), KVOLAP::kModCount, 12);
    });
  } else if (fact->get_modifier() == fam_AVG) {
    const int s = Find(fact->get_sourcename(), true)->no();
    created = engine_call([&] {
      if (r < 0)
        return registry()->add_modified_fact(static_cast<unsigned>(s), KVOLAP::kModAvg,
                                             12 | kCachedStatistic);
      // The average divides by the count fact instead of the number of stored records, for the
      // same reason as above.
      KVOLAP::PAlgorithm algorithm(new AvgByRecCntAlgorithm(registry()->fact(r)));
      return registry()->add_calculated_fact(algorithm, {s}, kCachedStatistic);
    });
  } else {
    throw EOLAPFieldError(ERR_C_FACT_RECCOUNT);
  }
  fact->set_no(created->number());
}

void TCubeFacts::activate_formula(TCubeFact* fact) {
  TCalcContext* context = cube()->get_calc_context();
  TCompileResult result;
  // Here the formula is compiled in full, unlike in get_formula_dependencies: the facts it reads
  // have been activated before it, so its arguments can be resolved.
  context->internal().compile(result, fact->get_formula(), cube(), fclCompile, kCompileRaise);
  std::vector<int> arguments;
  InternalCalc::formula_arguments(result.formula.get(), cube(), arguments);
  KVOLAP::FactDescriptor* created = engine_call(
      [&] { return KVOLAP::add_formula_fact(*registry(), result.formula.get(), arguments); });
  fact->set_no(created->number());
}

int TCubeFacts::get_reccount_factnum() {
  // reccount_ is -1 until first asked, -2 when the cube has no count fact, else the number of the
  // registered fact. Remembering -2 saves repeating the search.
  if (reccount_ >= 0 || reccount_ == -2) return reccount_;
  TCubeBaseFact* count = cube()->get_basefacts()->get_count_fact();
  if (!count) return reccount_ = -2;
  KVOLAP::FactDescriptor* created = engine_call(
      [&] { return registry()->add_basic_fact(static_cast<unsigned>(count->no()), 1, nullptr); });
  return reccount_ = created->number();
}

// Takes the fact out of the registry and clears its number. Does nothing for a fact that is not
// active.
void TCubeFacts::deactivate_fact(TCubeFact* fact) {
  if (fact->no() < 0) return;
  KVOLAP::FactsRegistry* engine = registry();
  if (engine && engine->exists(static_cast<unsigned>(fact->no()))) {
    const bool freed =
        engine_call([&] { return engine->remove_fact(static_cast<unsigned>(fact->no())); });
    // The engine did not free the slot, so its name and number are remembered; a fact activated
    // later under this name returns to the same slot.
    if (!freed) pending_.push_back({fact->FieldName(), fact->no()});
  }
  fact->set_no(-1);
  changed_fact();
}

void TCubeFacts::changed_fact() {
  // Counted up before the report, so handlers already see the new generation.
  ++generation_;
  on_changed(fcc_Facts);
}

void TCubeFacts::deactivate() {
  TZervaCube* owner = cube();
  if (owner->engine_holder().set_registry(nullptr)) ResetFieldNumbers(this);
  // The record-count fact went with the registry, so its number must be asked for anew.
  reccount_ = -1;
  deactivate_slices();
  // Pending numbers are slots of the registry just dropped and would mean other facts in the next
  // one.
  pending_.clear();
}

// Rebuilds an active fact after a change so that it keeps its number. A fact numbered 4 may be
// created anew as 7 and is then substituted into slot 4, so facts that refer to 4 remain valid.
void TCubeFacts::update_fact(TCubeFact* fact) {
  const int a = fact->no();
  if (a < 0) {
    // The names of an inactive formula fact are judged at once where they
    // can be: a base fact, which no formula reads, is refused as an active
    // fact's formula refuses it (a name still to be defined as a fact, and
    // the syntax, wait for the activation). Not while the cube is read.
    TZervaCube* owner = cube();
    if (owner && fact->IsFormula() && !IsComponentLoading(owner)) {
      TCompileResult result;
      // Compiled without kCompileRaise, so a syntax error only skips the check.
      if (owner->get_calc_context()->internal().compile(result, fact->get_formula(), owner, fclSyntax, 0))
        InternalCalc::refuse_base_fact_names(result.tree.get(), owner, fact->get_formula());
    }
    return;
  }
  fact->set_no(-1);
  try {
    activate_fact(fact, a);
  } catch (...) {
    // The old slot is replaced only as the last step of the activation, so after a failure the
    // fact gets its former number back.
    fact->set_no(a);
    throw;
  }
}

void TCubeFacts::deactivate_slices() {
  // Child nodes (slices) close through their published Active property.
  TZervaList<TNodeComponent>* children = cube()->get_children();
  // Goes from the end, so a child that leaves the list while closing does not shift those still to
  // come.
  for (int i = children->Count() - 1; i >= 0; --i) {
    TNodeComponent* child = children->Items(i);
    // Children without an Active property are left as they are.
    if (const TPropInfo* active = GetPropInfo(child, "Active")) SetOrdProp(child, active, 0);
  }
}

void TCubeFacts::check_pending() {
  if (!pending_.empty() && registry() &&
      static_cast<int>(pending_.size()) + registry()->fact_count() > 253)
    compact_pending();
}

void TCubeFacts::compact_pending() {
  KVOLAP::FactsRegistry* engine = registry();
  // Goes backwards because erasing entry i moves only the entries behind it, which have been
  // handled already.
  for (size_t i = pending_.size(); i-- > 0;) {
    const int n = pending_[i].number;
    // An entry is dropped when its slot no longer exists, or when the engine now agrees to free
    // it; otherwise it goes on waiting.
    bool drop = !engine || n < 0 || !engine->exists(static_cast<unsigned>(n));
    if (!drop) drop = engine_call([&] { return engine->remove_fact(static_cast<unsigned>(n)); });
    if (drop) pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

int TCubeFacts::get_pending(const AnsiString& name) const {
  for (const Pending& entry : pending_)
    if (SameText(entry.name, name)) return entry.number;
  return -1;
}

void TCubeFacts::remove_pending(const AnsiString& name) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it)
    if (SameText(it->name, name)) {
      pending_.erase(it);
      // Erasing invalidates the iterator, so the loop must end here; one entry is removed per
      // call.
      return;
    }
}
