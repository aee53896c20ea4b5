// The message catalogue: every text the library shows or puts into an
// exception.
//
// Packages register their message tables as named directories; the core's
// "ZervaCube" directory is always registered first. Texts are looked up by
// message id, or as the translation of a literal text within a context path
// (stored forms), and answered in the current language: the catalogue loads
// the built-in pack of that language into every directory, lazily, at the
// first lookup after the wanted language changed. The first directory that
// defines an id, term or context answers it.
//
// The catalogue is one process-wide object, created on first use and
// destroyed by FinalizeTextMessages at library shut-down; after that numeric
// lookups answer the core table's English texts and context lookups the given
// text. Its state is guarded by one lock, and lookups copy their text out, so
// a lookup from another thread is safe; such a lookup answers the loaded
// language and never switches it (only the main thread does).
#pragma once

#include "components/foundation/zerva_message_data.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/var_rec.h"

namespace Zervacube {

// Registers a directory. Raises EOLAPValueError 21 for a null name or table;
// sources may be null (no built-in translations). False after shut-down, and
// for a name already registered unless rows is the list GetTextMessages
// answers for it (nothing changes then). A damaged pack of the loaded language
// raises its error and leaves nothing registered.
bool RegisterTextMessages(const char* name, const TZervaMessageData* rows,
                          const TInternalLocMsgSource* sources);
// Removes a directory; EOLAPValueError 21 for a null name. False when the
// catalogue was never created or the name is not registered.
bool UnregisterTextMessages(const char* name);

// The text of a numbered message; "Message ID: <id>" when no directory has it.
AnsiString LocalizeTextMessage(int id);
// The translation of text within context (a dotted path, tried whole and then
// without its leading components down to two components), else the
// translation of text as a term, else text itself.
AnsiString LocalizeTextMessage(const AnsiString& text, const AnsiString& context);
// ZervaFormat of the text of id with args[0..high]; formatter errors pass.
AnsiString FormatTextMessage(int id, const TVarRec* args, int high);
// The same lookups into a caller's text; they return it.
AnsiString& LocalizeTextMessage(int id, AnsiString& result);
AnsiString& LocalizeTextMessage(const AnsiString& text, const AnsiString& context,
                                AnsiString& result);
AnsiString& FormatTextMessage(int id, const TVarRec* args, int high, AnsiString& result);

// While off, every lookup answers the English text. Returns the previous state.
bool EnableTextLocalization(bool enable);
// Requests a language by two-letter code (any case); an empty or unknown
// code means: follow the thread locale. Returns the stored primary language id.
int SetMessageLanguage(const AnsiString& code);
// The two-letter code of the loaded language, after bringing it up to date;
// "" when that language is not in the language table.
AnsiString GetMessageLanguage();

// Name of the directory at index in registration order; "" when out of range.
AnsiString GetMessageDirName(int index);
// The directory's rows with Current filled, after bringing the language up to
// date; null for an unknown name. Valid until the directory gains rows or is
// unregistered; main thread only.
const TZervaMessageData* GetTextMessages(const AnsiString& name);

// The code of the primary language of a locale id (its low 10 bits); "" when
// not in the language table.
AnsiString GetLangName(unsigned locale);
// The primary language id of a code (any case); 0 when empty or unknown.
int GetLangId(const AnsiString& code);

// Writes the translation template of a directory to file_name (standard
// output when empty). kinds: 1 terms, 2 context messages, 4 enumerated
// messages, 8 error messages. Returns the number of messages written; 0 when
// the file cannot be written.
int ExportTextMessages(const AnsiString& name, unsigned kinds, const AnsiString& file_name);

// Destroys the catalogue; called once by the library's shut-down.
void FinalizeTextMessages();

// Registers a directory for its lifetime; unregisters it only if this object
// registered it.
class TextMessagesRegistrator {
 public:
  TextMessagesRegistrator(const char* name, const TZervaMessageData* rows,
                          const TInternalLocMsgSource* sources);
  ~TextMessagesRegistrator();
  TextMessagesRegistrator(const TextMessagesRegistrator&) = delete;
  TextMessagesRegistrator& operator=(const TextMessagesRegistrator&) = delete;

 private:
  const char* name_;
  bool registered_;
};

}  // namespace Zervacube
