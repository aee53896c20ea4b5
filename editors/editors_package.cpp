/*
 * Registers the editors' messages and stored form layouts with the core and takes them out again,
 * guarded by a counter of nested starts. The first start registers the messages and then makes one
 * record per row of the form table; the records live in a list whose lifetime is the registration
 * itself. The last end frees the records and then removes the messages. Register is separate from
 * this and only announces the two editor components to the design environment.
 */
#include "editors/editors_package.h"

#include <memory>
#include <vector>

#include "components/foundation/forms/data_storage.h"
#include "components/foundation/message_catalogue.h"
#include "editors/editors_message_table.h"
#include "editors/header_footer_editor.h"
#include "editors/styles_and_rules_editor.h"
#include "platform/classes/class_registry.h"

namespace Zervaeditors {

namespace {

#include "stored_forms/appearance_editor_frame_dfm.inc"
#include "stored_forms/cell_type_condition_frame_dfm.inc"
#include "stored_forms/cl_prop_frame_base_dfm.inc"
#include "stored_forms/comparator_condition_frame_dfm.inc"
#include "stored_forms/condition_part_editor_dfm.inc"
#include "stored_forms/formula_condition_frame_dfm.inc"
#include "stored_forms/header_footer_frame_dfm.inc"
#include "stored_forms/page_container_dfm.inc"
#include "stored_forms/prop_frame_base_dfm.inc"
#include "stored_forms/range_condition_frame_dfm.inc"
#include "stored_forms/rank_condition_frame_dfm.inc"
#include "stored_forms/rule_editor_frame_dfm.inc"
#include "stored_forms/style_edit_frame_dfm.inc"
#include "stored_forms/style_frame_dfm.inc"
#include "stored_forms/style_holder_editor_frame_dfm.inc"
#include "stored_forms/stylesheet_editor_frame_dfm.inc"

// Key of the message directory: registering and unregistering must use the same text.
const char kDirectory[] = "ZervaEditors";

// Class name and stored layout (null: empty data, the ancestor's layout), in
// registration order.
struct TStoredForm {
  const char* class_name;
  const char* layout;
};
// Row order decides the order in which records are made, and its reverse the order in which they
// are freed. TframeHeader and TNonEditConditionFrame bring no layout of their own.
const TStoredForm kForms[] = {
    {"TframePropBase", k_prop_frame_base},
    {"TframeCLPropBase", k_cl_prop_frame_base},
    {"TframeFooter", k_header_footer_frame},
    {"TframeHeader", nullptr},
    {"TConditionPartEditor", k_condition_part_editor},
    {"TNonEditConditionFrame", nullptr},
    {"TframeStyle", k_style_frame},
    {"TStyleEditFrame", k_style_edit_frame},
    {"TCellTypeConditionFrame", k_cell_type_condition_frame},
    {"TComparatorConditionFrame", k_comparator_condition_frame},
    {"TRangeConditionFrame", k_range_condition_frame},
    {"TRankConditionFrame", k_rank_condition_frame},
    {"TFormulaConditionFrame", k_formula_condition_frame},
    {"TRuleEditorFrame", k_rule_editor_frame},
    {"TStyleHolderEditorFrame", k_style_holder_editor_frame},
    {"TAppearanceEditorFrame", k_appearance_editor_frame},
    {"TStylesheetEditorFrame", k_stylesheet_editor_frame},
    {"TfrmPageContainer", k_page_container},
};

// Counts starts minus ends; the work happens at the edges 0 -> 1 and 1 -> 0.
int start_count = 0;
// Each record enters the data loader when made and leaves it when freed.
std::vector<std::unique_ptr<Zervautils::data_mem_storage_t>>& records() {
  // A local static is built on first use, so a start that runs during static initialisation of
  // another unit still finds a constructed list.
  static std::vector<std::unique_ptr<Zervautils::data_mem_storage_t>> list;
  return list;
}

}  // namespace

void StartEditorsPackage() {
  // The old count is tested: the first start sees 0 and goes on, a second sees 1 and only leaves
  // the count at 2.
  if (start_count++ != 0) return;
  Zervacube::RegisterTextMessages(kDirectory, ZervaEditorsMessageTable, &ZervaEditorsLanguageSources);
  for (const TStoredForm& form : kForms) {
    // A null layout still gets a record, with size 0, so the class name is known to the loader.
    if (form.layout)
      records().push_back(std::make_unique<Zervautils::data_mem_storage_t>(form.layout, form.class_name));
    else
      records().push_back(std::make_unique<Zervautils::data_mem_storage_t>(nullptr, 0, form.class_name, 0));
  }
}

void EndEditorsPackage() {
  // Keeps the count from going below zero, which would make the next start skip its registration.
  if (start_count == 0) return;
  // After two starts the first end goes from 2 to 1 and returns; the second reaches 0 and removes
  // everything.
  if (--start_count != 0) return;
  // Reverse order of registration.
  while (!records().empty()) records().pop_back();
  // Last, mirroring the start, where the messages came first.
  Zervacube::UnregisterTextMessages(kDirectory);
}

bool EditorsPackageStarted() { return start_count > 0; }

void Register() {
  RegisterComponents("Zerva Cube", {THeaderFooterEditor::StaticClass(), TStylesAndRulesEditor::StaticClass()});
}

}  // namespace Zervaeditors
