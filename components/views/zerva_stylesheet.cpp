/*
 * Decides how a cell looks by trying ordered rules, each pairing a condition with a style, and
 * keeps those rules, their conditions and the chain of base stylesheets consistent. A change in a
 * rule or its style goes to the rules collection, on to the stylesheet, and from there to derived
 * stylesheets and listeners, with update brackets folding several changes into one report. Lookup
 * runs the other way, from a sheet's last rule to its first and then into its base. Listeners may
 * free objects while being told, so objects needed after such a call are held and checked again.
 */
#include "components/views/zerva_stylesheet.h"

#include <algorithm>
#include <exception>

#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/builtin_styles.h"
#include "components/views/chain_bracket.h"
#include "components/views/loading_stylesheet_data.h"
#include "components/views/style_holder.h"
#include "platform/classes/held.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/exception.h"

// Condition and Style are not stored through these properties: a rule writes its style as a
// StyleName string, and the stylesheet writes the conditions as a separate Conditions list.
ZERVA_PUBLISHED(TStyleRule,
                Property("Condition", &TStyleRule::get_condition,
                         static_cast<void (TStyleRule::*)(TZervaCondition*)>(&TStyleRule::set_condition))
                    .Stored(false),
                Property("Style", &TStyleRule::get_style, &TStyleRule::set_style).Stored(false))
ZERVA_PUBLISHED(TStyleRulesCollection)
ZERVA_PUBLISHED(TZervaStylesheet,
                Property("BaseStylesheet", &TZervaStylesheet::get_base_stylesheet,
                         &TZervaStylesheet::set_base_stylesheet)
                    .Stored(&TZervaStylesheet::store_base_stylesheet),
                Property("Rules", &TZervaStylesheet::rules_prop, &TZervaStylesheet::set_rules).Stored(false),
                Property("StatusTexts", &TZervaStylesheet::status_texts_prop, &TZervaStylesheet::set_status_texts),
                Property("StyleHolder", &TZervaStylesheet::get_styleholder, &TZervaStylesheet::set_styleholder))

namespace {

TZervaStylesheet* builtin_sheet() { return TZervaBuiltinStyles::Self()->stylesheet(); }

// An update bracket of a stylesheet for a scope. It closes as a destructor
// does (CloseInDestructor); a stylesheet freed inside the scope is not
// closed.
class SheetUpdate {
 public:
  explicit SheetUpdate(TZervaStylesheet* sheet) : sheet_(sheet) { sheet->BeginUpdate(); }
  // Allowed to throw because EndUpdate calls listeners. The held pointer turns null when the sheet
  // is freed inside the scope, and then there is nothing to close.
  ~SheetUpdate() noexcept(false) {
    if (sheet_) CloseInDestructor(in_flight_, [this] { sheet_->EndUpdate(); });
  }
  SheetUpdate(const SheetUpdate&) = delete;
  SheetUpdate& operator=(const SheetUpdate&) = delete;

 private:
  THeld<TZervaStylesheet> sheet_;
  // Taken when the bracket opens, so that the closing can tell an exception thrown inside the
  // scope from one that was already under way before it.
  int in_flight_ = std::uncaught_exceptions();
};

// Runs change inside an update bracket of sheet; what the code told of the
// change as the bracket closed freed ends the caller there.
template <class Change>
void update_sheet(TZervaStylesheet* sheet, Change&& change) {
  {
    const SheetUpdate update(sheet);
    change();
  }
  // Has to stay outside the inner block: the bracket must have closed, and its listeners have run,
  // before an ending they caused can be taken.
  TInDestructor::TakeEnding();
}

// Null counts as not writing. A TZervaComponent keeps a second state set of its own, and csWriting
// in either one is enough.
bool writing(const TComponent* c) {
  if (!c) return false;
  if (c->ComponentState().Contains(csWriting)) return true;
  auto* z = dynamic_cast<const TZervaComponent*>(c);
  return z && z->object_state().Contains(csWriting);
}

}  // namespace

// Rules.

