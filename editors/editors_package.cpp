#include "editors/editors_package.h"

#include <memory>
#include <vector>

#include "components/foundation/forms/data_storage.h"
#include "components/foundation/message_catalogue.h"
#include "editors/editors_message_table.h"
#include "editors/header_footer_editor.h"
#include "platform/classes/class_registry.h"

namespace Zervaeditors {

namespace {

#include "stored_forms/cl_prop_frame_base_dfm.inc"
#include "stored_forms/header_footer_frame_dfm.inc"
#include "stored_forms/page_container_dfm.inc"
#include "stored_forms/prop_frame_base_dfm.inc"

const char kDirectory[] = "ZervaEditors";

// Class name and stored layout (null: empty data, the ancestor's layout), in
// registration order.
struct TStoredForm {
  const char* class_name;
  const char* layout;
};
const TStoredForm kForms[] = {
    {"TframePropBase", k_prop_frame_base},
    {"TframeCLPropBase", k_cl_prop_frame_base},
    {"TframeFooter", k_header_footer_frame},
    {"TframeHeader", nullptr},
    {"TfrmPageContainer", k_page_container},
};

// Counts starts minus ends; the work happens at the edges 0 -> 1 and 1 -> 0.
int start_count = 0;
// Each record enters the data loader when made and leaves it when freed.
std::vector<std::unique_ptr<Zervautils::data_mem_storage_t>>& records() {
  static std::vector<std::unique_ptr<Zervautils::data_mem_storage_t>> list;
  return list;
}

}  // namespace

void StartEditorsPackage() {
  if (start_count++ != 0) return;
  Zervacube::RegisterTextMessages(kDirectory, ZervaEditorsMessageTable, &ZervaEditorsLanguageSources);
  for (const TStoredForm& form : kForms) {
    if (form.layout)
      records().push_back(std::make_unique<Zervautils::data_mem_storage_t>(form.layout, form.class_name));
    else
      records().push_back(std::make_unique<Zervautils::data_mem_storage_t>(nullptr, 0, form.class_name, 0));
  }
}

void EndEditorsPackage() {
  if (start_count == 0) return;
  if (--start_count != 0) return;
  // Reverse order of registration.
  while (!records().empty()) records().pop_back();
  Zervacube::UnregisterTextMessages(kDirectory);
}

bool EditorsPackageStarted() { return start_count > 0; }

void Register() { RegisterComponents("Zerva Cube", {THeaderFooterEditor::StaticClass()}); }

}  // namespace Zervaeditors
