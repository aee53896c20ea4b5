// What a stylesheet read from a stream keeps until loading ends: the style
// name each rule stored and the conditions read with their rule indices.
// FixComponent resolves the names through the style-holder registry (an
// unknown name leaves the rule without a style) and gives each condition to
// the rule of its index; a condition without a valid index is dropped.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "components/foundation/loading_data.h"
#include "components/views/zerva_stylesheet.h"

class TLoadingStylesheetData : public TLoadingData {
 public:
  // context: the component stored names are resolved from (may be null).
  TLoadingStylesheetData(TZervaStylesheet* stylesheet, TComponent* context)
      : stylesheet_(stylesheet), context_(context) {}

  // The name is trimmed; an empty one is ignored.
  void AddRuleStyle(TStyleRule* rule, const AnsiString& name) {
    const AnsiString trimmed = Trim(name);
    if (!trimmed.empty()) styles_.emplace_back(rule, trimmed);
  }
  void AddCondition(std::unique_ptr<TZervaCondition> condition) {
    conditions_.push_back(std::move(condition));
  }
  void FixComponent() override;

 private:
  TZervaStylesheet* stylesheet_;
  TComponent* context_;
  std::vector<std::pair<TStyleRule*, AnsiString>> styles_;
  std::vector<std::unique_ptr<TZervaCondition>> conditions_;
};