TStyleRule::TStyleRule(TCollection* collection) : TWRefCollectionItem(collection) {}

TStyleRule::~TStyleRule() {
  // Its collection (which releases the style's listener) was left before.
  drop_condition();
}

TStyleRulesCollection* TStyleRule::collection() const {
  return static_cast<TStyleRulesCollection*>(Collection());
}

// Null while the rule is in no collection; changed() and listener() then do nothing or give null
// as well, so a detached rule can be edited silently.
TZervaStylesheet* TStyleRule::stylesheet() const {
  TStyleRulesCollection* rules = collection();
  return rules ? rules->stylesheet() : nullptr;
}

notify_client_t* TStyleRule::listener() const {
  TStyleRulesCollection* rules = collection();
  return rules ? &rules->listener() : nullptr;
}

TZervaCondition* TStyleRule::get_condition() { return condition_ ? condition_.get() : create_condition(); }

// Makes the default condition on first request: a formula condition in the designer, a
// TFalseCondition otherwise. A rule outside a stylesheet, or one whose sheet is loading at run
// time, gets null and stays without a condition, so callers must accept null. No change is
// reported from here.
TZervaCondition* TStyleRule::create_condition() {
  TZervaStylesheet* sheet = stylesheet();
  if (!sheet) return nullptr;
  const bool designing = sheet->ComponentState().Contains(csDesigning);
  if (!designing && IsComponentLoading(sheet)) return nullptr;
  // Code told of the condition joining the stylesheet may free this rule:
  // the condition then goes too.
  const THeld<TStyleRule> self(this);
  const THeld<TZervaCondition> made(designing ? static_cast<TZervaCondition*>(MakePart<TFormulaCondition>(sheet))
                                              : MakePart<TFalseCondition>(sheet));
  if (!self) {
    if (made) made->Free();
    return nullptr;
  }
  set_cond(made);
  return self ? condition_.get() : nullptr;
}

// Stores the condition before inserting it, so code told of the insertion already finds it on the
// rule. Only a condition without an owner is inserted; one the sheet already owns is just linked.
// The link back to the rule is set last, and only if both survived.
void TStyleRule::set_cond(TZervaCondition* c) {
  condition_ = c;
  if (!c) return;
  TZervaStylesheet* sheet = stylesheet();
  // Code told of the insertion may free this rule or the condition.
  const THeld<TStyleRule> self(this);
  const THeld<TZervaCondition> held(c);
  if (sheet && !c->Owner()) sheet->InsertComponent(c);
  if (self && held) c->set_rule(this);
}

// A condition still being read (a stream naming one rule for two conditions)
// is freed when the reader is done with it.
void TStyleRule::drop_condition() {
  // The rule's pointer is cleared before the condition is let go, so a condition_destroyed call
  // arriving meanwhile finds no match and reports no change. Reporting is left to the caller.
  if (!condition_) return;
  TZervaCondition* c = condition_;
  condition_ = nullptr;
  c->set_rule(nullptr);
  c->Discard();
}

void TStyleRule::set_condition(TZervaCondition* c) {
  if (c == condition_) return;
  TZervaStylesheet* sheet = stylesheet();
  // A condition serves one rule and one stylesheet. One that already belongs to another rule, or
  // is owned by something other than this sheet, is cloned, so the other rule keeps its own.
  if (c && ((c->rule() && c->rule() != this) || (c->Owner() && c->Owner() != sheet))) c = c->Clone().release();
  // Code the old condition's going runs may free this rule: the condition
  // it was to take then goes too.
  const THeld<TStyleRule> self(this);
  const THeld<TZervaCondition> taken(c);
  drop_condition();
  if (!self) {
    if (taken) taken->Free();
    return;
  }
  set_cond(taken);
  if (self) changed();
}

void TStyleRule::set_condition(std::unique_ptr<TZervaCondition> c) { set_condition(c.release()); }

// Ignores a condition that is not the current one, such as one that drop_condition has already
// detached.
void TStyleRule::condition_destroyed(TZervaCondition* c) {
  if (!condition_.holds(c)) return;
  condition_ = nullptr;
  changed();
}

