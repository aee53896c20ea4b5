// What a stylesheet read from a stream keeps until loading ends: the style
// name each rule stored and the conditions read with their rule indices.
// FixComponent resolves the names through the style-holder registry (an
// unknown name leaves the rule without a style) and gives each condition to
// the rule of its index; a condition without a valid index is dropped.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "components/foundation/loading_data.h"
#include "components/views/zerva_stylesheet.h"

class TLoadingStylesheetData : public TLoadingData {
 public:
  // Names are resolved from the stylesheet's owner.
  explicit TLoadingStylesheetData(TZervaStylesheet* stylesheet) : stylesheet_(stylesheet) {}

  // Remembers the trimmed name; an empty one is dropped.
  void AddRuleStyle(TStyleRule* rule, const AnsiString& name);
  // The condition stays a component of the stylesheet meanwhile.
  void AddCondition(TZervaCondition* condition);
  void FixComponent() override;

 private:
  // A rule or condition that goes (rules read again) leaves a hole (null) in
  // its places, so that one made later at its address is not taken for it.
  void forget(const TPersistent* object);

  TZervaStylesheet* stylesheet_;
  std::vector<std::pair<TStyleRule*, AnsiString>> styles_;
  std::vector<TZervaCondition*> conditions_;
  // The places of each rule in styles_, of each condition in conditions_.
  std::unordered_multimap<const TPersistent*, size_t> rule_places_;
  std::unordered_multimap<const TPersistent*, size_t> condition_places_;
  TFreeWatch watch_{[this](const TPersistent* object) { forget(object); }};
};
