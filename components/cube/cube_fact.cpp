/*
 * Holds a fact's calculation in two forms, a formula text and the aggregator, modifier, source and
 * count level behind it, and keeps them in step. Property setters rebuild the text through
 * macro_text, while set_formula parses a text back into properties when it is a known macro.
 * Either way the collection then updates the fact, and a backup taken before the change restores
 * the fields if that throws. The collection part adds facts and stores pending names; the rest
 * converts cubes of older resource versions and creates facts from base facts.
 */
#include "components/cube/cube_fact.h"

#include <cstring>

#include "components/cube/field_names.h"
#include "components/cube/internal_calc.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/old_enum_values.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/filer.h"
#include "platform/classes/integer_consts.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

// Of the properties listed here, Formula and DimAggrs are the ones written. Those marked
// Stored(false) can still be read, and their values come back from the formula text when
// set_formula recognises a macro.
ZERVA_PUBLISHED(
    TCubeFact,
    Property("SrcName", &TCubeFact::stored_sourcename, &TCubeFact::set_sourcename).Stored(false),
    Property("Formula", &TCubeFact::get_formula, &TCubeFact::set_formula),
    Property("DimAggrs", &TCubeFact::get_dim_aggrs, &TCubeFact::set_dim_aggrs),
    Property("Aggregator", &TCubeFact::get_aggregator, &TCubeFact::set_aggregator).Stored(false),
    Property("Modifier", &TCubeFact::get_modifier, &TCubeFact::set_modifier).Stored(false),
    Property("CountLevel", &TCubeFact::get_count_level, &TCubeFact::set_count_level).Stored(false))
ZERVA_PUBLISHED(TCubeFacts)

namespace {

struct aggregator_name {
  const char* name;
  TFactAggrID value;
};
constexpr aggregator_name kAggregators[] = {
    {"SUM", fa_SUM}, {"LAST", fa_LAST}, {"MIN", fa_MIN}, {"MAX", fa_MAX}};

struct modifier_name {
  const char* name;
  TFactAggrModifier value;
};
constexpr modifier_name kModifiers[] = {
    {"AVG", fam_AVG}, {"COUNT", fam_COUNT},   {"SUM", fam_SUM},           {"MIN", fam_MIN},
    {"MAX", fam_MAX}, {"RANKUP", fam_RANKUP}, {"RANKDOWN", fam_RANKDOWN}, {"AVEDEV", fam_AVEDEV},
    {"VAR", fam_VAR}, {"STDDEV", fam_STDDEV}, {"VARP", fam_VARP},         {"STDDEVP", fam_STDDEVP},
    {"RMS", fam_RMS}};

struct level_name {
  const char* name;
  TFactCountLevel value;
};
// The first name of each level is the one written.
constexpr level_name kLevels[] = {{"$child", fcnt_CHILDCOUNT},   {"$childcount", fcnt_CHILDCOUNT},
                                  {"$leaf", fcnt_LEAFCOUNT},     {"$leafcount", fcnt_LEAFCOUNT},
                                  {"$cubeleaf", fcnt_CUBECOUNT}, {"$cubecount", fcnt_CUBECOUNT},
                                  {"$record", fcnt_RECCOUNT},    {"$reccount", fcnt_RECCOUNT}};

template <class Table, class Value>
bool lookup(const Table& table, const char* name, Value& out) {
  // The match is exact, including case. A miss leaves out untouched, so a caller must not use an
  // uninitialised result after false.
  for (const auto& entry : table)
    if (std::strcmp(entry.name, name) == 0) {
      out = entry.value;
      return true;
    }
  return false;
}

const char* text_of(DOH* object) {
  return static_cast<const char*>(doh_data(object));
}

AnsiString as_name(const AnsiString& name) {
  // A name that is not a plain identifier is put in braces, so Unit Price becomes {Unit Price} in
  // the formula text.
  return GetFieldNameKind(name) == fnk_Identifier ? name : AnsiString("{" + name + "}");
}

}  // namespace

const char* FactAggregatorName(TFactAggrID aggregator) {
  for (const auto& entry : kAggregators)
    if (entry.value == aggregator) return entry.name;
  // fa_NONE has no entry in the table and yields the empty string.
  return "";
}

const char* FactModifierName(TFactAggrModifier modifier) {
  for (const auto& entry : kModifiers)
    if (entry.value == modifier) return entry.name;
  return "";
}

const char* FactCountLevelName(TFactCountLevel level) {
  for (const auto& entry : kLevels)
    if (entry.value == level) return entry.name;
  return "";
}