void TStyleRule::set_style(TZervaStyle* style) {
  TZervaStyle* current = style_.peek();
  if (style == current) return;
  notify_client_t* l = listener();
  // The new style must be stored before uses() is asked, otherwise this rule would still count as
  // a user of the old one. With rules A and B both on style S, moving A to T keeps the listener on
  // S because of B; moving B as well removes it.
  style_ = WRefPassive::TWeakRefBase<TZervaStyle>(style);
  // The collection listens once per style; it leaves a style only when no
  // other rule still uses it.
  if (l && current && !collection()->uses(current)) current->chain().remove(*l);
  if (l && style) style->chain().add(*l);
  changed();
}

void TStyleRule::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TStyleRule*>(source);
  if (!other) {
    TWRefCollectionItem::Assign(source);
    return;
  }
  if (other == this) return;
  // Code told of the new condition may free this rule, the source rule or
  // its style: what went is not read.
  const THeld<TStyleRule> self(this);
  const THeld<TStyleRulesCollection> rules(collection());
  const THeld<TZervaStyle> style(other->get_style());
  // The bracket on the collection joins the condition's change and the style's change into one
  // report. It is closed on the exception path too, provided the collection still exists.
  if (rules) rules->BeginUpdate();
  try {
    // The source's condition is linked to the source rule, so set_condition clones it and the two
    // rules share none.
    set_condition(other->get_condition());
    if (self) set_style(style);
  } catch (...) {
    if (rules) rules->EndUpdate();
    throw;
  }
  if (rules) rules->EndUpdate();
}

AnsiString TStyleRule::GetDisplayName() {
  TZervaStyle* style = get_style();
  TZervaCondition* c = get_condition();
  return (style ? style->get_title() : AnsiString("<NULL>")) + ": " +
         (c ? c->get_display_text() : AnsiString());
}

// Position is meaningful: Fill tries later rules first, so moving a rule can change which style
// wins and has to be reported.
void TStyleRule::SetIndex(int value) {
  if (value == Index()) return;
  TWRefCollectionItem::SetIndex(value);
  changed();
}

void TStyleRule::changed() {
  if (TStyleRulesCollection* rules = collection()) rules->do_changed(0x100);
}

void TStyleRule::DefineProperties(TFiler* filer) {
  TWRefCollectionItem::DefineProperties(filer);
  TZervaStylesheet* sheet = stylesheet();
  if (!sheet) return;
  AnsiString name;
  // The name is looked up only while the sheet is writing or being compared. A rule without a
  // style leaves it empty, and an empty name is not written.
  if (TZervaStyle* style = get_style(); style && sheet->is_writing())
    name = TZervaBuiltinStyles::Self()->holders().GetStyleName(sheet, style);
  TStorageHelper helper;
  if (helper.DefineProperty(filer, "StyleName", name, !name.empty()) == TStreamState::ssRead)
    sheet->loading_data()->AddRuleStyle(this, name);
}

// The rules collection.

TStyleRulesCollection::TStyleRulesCollection(TZervaStylesheet* owner)
    : TZervaBaseCollection(owner, TStyleRule::StaticClass()), owner_(owner) {
  // One listener serves the styles of the whole collection, so a change in a style reaches the
  // stylesheet without the rule being involved.
  listener_.OnChange = notify_listener_t::TChangeEvent(this, &TStyleRulesCollection::on_style_changed);
  listener_.OnDestroy = notify_client_t::TDestroyEvent(this, &TStyleRulesCollection::on_style_destroyed);
}

TStyleRulesCollection::~TStyleRulesCollection() {
  // The rules leave while the collection still has its full type.
  BeginUpdate();
  Clear();
}

TStyleRule* TStyleRulesCollection::get_item(int index) const {
  // Valid indexes run from 0 to Count() - 1; with three rules, 3 and -1 both throw and the message
  // carries the index.
  if (index < 0 || index >= Count()) {
    TVarRec args[] = {index};
    throw EOLAPOutOfRange(ERR_STYLE_RULES_NDX_RANGE, args, 0);
  }
  return static_cast<TStyleRule*>(Items(index));
}

