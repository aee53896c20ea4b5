/*
 * Implements base facts, whose setters share one sequence: return if nothing differs, announce the
 * change to the owning collection, store, then report with the same code. A fact outside a
 * collection just stores. Setting the aggregator also keeps the collection to one count fact by
 * demoting the former one.
 */
#include "components/cube/cube_base_fact.h"

#include "components/foundation/served_operation.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"

ZERVA_PUBLISHED(TCubeBaseFact,
                Property("SrcName", &TCubeBaseFact::get_sourcename, &TCubeBaseFact::set_sourcename)
                    .Stored(&TCubeBaseFact::store_srcname),
                Property("SourceAggregator", &TCubeBaseFact::get_source_aggregator,
                         &TCubeBaseFact::set_source_aggregator)
                    .Stored(&TCubeBaseFact::store_source_aggregator))
ZERVA_PUBLISHED(TCubeBaseFacts)

namespace {

constexpr unsigned kSourceAggregatorChanged = 16;
constexpr unsigned kMoved = 24;

}  // namespace

// Joins in the body, not through the base constructor, so virtual calls made while joining already
// reach this class.
TCubeBaseFact::TCubeBaseFact(TCollection* collection) : TFactField(nullptr) { join(collection); }

AnsiString TCubeBaseFact::get_sourcename() const { return src_name_.empty() ? FieldName() : src_name_; }

void TCubeBaseFact::set_sourcename(const AnsiString& name) {
  const AnsiString trimmed = Trim(name);
  // Compares the stored name, not the effective one: with FieldName "Qty" and nothing stored,
  // setting "Qty" is still a change. Blank text returns the fact to following FieldName.
  if (trimmed == src_name_) return;
  TOLAPFields* owner = fields();
  if (owner) owner->changing(fcc_Facts);
  src_name_ = trimmed;
  if (owner) owner->on_changed(fcc_Facts);
}

void TCubeBaseFact::set_source_aggregator(TDatasetAggrID aggregator) {
  if (aggregator == source_aggregator_) return;
  CheckRange(static_cast<int>(aggregator), dsa_SUM, dsa_COUNT, ERR_ARG_ENUM_RANGE);
  TOLAPFields* owner = fields();
  if (owner) owner->changing(kSourceAggregatorChanged);
  if (aggregator == dsa_COUNT) {
    // Must run before the store below, or the search could find this fact itself. The former one's
    // field is written directly, which avoids a second announcement and report.
    if (auto* facts = dynamic_cast<TCubeBaseFacts*>(owner))
      if (TCubeBaseFact* former = facts->get_count_fact()) former->source_aggregator_ = dsa_SUM;
  }
  source_aggregator_ = aggregator;
  if (owner) owner->on_changed(kSourceAggregatorChanged);
}

void TCubeBaseFact::SetIndex(int index) {
  TOLAPFields* owner = fields();
  if (!owner || index == Index()) return;
  owner->changing(kMoved);
  FieldsUpdate(owner, [&] {
    TFactField::SetIndex(index);
    owner->on_changed(kMoved);
  });
}

void TCubeBaseFact::assign(TPersistent* source) {
  TFactField::assign(source);
  if (auto* fact = dynamic_cast<TCubeBaseFact*>(source)) {
    // If the source is the count fact of the same collection, this turns it into dsa_SUM.
    set_source_aggregator(fact->source_aggregator_);
    // Copies the stored name, so an empty one stays empty and the copy reads the column of its own
    // FieldName.
    set_sourcename(fact->src_name_);
  }
}

void TCubeBaseFacts::serve_site(TServedOperation& op) const {
  if (auto* cube = dynamic_cast<TCubeSite*>(const_cast<TCubeBaseFacts*>(this)->GetOwner()))
    op.serve_active(cube, ERR_C_INACTIVE);
}

TCubeBaseFact* TCubeBaseFacts::Add(const AnsiString& name, TDatasetAggrID aggregator) {
  return FieldsUpdate(this, [&] {
    TCubeBaseFact* fact = add(&name);
    // A new fact starts as dsa_SUM, so only another aggregator announces anything here; dsa_COUNT
    // takes the role from the former count fact.
    fact->set_source_aggregator(aggregator);
    return fact;
  });
}

TCubeBaseFact* TCubeBaseFacts::get_count_fact() const {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->get_source_aggregator() == dsa_COUNT) return Items(i);
  return nullptr;
}