// ---- TCubeFact ----

TCubeFact::TCubeFact(TCollection* collection)
    : TFactField(nullptr), dim_aggrs_(std::make_unique<TDimAggrs>(this)) {
  // Joining comes last, when dim_aggrs_ already exists. Backups are constructed with a null
  // collection.
  join(collection);
}

TCubeFact::~TCubeFact() = default;

void TCubeFact::BeforeDestruction() {
  if (TCubeFacts* owner = facts()) {
    // The deactivation reports nothing: the collection reports the deletion.
    const bool nested = owner->update_nesting() > 0;
    // The nesting and the pending bits are read before the bracket opens, as they must describe
    // the state outside it.
    const unsigned outer = owner->pending_bits();
    TOLAPFields::Updating bracket(owner);
    try {
      owner->deactivate_fact(this);
    } catch (...) {
      // The fact goes anyway; its slot stays with the registry.
    }
    // Inside an outer bracket its bits are put back as they were; otherwise just the bracket bit
    // remains. Either way the bits raised by the deactivation are discarded.
    owner->set_pending_bits(nested ? outer : fcc_Bracket);
  }
  TFactField::BeforeDestruction();
}

TCubeFacts* TCubeFact::facts() const {
  // Null for a fact outside a TCubeFacts, such as a backup; update_fact relies on this to skip the
  // collection.
  return dynamic_cast<TCubeFacts*>(Collection());
}

AnsiString TCubeFact::get_sourcename() const {
  return src_name_.empty() ? FieldName() : src_name_;
}

void TCubeFact::reset_properties() {
  // src_name_ is left alone on purpose of the callers' order: set_macro replaces it for
  // aggregators and for modifiers other than COUNT, and a plain formula keeps it.
  aggregator_ = fa_NONE;
  modifier_ = fam_NONE;
  count_level_ = fcnt_CHILDCOUNT;
  formula_.clear();
}

// Serves both to take a backup and to restore one. It copies the fields directly rather than
// through the setters, so nothing is recalculated or reported. With a null target it creates a new
// fact, which the caller owns.
TCubeFact* TCubeFact::backup_to(TCubeFact* target) {
  if (target == this) return target;
  if (!target) target = new TCubeFact(nullptr);
  // The qualified call bypasses the override in this class, which itself calls backup_to and would
  // recurse without end.
  target->TCubeField::assign(this);
  target->src_name_ = src_name_;
  target->count_level_ = count_level_;
  target->modifier_ = modifier_;
  target->aggregator_ = aggregator_;
  target->formula_ = formula_;
  target->dim_aggrs_->Assign(dim_aggrs_.get());
  return target;
}

void TCubeFact::set_formula(const AnsiString& text) {
  const AnsiString trimmed = Trim(text);
  if (trimmed == formula_) return;
  // The backup must precede reset_properties, or a failure could not bring back the old
  // properties.
  std::unique_ptr<TCubeFact> backup(backup_to(nullptr));
  reset_properties();
  // A recognised macro is stored in the form macro_text writes, not as typed: COUNT($childcount)
  // becomes COUNT($child). Other text is stored trimmed, with no aggregator or modifier set.
  if (!trimmed.empty() && set_macro(trimmed)) {
    update_formula(backup.get());
    return;
  }
  formula_ = trimmed;
  update_fact(backup.get());
}

void TCubeFact::set_aggregator(TFactAggrID aggregator) {
  if (aggregator == aggregator_) return;
  std::unique_ptr<TCubeFact> backup(backup_to(nullptr));
  aggregator_ = aggregator;
  // A fact has an aggregator or a modifier, not both; each of the two setters clears the other's
  // field.
  modifier_ = fam_NONE;
  update_formula(backup.get());
}

void TCubeFact::set_modifier(TFactAggrModifier modifier) {
  if (modifier == modifier_) return;
  std::unique_ptr<TCubeFact> backup(backup_to(nullptr));
  modifier_ = modifier;
  aggregator_ = fa_NONE;
  update_formula(backup.get());
}

void TCubeFact::set_count_level(TFactCountLevel level) {
  if (level == count_level_) return;
  // The level appears only in the text of a modifier, so without one it is stored and the formula
  // stays as it is.
  if (modifier_ == fam_NONE) {
    count_level_ = level;
    return;
  }
  std::unique_ptr<TCubeFact> backup(backup_to(nullptr));
  count_level_ = level;
  update_formula(backup.get());
}