TStyleRule* TStyleRulesCollection::Add(TZervaStyle* style, std::unique_ptr<TZervaCondition> c) {
  return Insert(Count(), style, std::move(c));
}

// A null style is refused, but the index is clamped: with three rules, 10 appends at 3 and -2
// inserts at 0. The result is null when a listener freed the new rule. In that case c was not
// handed over and is released with the argument.
TStyleRule* TStyleRulesCollection::Insert(int index, TZervaStyle* style, std::unique_ptr<TZervaCondition> c) {
  if (!style) RaiseNullArgument();
  index = std::clamp(index, 0, Count());
  // Code told of the rule, its style or its condition may free the rule, or
  // this collection with its stylesheet.
  const THeld<TStyleRulesCollection> self(this);
  BeginUpdate();
  THeld<TStyleRule> rule;
  try {
    rule = static_cast<TStyleRule*>(TCollection::Insert(index));
    rule->set_style(style);
    if (rule) rule->set_condition(std::move(c));
  } catch (...) {
    if (self) EndUpdate();
    throw;
  }
  if (self) EndUpdate();
  return rule;
}

int TStyleRulesCollection::IndexOf(const TStyleRule* rule) const {
  return rule && rule->Collection() == this ? rule->Index() : -1;
}

bool TStyleRulesCollection::uses(const TZervaStyle* style) const {
  for (int i = 0; i < Count(); ++i)
    if (static_cast<TStyleRule*>(Items(i))->get_style() == style) return true;
  return false;
}

// Keeps the shared listener in step when a rule leaves. The leaving rule may still be listed among
// the items, so it is skipped by identity while looking for another user of its style.
void TStyleRulesCollection::Notify(TCollectionItem* item, TCollectionNotification action) {
  TZervaBaseCollection::Notify(item, action);
  if (action == cnExtracting) {
    // The listener leaves a style once no other rule uses it.
    auto* rule = static_cast<TStyleRule*>(item);
    TZervaStyle* style = rule->get_style();
    bool used = false;
    for (int i = 0; i < Count() && style && !used; ++i)
      used = Items(i) != rule && static_cast<TStyleRule*>(Items(i))->get_style() == style;
    if (style && !used) style->chain().remove(listener_);
  }
  if (action == cnAdded || action == cnExtracting) do_changed(0x100);
}

// Silent while the sheet has a bracket open, because the sheet's EndUpdate reports once for the
// whole bracket.
void TStyleRulesCollection::on_changed(unsigned) {
  if (owner_ && owner_->update_count() == 0) owner_->changed();
}

void TStyleRulesCollection::on_style_changed(TObject*, unsigned) { on_changed(0); }

void TStyleRulesCollection::on_style_destroyed(TObject*) { on_changed(0); }

// Stylesheets.

TZervaStylesheet::TZervaStylesheet(TComponent* owner)
    : TNodeComponent(owner),
      rules_(new TStyleRulesCollection(this)),
      status_texts_(new TZervaStatusTexts(this, true)) {
  add_parent(builtin_sheet());
}

// Without a base the sheet has no parent and ends a chain; the one-argument constructor attaches
// to the built-in sheet instead.
TZervaStylesheet::TZervaStylesheet(TComponent* owner, TZervaStylesheet* base, bool sub)
    : TNodeComponent(owner),
      rules_(new TStyleRulesCollection(this)),
      status_texts_(new TZervaStatusTexts(this, base != nullptr)) {
  if (sub) SetSubComponent(true);
  if (base) add_parent(base);
}

void TZervaStylesheet::add_parent(TZervaStylesheet* parent) {
  // The count is raised and lowered directly rather than through EndUpdate, so joining a parent
  // causes no report from this sheet. It is restored when the parent refuses the child.
  ++update_count_;
  try {
    parent->add_child(this);
  } catch (...) {
    --update_count_;
    throw;
  }
  --update_count_;
}

