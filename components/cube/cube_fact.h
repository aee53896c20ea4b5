// TCubeFact and TCubeFacts: the measures that slices and views show.
//
// A cube fact is aggregated (an aggregator over a base fact, with optional
// per-dimension aggregators), modified (a statistic of another cube fact
// along the dimension levels, or a count) or calculated (a formula). Its
// definition lives in Formula: for the first two kinds a canonical macro
// such as "SUM($self, Price)" or "AVG({Unit Price}, $leaf)", from which the
// enumerated properties are derived; any other text is a formula. Setters
// that reach the engine work on a backup and restore it when the engine
// refuses the new definition.
//
// Facts become engine facts lazily (fact_activation.cpp): the facts are
// active while the cube's engine holder has a facts registry; a fact's
// engine number (no) is its registry slot, -1 while inactive. The
// collection is owned by the cube; main thread only.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "components/cube/cube_field.h"
#include "components/cube/dim_aggr.h"
#include "components/foundation/loading_data.h"
#include "components/foundation/zerva_enums.h"

class TZervaCube;
class TCubeFacts;

namespace KVOLAP {
class FactsRegistry;
}

class TCubeFact : public TFactField {
  ZERVA_CLASS(TCubeFact, TFactField)

  explicit TCubeFact(TCollection* collection);
  ~TCubeFact() override;
  // Deactivates the fact first when it is in a collection.
  void BeforeDestruction() override;

  // SrcName, or FieldName when that is empty.
  AnsiString get_sourcename() const override;
  const AnsiString& stored_sourcename() const { return src_name_; }
  // Trimmed; a non-empty name must pass CheckFieldName; rebuilds the formula.
  void set_sourcename(const AnsiString& name);
  const AnsiString& get_formula() const { return formula_; }
  // Trimmed; a recognised macro takes its canonical form, anything else
  // defines a calculated fact.
  void set_formula(const AnsiString& text);
  TDimAggrs* get_dim_aggrs() const { return dim_aggrs_.get(); }
  void set_dim_aggrs(TDimAggrs* aggrs) { dim_aggrs_->Assign(aggrs); }
  TFactAggrID get_aggregator() const { return aggregator_; }
  // Clears the modifier.
  void set_aggregator(TFactAggrID aggregator);
  TFactAggrModifier get_modifier() const { return modifier_; }
  // Clears the aggregator.
  void set_modifier(TFactAggrModifier modifier);
  TFactCountLevel get_count_level() const { return count_level_; }
  // Rebuilds the formula only for a modified fact.
  void set_count_level(TFactCountLevel level);

  // No aggregator, no modifier and a formula.
  bool IsFormula() const {
    return aggregator_ == fa_NONE && modifier_ == fam_NONE && !formula_.empty();
  }
  // Aggregator, modifier, count level and formula back to none.
  void reset_properties();
  // Copies the definition into target (a new unbound fact for null).
  TCubeFact* backup_to(TCubeFact* target);

  void assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;

  // EOLAPValueError 21 outside a collection; nothing when active.
  void activate();
  void deactivate();

 private:
  friend class TCubeFacts;
  // Reads a macro into the properties; false when the text is none.
  bool set_macro(const AnsiString& text);
  AnsiString macro_text() const;
  void update_formula(TCubeFact* backup);
  void update_fact(TCubeFact* backup);
  void restore(std::unique_ptr<TCubeFact>& backup) { backup->backup_to(this); }
  TCubeFacts* facts() const;

  AnsiString src_name_;
  AnsiString formula_;
  std::unique_ptr<TDimAggrs> dim_aggrs_;
  TFactAggrID aggregator_ = fa_NONE;
  TFactAggrModifier modifier_ = fam_NONE;
  TFactCountLevel count_level_ = fcnt_CHILDCOUNT;
};

using TCubeFactsBase = TOLAPCubeFieldsBase<TCubeFact, TZervaCube>;

class TCubeFacts : public TCubeFactsBase {
  ZERVA_CLASS(TCubeFacts, TCubeFactsBase)

  // An engine slot kept for the name of a fact that was deleted or
  // deactivated while other engine facts still used it.
  struct Pending {
    AnsiString name;
    int number;
  };

  TCubeFacts(TZervaCube* cube, const TFieldsChangeEvent& callback);

  // Inside one bracket ending with change 1 only: a fact with the formula.
  TCubeFact* AddFormula(const AnsiString& name, const AnsiString& formula);
  // The same with a source name and an aggregator code (a negative code is
  // the negated modifier).
  TCubeFact* add(const AnsiString& name, const AnsiString& source, int code);

