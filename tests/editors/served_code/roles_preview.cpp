#include "roles_preview.h"

#include "platform/controls/window_system.h"
#include "reporting/preview_form.h"
#include "reporting/progress_form.h"

namespace served_code {

std::vector<Role> PreviewRoles() {
  return {
      // The window that shows the progress while the preview makes its
      // pages.
      {"progress_form",
       [](Scene&) -> TComponent* {
         for (HWND top : window_system::top_level_windows())
           if (auto* preview = dynamic_cast<ZervaReporting::TZPreviewForm*>(FindControl(top)))
             if (ZervaReporting::TReportProgressForm* progress = preview->progress_form()) return progress;
         return nullptr;
       }},
  };
}

}  // namespace served_code
