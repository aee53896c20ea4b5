// The editors' message table and built-in language packs: the
// "ZervaEditors" directory that the package registers at start-up.
#pragma once

#include "components/foundation/zerva_message_data.h"

// Rows in the package's order, ended by the row with ID -1.
extern const TZervaMessageData ZervaEditorsMessageTable[];

// Packs for DE, EN, ES, FR, IT, LT, PT, RU and SL, generated at build time
// from the translation sources in editors/translations/.
extern const TInternalLocMsgSource ZervaEditorsLanguageSources;

// The numbered messages the editors show.
enum TZervaEditorsMessage : int {
  ERR_NO_FRAME_DEFINED = 6521,
  ERR_NO_EDITING_OBJECT_DEF = 6522,
  ERR_NO_FRAME_EDIT_OBJECT = 6523,
  TXT_EDIT_TITLE_HF = 6821,
  TXT_EDIT_TITLE_SR = 6822,
  TXT_EDIT_TITLE_FS = 6823,
  TXT_EDIT_TITLE_HS = 6824,
  TXT_EDIT_TITLE_FA = 6825,
  TXT_EDIT_TITLE_SH = 6826,
  TXT_EDIT_TITLE_SS = 6827,
};
