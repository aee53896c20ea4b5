#include "components/views/zerva_stylesheet.h"

#include <algorithm>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/builtin_styles.h"
#include "components/views/style_holder.h"
#include "platform/rtl/exception.h"

ZERVA_PUBLISHED(TZervaStylesheet)

// Rules.

TStyleRule::~TStyleRule() {
  if (condition_) condition_->set_rule(nullptr);
}

TZervaCondition* TStyleRule::get_condition() {
  if (!condition_) {
    condition_ = std::make_unique<TFalseCondition>();
    condition_->set_rule(this);
  }
  return condition_.get();
}

void TStyleRule::drop_condition() {
  if (!condition_) return;
  condition_->set_rule(nullptr);
  condition_.reset();
}

void TStyleRule::set_condition(std::unique_ptr<TZervaCondition> c) {
  if (c && c.get() == condition_.get()) return;
  if (c && c->rule() && c->rule() != this) c = c->Clone();
  drop_condition();
  condition_ = std::move(c);
  if (condition_) condition_->set_rule(this);
  changed();
}

void TStyleRule::set_condition(TZervaCondition* c) {
  if (c == condition_.get()) return;
  set_condition(c ? c->Clone() : nullptr);
}

void TStyleRule::condition_destroyed(TZervaCondition* c) {
  if (condition_.get() != c) return;
  (void)condition_.release();
  changed();
}

void TStyleRule::set_style(TZervaStyle* style) {
  TZervaStyle* current = style_.peek();
  if (style && style == current) return;
  auto& listener = stylesheet_->get_rules().listener();
  style_ = WRefPassive::TWeakRefBase<TZervaStyle>(style);
  // The collection listens once per style; it leaves a style only when no
  // other rule still uses it.
  if (current && current != style && !stylesheet_->get_rules().uses(current))
    current->chain().remove(listener);
  if (style) style->chain().add(listener);
  changed();
}

void TStyleRule::Assign(TStyleRule* source) {
  if (source == this) return;
  TZervaStylesheet* owner = stylesheet_;
  owner->BeginUpdate();
  try {
    set_condition(source->get_condition()->Clone());
    set_style(source->get_style());
  } catch (...) {
    owner->EndUpdate();
    throw;
  }
  owner->EndUpdate();
}

AnsiString TStyleRule::GetDisplayName() {
  TZervaStyle* style = get_style();
  return (style ? style->get_title() : AnsiString("<NULL>")) + ": " +
         get_condition()->get_display_text();
}

int TStyleRule::index() const { return stylesheet_->get_rules().IndexOf(this); }

void TStyleRule::changed() { stylesheet_->get_rules().on_changed(); }

// The rules collection.

TStyleRulesCollection::TStyleRulesCollection(TZervaStylesheet* owner) : owner_(owner) {
  listener_.OnChange = [this](TObject*, unsigned) { on_changed(); };
  listener_.OnDestroy = [this](TObject*) { on_changed(); };
}

TStyleRulesCollection::~TStyleRulesCollection() {
  for (auto& rule : items_)
    if (TZervaStyle* s = rule->get_style()) s->chain().remove(listener_);
}

TStyleRule* TStyleRulesCollection::get_item(int index) const {
  if (index < 0 || index >= Count()) {
    TVarRec args[] = {index};
    throw EOLAPOutOfRange(ERR_STYLE_RULES_NDX_RANGE, args, 0);
  }
  return items_[index].get();
}

TStyleRule* TStyleRulesCollection::Add(TZervaStyle* style, std::unique_ptr<TZervaCondition> c) {
  return Insert(Count(), style, std::move(c));
}

TStyleRule* TStyleRulesCollection::Insert(int index, TZervaStyle* style,
                                          std::unique_ptr<TZervaCondition> c) {
  if (!style) RaiseNullArgument();
  index = std::clamp(index, 0, Count());
  owner_->BeginUpdate();
  TStyleRule* rule = nullptr;
  try {
    items_.insert(items_.begin() + index, std::make_unique<TStyleRule>(owner_));
    rule = items_[index].get();
    rule->set_style(style);
    rule->set_condition(std::move(c));
  } catch (...) {
    owner_->EndUpdate();
    throw;
  }
  owner_->EndUpdate();
  return rule;
}

