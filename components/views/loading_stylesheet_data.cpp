/*
 * Collects style names and conditions while a stylesheet loads and hands them to the rules in one
 * pass at the end. Each entry lives in a vector and its index in a map, so forget can blank the
 * entries of a freed object without shifting the others.
 */
#include "components/views/loading_stylesheet_data.h"

#include <tuple>
#include <unordered_set>

#include "components/views/builtin_styles.h"
#include "platform/rtl/ansi_string.h"

void TLoadingStylesheetData::AddRuleStyle(TStyleRule* rule, const AnsiString& name) {
  const AnsiString trimmed = Trim(name);
  if (trimmed.empty()) return;
  // A hole until the rule is watched and indexed, should either fail.
  styles_.emplace_back(nullptr, trimmed);
  watch_.Watch(rule);
  rule_places_.emplace(rule, styles_.size() - 1);
  styles_.back().first = rule;
}

void TLoadingStylesheetData::AddCondition(TZervaCondition* condition) {
  conditions_.push_back(nullptr);
  watch_.Watch(condition);
  condition_places_.emplace(condition, conditions_.size() - 1);
  conditions_.back() = condition;
}

void TLoadingStylesheetData::forget(const TPersistent* object) {
  auto [first, last] = rule_places_.equal_range(object);
  for (auto it = first; it != last; ++it) styles_[it->second].first = nullptr;
  rule_places_.erase(first, last);
  std::tie(first, last) = condition_places_.equal_range(object);
  for (auto it = first; it != last; ++it) conditions_[it->second] = nullptr;
  condition_places_.erase(first, last);
}

void TLoadingStylesheetData::FixComponent() {
  TStyleHolders& holders = TZervaBuiltinStyles::Self()->holders();
  TStyleRulesCollection& rules = stylesheet_->get_rules();
  std::vector<std::pair<TStyleRule*, AnsiString>> styles;
  std::vector<TZervaCondition*> conditions;
  // Everything is moved into locals and the watch ended before any rule is touched, so objects
  // discarded below no longer reach forget and a second call finds nothing to do.
  styles.swap(styles_);
  conditions.swap(conditions_);
  rule_places_.clear();
  condition_places_.clear();
  watch_.UnwatchAll();
  std::unordered_set<const TStyleRule*> in_rules;
  for (int i = 0; i < rules.Count(); ++i) in_rules.insert(rules.get_item(i));
  stylesheet_->BeginUpdate();
  try {
    // Backwards, so that if a rule was added twice its first name is set last and stands. Rules
    // outside the collection, and holes, are passed over.
    for (auto it = styles.rbegin(); it != styles.rend(); ++it)
      if (in_rules.contains(it->first))
        it->first->set_style(holders.Find(stylesheet_->Owner(), it->second));
    for (auto it = conditions.rbegin(); it != conditions.rend(); ++it) {
      TZervaCondition* condition = *it;
      if (!condition) continue;
      const int index = condition->stored_rule_index();
      // A condition without a rule of its index has nothing to apply to.
      if (index >= 0 && index < rules.Count()) rules.get_item(index)->set_condition(condition);
      else condition->Discard();
    }
  } catch (...) {
    // Closes the update on the failing path too, then passes the exception on.
    stylesheet_->EndUpdate();
    throw;
  }
  stylesheet_->EndUpdate();
}