TZervaStylesheet::~TZervaStylesheet() {
  tear_down();
  TNodeComponent::tear_down();
}

void TZervaStylesheet::BeforeDestruction() {
  tear_down();
  TNodeComponent::BeforeDestruction();
}

void TZervaStylesheet::tear_down() {
  // Both BeforeDestruction and the destructor come here; the flag makes the second call do
  // nothing.
  if (torn_down_) return;
  // Listeners are told first, while the rules, the base and the children are still in place.
  chain().notify(0x80000000);
  torn_down_ = true;
  // Not lowered again: from here on the sheet, and its rules as they are freed below, report no
  // change.
  ++update_count_;
  TZervaStylesheet* base = get_base_stylesheet();
  std::vector<TZervaStylesheet*> kids = children();
  // Children move up to this sheet's base: if C is based on B and B on A, destroying B leaves C
  // based on A. Without a base the inherited method is called directly, because the override would
  // replace null with the built-in sheet.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (base) (*it)->set_parent_node(base);
    else static_cast<TNodeComponent*>(*it)->TNodeComponent::set_parent_node(nullptr);
  }
  rules_ = nullptr;
}

// Returns a copy of the node list, so tear_down can move children away while walking it.
std::vector<TZervaStylesheet*> TZervaStylesheet::children() {
  std::vector<TZervaStylesheet*> list;
  TZervaList<TNodeComponent>* nodes = get_children();
  for (int i = 0; i < nodes->Count(); ++i) list.push_back(static_cast<TZervaStylesheet*>(nodes->Items(i)));
  return list;
}

// Walks from this sheet through its bases looking for the child. If A is based on B, giving B the
// parent A checks A, then finds B and throws; a sheet as its own base is caught at the first step.
void TZervaStylesheet::check_child(const TNodeComponent* child) const {
  TNodeComponent::check_child(child);
  // The chain ends in the built-in stylesheet (or, for a node being moved,
  // wherever it was cut).
  for (const TZervaStylesheet* s = this; s; s = s->get_base_stylesheet())
    if (s == child) throw EOLAPValueError(ERR_STYLE_RULES_CYCLIC);
}

void TZervaStylesheet::set_parent_node(TNodeComponent* parent) {
  if (torn_down_) {
    TNodeComponent::set_parent_node(parent);
    return;
  }
  auto* target = dynamic_cast<TZervaStylesheet*>(parent);
  if (parent && !target) {
    TNodeComponent::set_parent_node(parent);  // refuses the class
    return;
  }
  // Null means the built-in sheet, so a live sheet cannot be left without a base through this
  // call. During teardown the request went straight to the inherited method above.
  if (!target) target = builtin_sheet();
  if (target == parent_node()) return;
  TZervaStylesheet* old = get_base_stylesheet() ? get_base_stylesheet() : target;
  // Each parent reports once, when the move is whole; this stylesheet and
  // its own children hear of their new ancestors as it takes its parent.
  {
    ChainBracket on_new(target->chain());
    ChainBracket on_old(old->chain());
    TNodeComponent::set_parent_node(target);
  }
  TInDestructor::TakeEnding();
}

// The built-in base is not stored, since the constructor that takes only an owner attaches to it
// anyway.
bool TZervaStylesheet::store_base_stylesheet() const {
  TZervaStylesheet* base = get_base_stylesheet();
  return base && base != TZervaBuiltinStyles::Self()->stylesheet();
}

void TZervaStylesheet::set_status_texts(TZervaStatusTexts* texts) {
  update_sheet(this, [&] { status_texts_->Assign(static_cast<const TZervaStatusTexts*>(texts)); });
}

TZervaStyleHolder* TZervaStylesheet::get_styleholder() const { return holder_.peek(); }

// Keeps a weak reference only, and reports no change.
void TZervaStylesheet::set_styleholder(TZervaStyleHolder* holder) {
  if (holder != holder_.peek()) holder_ = WRefPassive::TWeakRefBase<TZervaStyleHolder>(holder);
}