bool TStyleRulesCollection::uses(const TZervaStyle* style) const {
  for (auto& rule : items_)
    if (rule->get_style() == style) return true;
  return false;
}

void TStyleRulesCollection::Delete(int index) {
  get_item(index);
  std::unique_ptr<TStyleRule> doomed = std::move(items_[index]);
  items_.erase(items_.begin() + index);
  if (TZervaStyle* s = doomed->get_style())
    if (!uses(s)) s->chain().remove(listener_);
  doomed.reset();
  on_changed();
}

void TStyleRulesCollection::Move(int from, int to) {
  get_item(from);
  get_item(to);
  if (from == to) return;
  auto rule = std::move(items_[from]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(rule));
  on_changed();
}

void TStyleRulesCollection::Clear() {
  if (items_.empty()) return;
  owner_->BeginUpdate();
  while (!items_.empty()) Delete(Count() - 1);
  owner_->EndUpdate();
}

int TStyleRulesCollection::IndexOf(const TStyleRule* rule) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].get() == rule) return i;
  return -1;
}

void TStyleRulesCollection::Assign(const TStyleRulesCollection& source) {
  if (&source == this) return;
  owner_->BeginUpdate();
  try {
    Clear();
    for (auto& rule : source.items_) {
      items_.push_back(std::make_unique<TStyleRule>(owner_));
      items_.back()->Assign(rule.get());
    }
  } catch (...) {
    owner_->EndUpdate();
    throw;
  }
  owner_->EndUpdate();
}

void TStyleRulesCollection::on_changed() {
  if (owner_) owner_->changed();
}

// Stylesheets.

TZervaStylesheet::TZervaStylesheet(TZervaStylesheet* base)
    : rules_(std::make_unique<TStyleRulesCollection>(this)),
      status_texts_() {
  TZervaStylesheet* parent = base ? base : TZervaBuiltinStyles::Self()->stylesheet();
  link_parent(parent);
  status_texts_ = std::make_unique<TZervaStatusTexts>(this, true);
}

TZervaStylesheet::TZervaStylesheet(BuiltinTag)
    : rules_(std::make_unique<TStyleRulesCollection>(this)),
      status_texts_(std::make_unique<TZervaStatusTexts>(this, false)) {}

