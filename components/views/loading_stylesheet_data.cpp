#include "components/views/loading_stylesheet_data.h"

#include "components/views/builtin_styles.h"

void TLoadingStylesheetData::FixComponent() {
  TStyleHolders& holders = TZervaBuiltinStyles::Self()->holders();
  TStyleRulesCollection& rules = stylesheet_->get_rules();
  stylesheet_->BeginUpdate();
  try {
    for (auto& [rule, name] : styles_)
      if (rules.IndexOf(rule) >= 0) rule->set_style(holders.Find(context_, name));
    for (auto& condition : conditions_) {
      const int index = condition->stored_rule_index();
      if (index >= 0 && index < rules.Count()) rules.get_item(index)->set_condition(std::move(condition));
    }
  } catch (...) {
    stylesheet_->EndUpdate();
    throw;
  }
  styles_.clear();
  conditions_.clear();
  stylesheet_->EndUpdate();
}