bool TZervaStylesheet::is_writing() const { return comparing_ > 0 || writing(this); }

void TZervaStylesheet::EndUpdate() {
  // Only the outermost close reports, and it does so whether or not anything changed. A surplus
  // call at zero is ignored.
  if (update_count_ > 0 && --update_count_ == 0) changed();
}

// Derived sheets report before this one, as their looks depend on its rules. A child with an open
// bracket, or one still loading, stays silent here.
void TZervaStylesheet::changed() {
  if (update_count_ > 0 || torn_down_ || IsComponentLoading(this)) return;
  std::vector<TZervaStylesheet*> kids = children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->changed();
  chain().notify(NOTIFY_STYLE_CHANGED);
}

// Tells this sheet's own listeners only; unlike changed(), it does not go down to the derived
// sheets.
void TZervaStylesheet::ChildrenChanged() {
  if (update_count_ > 0 || torn_down_ || IsComponentLoading(this)) return;
  chain().notify(NOTIFY_STYLE_CHANGED);
}

void TZervaStylesheet::set_microcube_persistable(bool) {
  TVarRec args[] = {ClassName()};
  throw EOLAPValueError(ERR_METADATA_PERSISTABLE, args, 0);
}

void TZervaStylesheet::InitBeforeReading() {
  TZervaBuiltinStyles::Self();
  TNodeComponent::InitBeforeReading();
}

TLoadingData* TZervaStylesheet::CreateLoadingData() { return new TLoadingStylesheetData(this); }

TLoadingStylesheetData* TZervaStylesheet::loading_data() {
  // The cast relies on CreateLoadingData making exactly this type, so the two must be changed
  // together.
  return static_cast<TLoadingStylesheetData*>(get_loading_data());
}

// Copies rules, status texts and style holder, but not the base stylesheet. A null source resets
// the rules and status texts and leaves base and holder as they are.
void TZervaStylesheet::Assign(TPersistent* source) {
  if (source == this) return;
  auto* sheet = dynamic_cast<TZervaStylesheet*>(source);
  if (source && !sheet) {
    TNodeComponent::Assign(source);
    return;
  }
  update_sheet(this, [&] {
    if (sheet) {
      rules_->Assign(sheet->rules_.get());
      status_texts_->Assign(sheet->status_texts_.get());
      set_styleholder(sheet->get_styleholder());
    } else {
      // The old rules are freed only after the new collection is in place, so code run by their
      // going finds a valid rules_.
      TOwnedPtr<TStyleRulesCollection> old_rules(rules_.release());
      rules_.reset(new TStyleRulesCollection(this));
      old_rules = nullptr;
      status_texts_.reset(new TZervaStatusTexts(this, true));
      changed();
    }
  });
}

void TZervaStylesheet::PopulateWithStandardRules(TZervaStyleHolder* holder) {
  if (!holder) RaiseNullArgument();
  // Code told of the new styles and rules may free this stylesheet or the
  // holder: the work ends there.
  const TServedFrame sheet_frame(this);
  const TServedFrame holder_frame(holder);
  update_sheet(this, [&] {
    holder->PopulateWithStandardStyles(false);
    TStyleRulesCollection& builtin = builtin_sheet()->get_rules();
    // Counts inserted rules only, so the copies keep the built-in order at the front even when
    // some models are skipped. Rules already in the sheet end up behind them and, being tried
    // first in Fill, keep precedence.
    int k = 0;
    for (int i = 0; i < builtin.Count(); ++i) {
      TStyleRule* model = builtin.get_item(i);
      TZervaStyle* style = model->get_style();
      if (!style) continue;
      AnsiString name = style->get_title();
      // A title such as "GlobalX" is looked up as "X"; the bare word "Global" stays as it is. A
      // model is skipped when the holder has no style of that name or the one found is built-in.
      if (name.size() > 6 && name.compare(0, 6, "Global") == 0) name = name.substr(6);
      TZervaStyle* own = holder->find(name);
      if (!own || own->IsBuiltin()) continue;
      TZervaCondition* condition = model->get_condition();
      if (condition) rules_->Insert(k++, own, condition->Clone());
    }
  });
}

