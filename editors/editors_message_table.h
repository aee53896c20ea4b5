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
  TXT_EDIT_SAVE_STYLES_CHANGES_QUESTION = 6840,
  TXT_EDIT_STYLE_EXISTING_TITLE = 6842,
  TXT_EDIT_SAVE_RULE_CHANGES_QUESTION = 6843,
  TXT_EDIT_INVALID_CONDITION = 6844,
  TXT_EDIT_TRUE_CONDITION = 6910,
  TXT_EDIT_FALSE_CONDITION = 6911,
  TXT_EDIT_RANK_CONDITION = 6912,
  TXT_EDIT_CELLTYPE_CONDITION = 6913,
  TXT_EDIT_COMPARATOR_CONDITION = 6914,
  TXT_EDIT_RANGE_CONDITION = 6915,
  TXT_EDIT_FORMULA_CONDITION = 6916,
  TXT_EDIT_CELL_NAME_LEAF = 6930,
  TXT_EDIT_CELL_NAME_NODE = 6931,
  TXT_EDIT_CELL_NAME_TOP = 6932,
  TXT_EDIT_CELL_NAME_ROOT = 6933,
};
