/*
 * Holds the base frame's stored layout, loads a frame from the stored forms, and shows message
 * boxes with text looked up by id.
 */
#include "components/foundation/forms/zerva_base_frame.h"

#include "components/foundation/forms/data_loader.h"
#include "components/foundation/message_catalogue.h"
#include "platform/controls/dialog_hooks.h"

namespace Zervacube {

namespace {
#include "stored_forms/zerva_base_frame_dfm.inc"
Zervautils::data_mem_storage_t zerva_base_frame_stored_form(k_zerva_base_frame, "TZervaBaseFrame");
}  // namespace

TZervaBaseFrame::TZervaBaseFrame(TComponent* owner) : TFrame(owner) {}

void TZervaBaseFrame::ReadStored() {
  Zervautils::data_loader()->read_comp(this, TFrame::StaticClass());
}

int TZervaBaseFrame::msg_box(int id, unsigned long flags) {
  // Both strings are kept in locals so that the pointers given to MessageBoxA stay valid until the
  // user closes the box.
  AnsiString text = LocalizeTextMessage(id);
  AnsiString caption = Caption();
  return MessageBoxA(Handle(), text.c_str(), caption.c_str(), static_cast<uint32_t>(flags));
}

ZERVA_PUBLISHED(TZervaBaseFrame)

}  // namespace Zervacube
