#include "components/views/loading_stylesheet_data.h"

#include "components/views/builtin_styles.h"
#include "platform/rtl/ansi_string.h"

void TLoadingStylesheetData::AddRuleStyle(TStyleRule* rule, const AnsiString& name) {
  const AnsiString trimmed = Trim(name);
  if (!trimmed.empty()) styles_.emplace_back(rule, trimmed);
}

void TLoadingStylesheetData::forget(const TPersistent* object) {
  std::erase_if(styles_, [object](const std::pair<TStyleRule*, AnsiString>& s) { return s.first == object; });
  std::erase(conditions_, object);
}

void TLoadingStylesheetData::FixComponent() {
  TStyleHolders& holders = TZervaBuiltinStyles::Self()->holders();
  TStyleRulesCollection& rules = stylesheet_->get_rules();
  std::vector<std::pair<TStyleRule*, AnsiString>> styles;
  std::vector<TZervaCondition*> conditions;
  styles.swap(styles_);
  conditions.swap(conditions_);
  stylesheet_->BeginUpdate();
  try {
    for (auto it = styles.rbegin(); it != styles.rend(); ++it)
      if (rules.IndexOf(it->first) >= 0) it->first->set_style(holders.Find(stylesheet_->Owner(), it->second));
    for (auto it = conditions.rbegin(); it != conditions.rend(); ++it) {
      TZervaCondition* condition = *it;
      const int index = condition->stored_rule_index();
      // A condition without a rule of its index has nothing to apply to.
      if (index >= 0 && index < rules.Count()) rules.get_item(index)->set_condition(condition);
      else condition->Discard();
    }
  } catch (...) {
    stylesheet_->EndUpdate();
    throw;
  }
  stylesheet_->EndUpdate();
}