void TCubeFact::set_sourcename(const AnsiString& name) {
  const AnsiString trimmed = Trim(name);
  if (trimmed == src_name_) return;
  // The name is checked before anything changes, so a refused name needs no restoring. An empty
  // name is allowed and selects FieldName.
  if (!trimmed.empty()) CheckFieldName(trimmed);
  std::unique_ptr<TCubeFact> backup(backup_to(nullptr));
  src_name_ = trimmed;
  update_formula(backup.get());
}

AnsiString TCubeFact::macro_text() const {
  // With source Price, fa_SUM gives SUM($self, Price), and without a source SUM($self).
  if (aggregator_ != fa_NONE) {
    const AnsiString name = FactAggregatorName(aggregator_);
    return src_name_.empty() ? name + "($self)" : name + "($self, " + as_name(src_name_) + ")";
  }
  if (modifier_ == fam_NONE) return AnsiString();
  if (modifier_ == fam_COUNT) return AnsiString("COUNT(") + FactCountLevelName(count_level_) + ")";
  // A modifier names its source even when SrcName is empty, using FieldName then. fam_AVG over
  // Price at the leaf level gives AVG(Price, $leaf), while the rank modifiers take no level, as in
  // RANKUP(Price).
  const AnsiString source = as_name(get_sourcename());
  if (modifier_ == fam_RANKUP || modifier_ == fam_RANKDOWN)
    return AnsiString(FactModifierName(modifier_)) + "(" + source + ")";
  return AnsiString(FactModifierName(modifier_)) + "(" + source + ", " +
         FactCountLevelName(count_level_) + ")";
}

void TCubeFact::update_formula(TCubeFact* backup) {
  try {
    formula_ = macro_text();
  } catch (...) {
    // The property is already changed when the text is built, so a failure here must restore it as
    // well. The backup still belongs to the caller.
    backup->backup_to(this);
    throw;
  }
  update_fact(backup);
}

void TCubeFact::update_fact(TCubeFact* backup) {
  TCubeFacts* owner = facts();
  // Without a collection there is nothing to recalculate, and the new fields simply stand.
  if (!owner) return;
  const TGoingFlag self(this);
  try {
    // The fact is updated before the change is reported. An exception from either call, including
    // one from code that on_changed runs, restores the fields and goes on to the caller.
    owner->update_fact(this);
    owner->on_changed(fcc_Facts);
  } catch (...) {
    // A fact that code told of the change freed has nothing to restore.
    if (!self.going()) backup->backup_to(this);
    throw;
  }
}

// Returns false when the text is no known macro, which makes set_formula keep it as a plain
// formula. The lookups come before the first assignment, so false leaves the properties untouched.
bool TCubeFact::set_macro(const AnsiString& text) {
  KVOLAP::MacroParser* parser = InternalCalc::macro_parser();
  // The parser comes from InternalCalc and is reused, so its lexer is reset before it gets new
  // input.
  parser->lexer().reset();
  parser->lexer().set_input(text.c_str(), -1);
  const PTDirectSmartPtr<KVOLAP::AST> tree = parser->parse();
  if (!tree) return false;
  DOH* root = tree->root();
  const char* type = text_of(doh_getattr(root, "type"));
  const char* name = text_of(tree->name());
  DOH* arguments = doh_getattr(root, "subnodes");
  const int count = arguments ? doh_len(arguments) : 0;
  auto argument = [&](int i) { return AnsiString(text_of(doh_list_get(arguments, i))); };
  if (std::strcmp(type, "aggregator") == 0) {
    TFactAggrID aggregator;
    if (!lookup(kAggregators, name, aggregator)) return false;
    modifier_ = fam_NONE;
    aggregator_ = aggregator;
    // Argument 0 is $self and the source comes second, matching macro_text: SUM($self, Price) sets
    // src_name_ to Price, and SUM($self) clears it.
    src_name_ = count > 1 ? argument(1) : AnsiString();
    return true;
  }
  if (std::strcmp(type, "count") == 0) {
    // COUNT without an argument counts children. An unknown level name makes the whole text a
    // plain formula.
    TFactCountLevel level = fcnt_CHILDCOUNT;
    if (count > 0 && !lookup(kLevels, argument(0).c_str(), level)) return false;
    count_level_ = level;
    modifier_ = fam_COUNT;
    aggregator_ = fa_NONE;
    return true;
  }
  if (std::strcmp(type, "modifier") == 0) {
    TFactAggrModifier modifier;
    TFactCountLevel level = fcnt_CHILDCOUNT;
    if (!lookup(kModifiers, name, modifier)) return false;
    if (count > 1 && !lookup(kLevels, argument(1).c_str(), level)) return false;
    // For a modifier the source is argument 0 and the level argument 1, as in AVG(Price, $leaf); a
    // missing level means $child.
    src_name_ = count > 0 ? argument(0) : AnsiString();
    count_level_ = level;
    modifier_ = modifier;
    aggregator_ = fa_NONE;
    return true;
  }
  return false;
}