  // Counts additions, deletions, renamings and deactivations of facts.
  unsigned generation() const { return generation_; }
  bool get_active() const;
  int get_active_count() const;

  // Activates every inactive fact (null), or fact and every inactive fact
  // before it in the dependency order. Opens the cube and checks its
  // calculation context first. A failed first activation leaves no
  // registry; a later one leaves the facts active before.
  void activate(TCubeFact* fact = nullptr);
  // Dependency order of the inactive facts, ended by -1 (just after fact
  // when given). EOLAPFieldError 74 for a cycle, 76, 38, 282 for a fact
  // whose dependencies cannot be read; limits error 0x1000001 for more
  // facts than an engine cube takes.
  std::vector<int> eval_activation_order(TCubeFact* fact = nullptr);
  // Registers one fact; target is the slot to take over (-1: a pending one
  // of its name, if any).
  void activate_fact(TCubeFact* fact, int target);
  void deactivate_fact(TCubeFact* fact);
  // Drops the registry: every fact inactive, the cube's slices closed.
  void deactivate();
  // Rebuilds an active fact in its slot after its definition changed; of
  // an inactive formula fact, refuses names of base facts (283).
  void update_fact(TCubeFact* fact);
  void deactivate_slices();

  // Indexes of the cube facts fact depends on.
  std::vector<int> get_fact_dependencies(TCubeFact* fact);
  int get_modifier_dependencies(TCubeFact* fact);
  std::vector<int> get_formula_dependencies(TCubeFact* fact);

  void check_pending();
  void compact_pending();
  int get_pending(const AnsiString& name) const;
  void remove_pending(const AnsiString& name);
  const std::vector<Pending>& pending() const { return pending_; }
  // The record-count fact's engine number, registered on first use; negative
  // when the cube has no record-count base fact.
  int get_reccount_factnum();

  void on_changing(unsigned code) override;
  // "PendingFacts", only while the metadata stream writes or reads the cube
  // (its extra state says so while its component state does not): written
  // compacted and when not empty; read entries have no engine number.
  void DefineProperties(TFiler* filer) override;

 protected:
  void assign(TPersistent* source) override;

 private:
  friend class TCubeFact;
  TZervaCube* cube() const { return site(); }
  KVOLAP::FactsRegistry* registry() const;
  void activate_aggregated(TCubeFact* fact);
  void activate_modifier(TCubeFact* fact);
  void activate_reccounted(TCubeFact* fact);
  void activate_formula(TCubeFact* fact);
  void changed_fact();

  unsigned generation_ = 1;
  int reccount_ = -1;
  std::vector<Pending> pending_;
};

// What the cube keeps, while it is read from a form, of former properties
// of one of its facts: "PreGroupType" (the base fact's source aggregator)
// and "Hierarchical" (negated, the count level).
struct TCubeFactLoadData {
  uint8_t source_aggregator = 0;  // a TDatasetAggrID
  uint8_t count_level = 1;        // a TFactCountLevel
};

class TLoadingCubeData : public TLoadingData {
 public:
  explicit TLoadingCubeData(TZervaCube* cube) : cube_(cube) {}
  TZervaCube* get_loading_object() const { return cube_; }
  // The fact's record; a fact not yet recorded gets the defaults.
  TCubeFactLoadData& data(TCubeFact* fact) {
    watch_.Watch(fact);
    return data_[fact];
  }
  // For a cube of an older release: the base facts are rebuilt from the
  // facts. A fact without aggregator, modifier and formula sums; each
  // aggregated fact gets a base fact named after its source (once) with the
  // recorded source aggregator; a modified fact without a new base fact
  // takes the recorded count level. The facts report no change.
  void FixComponent() override;

 private:
  TZervaCube* cube_;
  // A fact that goes (facts read again) takes its record along, so that a
  // fact made later at its address does not find it.
  std::map<const TPersistent*, TCubeFactLoadData> data_;
  TFreeWatch watch_{[this](const TPersistent* object) { data_.erase(object); }};
};

// The fact's canonical macro names.
const char* FactAggregatorName(TFactAggrID aggregator);
const char* FactModifierName(TFactAggrModifier modifier);
const char* FactCountLevelName(TFactCountLevel level);

// For each base fact, a fact of its name summing it (Facts cleared first
// when AskRecreateFields answers idRecreate; flags as there). False when
// both collections are empty, the question is cancelled, or nothing
// changed. EOLAPValueError 21 for null; 31 for a fact name already taken.
bool CreateFactsFromBaseFacts(TZervaCube* cube, unsigned flags);