TZervaStylesheet::~TZervaStylesheet() {
  chain_.destroy_notification();
  ++update_count_;
  TZervaStylesheet* base = parent_;
  while (!children_.empty()) {
    TZervaStylesheet* child = children_.back();
    if (base) child->set_base_stylesheet(base);
    else child->link_parent(nullptr);  // the built-in stylesheet ends the process' styling
  }
  rules_.reset();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TZervaStylesheet::link_parent(TZervaStylesheet* parent) {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

void TZervaStylesheet::check_child(const TZervaStylesheet* child) const {
  for (const TZervaStylesheet* s = this; s && s->parent_; s = s->parent_)
    if (s == child) throw EOLAPValueError(ERR_STYLE_RULES_CYCLIC);
}

void TZervaStylesheet::set_base_stylesheet(TZervaStylesheet* base) {
  TZervaStylesheet* p = base ? base : TZervaBuiltinStyles::Self()->stylesheet();
  if (p == parent_) return;
  p->check_child(this);
  TZervaStylesheet* old = parent_ ? parent_ : p;
  p->BeginUpdate();
  old->BeginUpdate();
  link_parent(p);
  changed();
  old->EndUpdate();
  p->EndUpdate();
}

TZervaStyleHolder* TZervaStylesheet::get_styleholder() const { return holder_.peek(); }

void TZervaStylesheet::set_styleholder(TZervaStyleHolder* holder) {
  if (holder != holder_.peek()) holder_ = WRefPassive::TWeakRefBase<TZervaStyleHolder>(holder);
}

void TZervaStylesheet::EndUpdate() {
  if (--update_count_ == 0) changed();
}

void TZervaStylesheet::changed() {
  if (update_count_ > 0) return;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->changed();
  chain_.notify(NOTIFY_STYLE_CHANGED);
}

void TZervaStylesheet::Assign(const TZervaStylesheet* source) {
  if (source == this) return;
  BeginUpdate();
  try {
    if (source) {
      rules_->Assign(*source->rules_);
      status_texts_->Assign(source->status_texts_.get());
      set_styleholder(source->get_styleholder());
    } else {
      rules_->Clear();
      status_texts_->Assign(nullptr);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TZervaStylesheet::PopulateWithStandardRules(TZervaStyleHolder* holder) {
  if (!holder) RaiseNullArgument();
  BeginUpdate();
  try {
    holder->PopulateWithStandardStyles(false);
    TStyleRulesCollection& builtin = TZervaBuiltinStyles::Self()->stylesheet()->get_rules();
    int k = 0;
    for (int i = 0; i < builtin.Count(); ++i) {
      TZervaStyle* style = builtin.get_item(i)->get_style();
      if (!style) continue;
      AnsiString name = style->get_title();
      if (name.size() > 6 && name.compare(0, 6, "Global") == 0) name = name.substr(6);
      TZervaStyle* own = holder->find(name);
      if (!own || own->IsBuiltin()) continue;
      TStyleRule* rule = rules_->Insert(k++, own, builtin.get_item(i)->get_condition()->Clone());
      rule->set_style(own);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TZervaStyle* TZervaStylesheet::Fill(TZervaStyle* target, const TStyledDatapoint& point,
                                    const TStyledFact* fact, TStyledProperties needed) const {
  if (!target || !fact) RaiseNullArgument();
  if (needed.Empty()) return target;
  TStyledProperties filled = AllStyledProperties - needed;
  TZervaStyle* sources[9] = {};
  for (int p = 0; p < 9; ++p)
    if (filled.Contains(TStyledProperty(p))) sources[p] = target;
  TZervaStyle* font_source = nullptr;
  for (const TZervaStylesheet* sheet = this; sheet; sheet = sheet->parent_) {
    TStyleRulesCollection& rules = *sheet->rules_;
    for (int i = rules.Count() - 1; i >= 0; --i) {
      TStyleRule* rule = rules.get_item(i);
      TZervaCondition* c = rule->get_condition();
      if (!c) continue;
      TZervaStyle* s = rule->get_style();
      if (!s) continue;
      TStyledProperties e = s->get_enabled_properties() - filled;
      if (e.Empty()) continue;
      if (!c->applies_to_none() && point.IsNone()) continue;
      if (!c->Eval(point, fact)) continue;
      filled = filled + e;
      if ((e * StyledFontProperties) == StyledFontProperties) {
        font_source = s;
        e = e - StyledFontProperties;
      }
      for (int p = 0; p < 9; ++p)
        if (e.Contains(TStyledProperty(p))) sources[p] = s;
      if (filled == AllStyledProperties) return fill_style(target, sources, font_source);
    }
  }
  restore_base_rules();
  return Fill(target, point, fact, needed);
}

TZervaStyle* TZervaStylesheet::fill_style(TZervaStyle* target, TZervaStyle* const* sources,
                                          TZervaStyle* font_source) const {
  TStyleUpdate update(target);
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
  return target;
}

void TZervaStylesheet::restore_base_rules() {
  TZervaBuiltinStyles* self = TZervaBuiltinStyles::Self();
  TZervaBaseStyle* base = TZervaBaseStyle::instance();
  if (!base) base = self->make_base_style();
  TStyleRulesCollection& rules = self->stylesheet()->get_rules();
  rules.Insert(0, base, std::make_unique<TTrueCondition>());
  for (int i = rules.Count() - 1; i >= 1; --i)
    if (rules.get_item(i)->get_style() == base) rules.Delete(i);
}