void TCubeFact::assign(TPersistent* source) {
  auto* from = dynamic_cast<TCubeFact*>(source);
  if (!from) return TCubeField::assign(source);
  std::unique_ptr<TCubeFact> backup(backup_to(nullptr));
  from->backup_to(this);
  // The comparison uses the backup because formula_ has just been overwritten. With an unchanged
  // formula, the fact is neither updated nor reported.
  if (from->formula_ != backup->formula_) update_fact(backup.get());
}

void TCubeFact::DefineProperties(TFiler* filer) {
  TFactField::DefineProperties(filer);
  TStorageHelper helper;
  helper.ReadRenamedProperty(filer, this, "AggrID", "Aggregator");
  helper.IgnoreProperty(filer, "OutFormat");
  helper.IgnoreProperty(filer, "Format");
  bool hierarchical = false;
  if (helper.DefineProperty(filer, "Hierarchical", hierarchical, false) == TStreamState::ssRead) {
    // The value is parked in the loading data, from which FixComponent applies it once the facts
    // are there: true means child level, false leaf level.
    GetSafeSite<TCubeFacts>()->cube_loading_data()->data(this).count_level =
        static_cast<uint8_t>(hierarchical ? fcnt_CHILDCOUNT : fcnt_LEAFCOUNT);
  }
  // A former enumeration: an old name ("fpg_MAX"), an aggregator's
  // identifier, or a number.
  filer->DefineProperty(
      "PreGroupType",
      [this](TReader* reader) {
        int value = 0;
        // Old names are tried first, then the current enumerators. An identifier unknown to both
        // becomes -1 and is left to the range check below.
        if (reader->NextValue() == vaIdent) {
          const AnsiString ident = reader->ReadIdent();
          const TIdentToInt old_names = FindIdentToInt(GetOldEnumValueType());
          if (!old_names || !old_names(ident, value)) {
            const int64_t found = GetEnumValue(ZervaTypeInfo(static_cast<TDatasetAggrID*>(nullptr)), ident);
            value = found < 0 ? -1 : static_cast<int>(found);
          }
        } else {
          value = reader->ReadInteger();
        }
        CheckRange(value, dsa_SUM, dsa_COUNT, ERR_ARG_ENUM_RANGE);
        GetSafeSite<TCubeFacts>()->cube_loading_data()->data(this).source_aggregator =
            static_cast<uint8_t>(value);
      },
      nullptr, false);
}

void TCubeFact::activate() {
  // A number of 0 or more marks a fact that is already active, so a repeated call does nothing.
  if (no() >= 0) return;
  TCubeFacts* owner = facts();
  if (!owner) RaiseNullArgument();
  owner->activate(this);
}

void TCubeFact::deactivate() {
  if (no() < 0) return;
  facts()->deactivate_fact(this);
}

// ---- TCubeFacts ----

TCubeFacts::TCubeFacts(TZervaCube* cube, const TFieldsChangeEvent& callback)
    : TCubeFactsBase(cube, "FACT%.03d", callback) {}

TCubeFact* TCubeFacts::AddFormula(const AnsiString& name, const AnsiString& formula) {
  Updating bracket(this);
  TCubeFact* fact = TCubeFactsBase::add(&name);
  try {
    fact->set_formula(formula);
  } catch (...) {
    // A fact whose formula is refused does not stay in the collection; it is freed and the
    // exception goes on.
    fact->Free();
    throw;
  }
  // Keeps the bracket bit and the facts change and drops the other bits gathered while adding.
  set_pending_bits(pending_bits() & (fcc_Bracket | fcc_Facts));
  return fact;
}

TCubeFact* TCubeFacts::add(const AnsiString& name, const AnsiString& source, int code) {
  Updating bracket(this);
  TCubeFact* fact = TCubeFactsBase::add(&name);
  try {
    // The source is set first, so the text built by the next setter already names it.
    fact->set_sourcename(source);
    // The sign of code selects the kind: -3 means the modifier with value 3, while 3 means the
    // aggregator with value 3.
    if (code < 0)
      fact->set_modifier(static_cast<TFactAggrModifier>(-code));
    else
      fact->set_aggregator(static_cast<TFactAggrID>(code));
  } catch (...) {
    fact->Free();
    throw;
  }
  set_pending_bits(pending_bits() & (fcc_Bracket | fcc_Facts));
  return fact;
}

