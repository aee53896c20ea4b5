// The text of a translation template: a message directory's texts in a form
// that translators edit and tools turn back into a language pack.
#pragma once

#include <string>

#include "components/foundation/zerva_message_data.h"
#include "platform/rtl/ansi_string.h"

// Appends the template of the rows (up to the end row) of directory in
// language to out: the header, the project block, then the rows of the given
// kinds (1 terms, 2 context messages, 4 enumerated, 8 error messages; internal
// rows never) under a group header wherever the kind changes. rows may be
// null (nothing but header and project block). Returns the rows written.
int WriteTranslationTemplate(std::string& out, const AnsiString& directory,
                             const AnsiString& language, const TZervaMessageData* rows,
                             unsigned kinds);