// Streaming.

void TZervaStylesheet::write_conditions(TWriter* writer) {
  // Hands out the conditions in rule order, passing over rules that have none; null ends the list.
  int next = 0;
  TStorageHelper::WriteComponentCollection(writer, [this, &next]() -> TComponent* {
    while (next < rules_->Count())
      if (TZervaCondition* c = rules_->get_item(next++)->get_condition()) return c;
    return nullptr;
  });
}

bool TZervaStylesheet::rules_differ_from(TFiler* filer) const {
  auto* ancestor = dynamic_cast<TZervaStylesheet*>(filer->Ancestor());
  if (!ancestor) return true;
  // Raising the counter on both sheets makes is_writing() true, so rules give their style names
  // during the comparison. Without it, rules differing only in style would not show that
  // difference.
  struct Comparing {
    explicit Comparing(const TZervaStylesheet* s) : sheet(s) { ++sheet->comparing_; }
    ~Comparing() { --sheet->comparing_; }
    const TZervaStylesheet* sheet;
  } mine(this), theirs(ancestor);
  if (!TStorageHelper::CollectionsEqual(rules_.get(), filer->Root(), ancestor->rules_.get(), filer->Root()))
    return true;
  auto conditions_of = [](TZervaStylesheet* sheet) {
    TMemoryStream stream;
    {
      TWriter writer(&stream, 4096);
      sheet->write_conditions(&writer);
    }
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  };
  return conditions_of(const_cast<TZervaStylesheet*>(this)) != conditions_of(ancestor);
}

void TZervaStylesheet::DefineProperties(TFiler* filer) {
  TNodeComponent::DefineProperties(filer);
  TStorageHelper helper;
  helper.IgnoreProperty(filer, "Cube");
  // Rules and conditions share this one flag and are written together or not at all. The owner's
  // state counts too, for a sheet written as part of its owner. With an ancestor, they are written
  // only if they differ from it.
  const bool write = dynamic_cast<TWriter*>(filer) && (is_writing() || writing(Owner())) &&
                     (!filer->Ancestor() || rules_differ_from(filer));
  filer->DefineProperty("Rules", TReaderProc(),
                        [this](TWriter* writer) { TStorageHelper::WriteCollection(rules_.get(), writer); }, write);
  filer->DefineProperty(
      "Conditions",
      [this](TReader* reader) {
        TStorageHelper::ReadComponentCollection(reader, this, this, TZervaCondition::StaticClass());
      },
      [this](TWriter* writer) { write_conditions(writer); }, write);
}