void TCubeFacts::assign(TPersistent* source) {
  TCubeFactsBase::assign(source);
  if (auto* from = dynamic_cast<TCubeFacts*>(source)) {
    reccount_ = from->reccount_;
    pending_ = from->pending_;
  }
}

void TCubeFacts::on_changing(unsigned code) {
  TCubeFactsBase::on_changing(code);
  // The count rises before the change takes place, and only for codes that carry a naming bit.
  if (code & (fcc_Named | fcc_Unnamed)) ++generation_;
}

void TCubeFacts::DefineProperties(TFiler* filer) {
  TCubeFactsBase::DefineProperties(filer);
  auto* owner = dynamic_cast<TZervaCube*>(GetOwner());
  if (!owner) return;
  auto metadata = [owner](TComponentStateItem item) {
    // True when the cube's own object state has the item but its component state does not.
    // Ordinary component streaming therefore leaves PendingFacts out.
    return owner->object_state().Contains(item) && !owner->ComponentState().Contains(item);
  };
  const bool writing = metadata(csWriting);
  if (!writing && !metadata(csReading)) return;
  // Compacting comes before the property is defined, because the test for an empty list decides
  // whether it is written.
  if (writing) compact_pending();
  filer->DefineProperty(
      "PendingFacts",
      [this](TReader* reader) {
        reader->ReadListBegin();
        while (!reader->EndOfList()) pending_.push_back({reader->ReadString(), -1});
        reader->ReadListEnd();
      },
      [this](TWriter* writer) {
        writer->WriteListBegin();
        // Only the names are written; entries read back start with -1 as their second field.
        for (const Pending& entry : pending_) writer->WriteString(entry.name);
        writer->WriteListEnd();
      },
      writing && !pending_.empty());
}

// ---- loading data ----

void TLoadingCubeData::FixComponent() {
  if (!IsOlderResourceVersion(cube_->resource_version())) return;
  TCubeBaseFacts* base = cube_->get_basefacts();
  TCubeFacts* facts = cube_->get_facts();
  // The base facts' bracket closes last.
  TOLAPFields::Updating base_bracket(base);
  TOLAPFields::Updating facts_bracket(facts);
  // The base facts are rebuilt from the facts: the loop adds one for each aggregated source not
  // found yet.
  base->Clear();
  for (int i = 0; i < facts->Count(); ++i) {
    TCubeFact* fact = facts->Items(i);
    // A fact without formula, aggregator or modifier becomes a SUM, so that it too gets a base
    // fact below.
    if (fact->get_formula().empty() && fact->get_aggregator() == fa_NONE && fact->get_modifier() == fam_NONE)
      fact->set_aggregator(fa_SUM);
    const TCubeFactLoadData& data = data_[fact];
    bool added = false;
    if (fact->get_aggregator() != fa_NONE) {
      const AnsiString source = fact->get_sourcename();
      // When two facts share a source, the first one's source aggregator is used, since the second
      // finds the base fact already there.
      if (!base->Find(source)) {
        base->Add(source, static_cast<TDatasetAggrID>(data.source_aggregator));
        added = true;
      }
    }
    if (!added && fact->get_modifier() != fam_NONE)
      fact->set_count_level(static_cast<TFactCountLevel>(data.count_level));
  }
  // Leaves just the bracket bit, so the changes made by this conversion are dropped from the
  // facts' pending report.
  facts->set_pending_bits(fcc_Bracket);
}

bool CreateFactsFromBaseFacts(TZervaCube* cube, unsigned flags) {
  if (!cube) RaiseNullArgument();
  TCubeFacts* facts = cube->get_facts();
  TCubeBaseFacts* base = cube->get_basefacts();
  if (base->Count() == 0 && facts->Count() == 0) return false;
  const int answer = AskRecreateFields(facts, flags, TXT_C_RECREATE_FACTS);
  if (answer == idCancelRecreate) return false;
  TOLAPFields::Updating bracket(facts);
  // An answer other than cancel or recreate keeps the existing facts and adds to them.
  if (answer == idRecreate) facts->Clear();
  // The source stays empty, so a base fact Price gives a fact Price with the formula SUM($self).
  for (int i = 0; i < base->Count(); ++i)
    facts->add(base->Items(i)->FieldName(), AnsiString(), fa_SUM);
  // The bits are read while the bracket is still open; any bit besides the bracket's own means
  // that the facts changed.
  return (facts->pending_bits() & ~fcc_Bracket) != 0;
}