TZervaStyle* TZervaStylesheet::Fill(TZervaStyle* target, const TStyledDatapoint& point,
                                    const TStyledFact* fact, TStyledProperties needed) const {
  if (!target || !fact) RaiseNullArgument();
  if (needed.Empty()) return target;
  // Properties not asked for start as filled, with the target as their source. Asking for font
  // colour and background (0x81) starts filled at 0x17E. If the last matching rule enables 0x80,
  // an earlier one enabling 0x81 adds only 0x01; filled is then 0x1FF and the search stops.
  TStyledProperties filled = AllStyledProperties - needed;
  TZervaStyle* sources[9] = {};
  for (int p = 0; p < 9; ++p)
    if (filled.Contains(TStyledProperty(p))) sources[p] = target;
  TZervaStyle* font_source = nullptr;
  for (const TZervaStylesheet* sheet = this; sheet; sheet = sheet->get_base_stylesheet()) {
    TStyleRulesCollection& rules = *sheet->rules_;
    for (int i = rules.Count() - 1; i >= 0; --i) {
      auto* rule = static_cast<TStyleRule*>(rules.Items(i));
      TZervaCondition* c = rule->peek_condition();
      if (!c) {
        // Making the condition calls out: code told of it may free the rule,
        // others of the sheet, or the sheets walked.
        const THeld<const TZervaStylesheet> self(this), walked(sheet);
        const THeld<TStyleRule> held(rule);
        c = rule->get_condition();
        self.EndIfWent();
        walked.EndIfWent();
        // Keeps the walk inside a list that may have shrunk. If i was 4 and three rules remain, i
        // becomes 3 and the loop's decrement goes on with the last rule, 2.
        i = std::min(i, rules.Count());
        if (!held) continue;
      }
      if (!c) continue;
      TZervaStyle* s = rule->get_style();
      if (!s) continue;
      // Only what the style would still add counts, so a rule adding nothing is dropped before its
      // condition is evaluated.
      TStyledProperties e = s->get_enabled_properties() - filled;
      if (e.Empty()) continue;
      if (!c->applies_to_none() && point.IsNone()) continue;
      if (!c->Eval(point, fact)) continue;
      filled = filled + e;
      // One style giving the six font attributes together is remembered as a whole, so its font
      // can be copied in one step. The font entries in sources then stay null and must not be
      // read.
      if ((e * StyledFontProperties) == StyledFontProperties) {
        font_source = s;
        e = e - StyledFontProperties;
      }
      for (int p = 0; p < 9; ++p)
        if (e.Contains(TStyledProperty(p))) sources[p] = s;
      if (filled == AllStyledProperties) return fill_style(target, sources, font_source);
    }
  }
  // Reached when the chain left a property unfilled. The built-in sheet gets its base rule back at
  // index 0, the last place tried, and the search starts over. The retry relies on that style
  // enabling what is missing and its condition holding for the point.
  restore_base_rules();
  return Fill(target, point, fact, needed);
}

// Needs a source for format, background and alignment, and for each font attribute unless
// font_source is given. Sources sharing the target's value source are skipped, as their parts are
// the target's own. The bracket makes the copies one change of the target.
TZervaStyle* TZervaStylesheet::fill_style(TZervaStyle* target, TZervaStyle* const* sources,
                                          TZervaStyle* font_source) const {
  StyleUpdate(target, [&] {
    TZervaFontStyle& font = target->get_font();
    if (font_source) {
      if (font_source->value_source() != target->value_source()) font.Assign(&font_source->get_font());
    } else {
      for (int p = spropFontColor; p <= spropFontCharset; ++p) {
        TZervaStyle* s = sources[p];
        if (s == target || s->value_source() == target->value_source()) continue;
        const TZervaFontStyle& from = s->get_font();
        switch (p) {
          case spropFontColor: font.set_color(from.Color()); break;
          case spropFontFamily: font.set_name(from.Name()); break;
          case spropFontStyle: font.set_style(from.Style()); break;
          case spropFontSize: font.set_height(from.Height()); break;
          case spropFontPitch: font.set_pitch(from.Pitch()); break;
          default: font.SetCharset(from.Charset()); break;
        }
      }
    }
    if (sources[spropFormat]->value_source() != target->value_source())
      target->get_format().Assign(sources[spropFormat]->get_format());
    if (sources[spropBkColor]->value_source() != target->value_source())
      target->get_bkcolor().Assign(sources[spropBkColor]->get_bkcolor());
    if (sources[spropAlignment]->value_source() != target->value_source())
      target->get_alignment().Assign(sources[spropAlignment]->get_alignment());
  });
  return target;
}

void TZervaStylesheet::restore_base_rules() {
  TZervaBuiltinStyles* self = TZervaBuiltinStyles::Self();
  TZervaBaseStyle* base = TZervaBaseStyle::instance();
  if (!base) base = self->make_base_style();
  TStyleRulesCollection& rules = self->stylesheet()->get_rules();
  rules.Insert(0, base, std::make_unique<TTrueCondition>());
  // Removes older rules for the base style, going downwards so deletions do not shift rules still
  // to be visited, and stopping at 1 to keep the new one. From base, A, base the insertion gives
  // base, base, A, base, and the loop leaves base, A.
  for (int i = rules.Count() - 1; i >= 1; --i)
    if (rules.get_item(i)->get_style() == base) rules.Delete(i);
}
