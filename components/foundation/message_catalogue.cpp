/*
 * Answers message lookups from registered directories through three indexes: by number, by context
 * path and by term. A lookup takes the lock, gets the catalogue, lets the main thread switch
 * languages if the wanted one changed, finds a row and copies its text out before the lock is
 * released. The directories own the rows; the indexes hold only a directory and a position, so
 * they must be rebuilt when a directory goes. The language request and the localization switch are
 * atomics outside the lock. After shut-down the catalogue is not created again, and lookups use
 * fallbacks.
 */
#include "components/foundation/message_catalogue.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "components/foundation/core_message_table.h"
#include "components/foundation/message_directory.h"
#include "components/foundation/translation_template.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_format.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/rtl/format.h"
#include "platform/rtl/main_thread.h"
#include "platform/rtl/thread_locale.h"
#include "support/pvarn/mutex.h"
#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

namespace Zervacube {

namespace {

// Holds a position instead of a row address because loading a language can add rows and move the
// array. Positions stay valid, as new rows go in behind the existing ones.
struct RowRef {
  MessageDirectory* directory;
  std::size_t pos;
  const TZervaMessageData& row() const { return directory->row(pos); }
};

class MessageGlobalDirectory {
 public:
  MessageGlobalDirectory() {
    add_directory("ZervaCube", ZervaCubeMessageTable, &ZervaCubeLanguageSources);
  }

  MessageDirectory* find(const char* name) const {
    for (const auto& directory : directories_)
      if (directory->name() == name) return directory.get();
    return nullptr;
  }

  MessageDirectory* at(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= directories_.size()) return nullptr;
    return directories_[static_cast<std::size_t>(index)].get();
  }

  // The new directory gets the loaded language before it is indexed. The row callback is therefore
  // empty: index_directory picks up the added rows too, and a failed load leaves no index entry
  // pointing to the directory that is popped.
  void add_directory(const char* name, const TZervaMessageData* rows,
                     const TInternalLocMsgSource* sources) {
    MessageDirectory* directory =
        directories_.emplace_back(std::make_unique<MessageDirectory>(name, rows, sources)).get();
    try {
      directory->load_language(GetLangName(loaded_), [](std::size_t) {});
    } catch (...) {  // a damaged pack: the registration fails as a whole
      directories_.pop_back();
      throw;
    }
    index_directory(directory);
  }

  bool remove_directory(const char* name) {
    for (auto it = directories_.begin(); it != directories_.end(); ++it) {
      if ((*it)->name() != name) continue;
      directories_.erase(it);
      // Rebuilt from scratch: entries of the erased directory would dangle, and a key it had
      // answered may also exist in a later directory, which must now answer it.
      ids_.clear();
      contexts_.clear();
      terms_.clear();
      for (const auto& directory : directories_) index_directory(directory.get());
      return true;
    }
    return false;
  }

  // Switches to the wanted language when it changed. Only the main thread
  // switches: other threads read the loaded language, whatever is wanted.
  void update_language() {
    if (!IsMainThread()) return;
    const LCID desired = wanted_language();
    if (desired == loaded_) return;
    // Set before loading: a damaged pack raises an exception whose message is looked up through
    // this same method, which then returns early instead of loading again.
    loaded_ = desired;
    // All directories go back to English first, so a load that fails halfway leaves none in the
    // previous language.
    for (const auto& directory : directories_) directory->drop_translation();
    const AnsiString code = GetLangName(loaded_);
    if (code.empty()) return;
    for (const auto& directory : directories_) {
      MessageDirectory* d = directory.get();
      d->load_language(code, [this, d](std::size_t pos) { index_row(d, pos); });
    }
  }

  // The requested language, else on the main thread the thread locale, else
  // the loaded one.
  LCID wanted_language() const {
    // A request is a bare primary language id, a thread locale a full one. Going from 7 to 1031
    // (1024 + 7) thus counts as a change and reloads the same language.
    if (const int requested = requested_language.load()) return static_cast<LCID>(requested);
    return IsMainThread() ? GetThreadLocale() : loaded_;
  }

  LCID loaded() const { return loaded_; }

  const RowRef* find_id(int id) const { return find_in(ids_, id); }
  const RowRef* find_context(const std::string& path) const { return find_in(contexts_, path); }
  const RowRef* find_term(const std::string& term) const { return find_in(terms_, term); }

  static std::atomic<int> requested_language;

 private:
  template <class Map, class Key>
  static const RowRef* find_in(const Map& map, const Key& key) {
    // The pointer leads into the map and holds until the entry is erased; adding entries does not
    // move it.
    auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
  }

  void index_directory(MessageDirectory* directory) {
    for (std::size_t pos = 0; pos < directory->row_count(); ++pos) index_row(directory, pos);
  }

  // The first row entered under a key keeps it.
  void index_row(MessageDirectory* directory, std::size_t pos) {
    // The order of these tests must match key_of in the directory. A term row needs a Text and a
    // context row a Name, since the string keys are built from them.
    const TZervaMessageData& row = directory->row(pos);
    const RowRef ref{directory, pos};
    if (row.ID > 0)
      ids_.try_emplace(row.ID, ref);
    else if (row.Flags & TZervaMessageData::kTerm)
      terms_.try_emplace(row.Text, ref);
    else
      contexts_.try_emplace(row.Name, ref);
  }

  // Registration order decides which directory answers a shared key and which index
  // GetMessageDirName uses. The directories are held by pointer so that their addresses survive
  // growth of the vector.
  std::vector<std::unique_ptr<MessageDirectory>> directories_;
  std::unordered_map<int, RowRef> ids_;
  std::unordered_map<std::string, RowRef> contexts_;
  std::unordered_map<std::string, RowRef> terms_;
  LCID loaded_ = 0;
};

std::atomic<int> MessageGlobalDirectory::requested_language{0};
std::atomic<bool> localization_on{true};

// Guards the catalogue and everything it points to. Recursive: raising an
// exception while it is held looks up the exception's message.
PThreadMutex& catalogue_mutex() {
  // Created at the first call, so objects that register messages during static initialization can
  // already lock it.
  static PThreadMutex mutex;
  return mutex;
}

MessageGlobalDirectory* the_catalogue = nullptr;
// Tells "destroyed" from "not created yet"; a null pointer alone would let a late lookup create
// the catalogue again.
bool catalogue_destroyed = false;

// The catalogue, created on first use; null after shut-down.
// REQUIRES: catalogue_mutex() held.
MessageGlobalDirectory* catalogue() {
  if (catalogue_destroyed) return nullptr;
  if (!the_catalogue) the_catalogue = new MessageGlobalDirectory();
  return the_catalogue;
}

// The text a row answers by the localization switch; may be null.
const char* answer(const TZervaMessageData& row) {
  // Text is null in context rows that only a pack defines, so with localization off such a row
  // answers null and the caller chooses the fallback.
  return localization_on.load() ? row.Current : row.Text;
}

AnsiString unknown_id(int id) {
  return Format("Message ID: %d", {id});
}

// The core table's English text, for lookups after shut-down.
AnsiString core_text(int id) {
  // Rows without a number do not have a positive ID, so an id of 0 or less must not be searched
  // for.
  if (id > 0)
    for (const TZervaMessageData* row = ZervaCubeMessageTable; row->Name || row->Text; ++row)
      if (row->ID == id) return row->Text;
  return unknown_id(id);
}

// Writes text to path through a new file of the same folder, so that a
// failed or killed write leaves any previous file as it was and nothing of
// its own.
bool save_file(const std::string& path, const std::string& text) {
  try {
    pvarn::replacement_file file(path);
    if (file.write(text.data(), text.size()) != 0) return false;
    file.commit();
    return true;
  } catch (const pvarn::file_error&) {
    return false;
  }
}

}  // namespace

bool RegisterTextMessages(const char* name, const TZervaMessageData* rows,
                          const TInternalLocMsgSource* sources) {
  if (!name || !rows) throw EOLAPValueError(ERR_ARG_NULL);
  PTGuard<PThreadMutex> guard(catalogue_mutex());
  MessageGlobalDirectory* c = catalogue();
  if (!c) return false;
  // The comparison is with the directory's own copy of the rows, so passing the same static table
  // twice answers false the second time.
  if (MessageDirectory* existing = c->find(name)) return existing->rows() == rows;
  c->add_directory(name, rows, sources);
  return true;
}

bool UnregisterTextMessages(const char* name) {
  if (!name) throw EOLAPValueError(ERR_ARG_NULL);
  PTGuard<PThreadMutex> guard(catalogue_mutex());
  // Reads the pointer directly, since catalogue() would create a catalogue just to find nothing in
  // it.
  return the_catalogue && the_catalogue->remove_directory(name);
}

AnsiString LocalizeTextMessage(int id) {
  PTGuard<PThreadMutex> guard(catalogue_mutex());
  MessageGlobalDirectory* c = catalogue();
  if (!c) return core_text(id);
  c->update_language();
  const RowRef* ref = c->find_id(id);
  if (!ref) return unknown_id(id);
  // The text belongs to the row or the loaded pack and may vanish at the next language switch, so
  // it is copied into the result while the lock is held.
  const char* text = answer(ref->row());
  return text ? text : "";
}

AnsiString LocalizeTextMessage(const AnsiString& text, const AnsiString& context) {
  PTGuard<PThreadMutex> guard(catalogue_mutex());
  MessageGlobalDirectory* c = catalogue();
  if (!c) return text;
  c->update_language();
  if (!context.empty()) {
    std::string candidate = context;
    // "App.Form.Button.Caption" is tried whole, then as "Form.Button.Caption" and
    // "Button.Caption", where the single dot left ends the loop. A context without a dot is tried
    // once. A row that is found ends the search even if its text is null.
    for (;;) {
      if (const RowRef* ref = c->find_context(candidate)) {
        const char* translated = answer(ref->row());
        return translated ? translated : text;
      }
      const std::size_t first_dot = candidate.find('.');
      if (first_dot == std::string::npos || candidate.find('.', first_dot + 1) == std::string::npos)
        break;
      candidate.erase(0, first_dot + 1);
    }
  }
  if (const RowRef* ref = c->find_term(text)) {
    const char* translated = answer(ref->row());
    return translated ? translated : "";
  }
  return text;
}

AnsiString FormatTextMessage(int id, const TVarRec* args, int high) {
  // Formatting runs after the lookup has released its lock, on a copy of the text.
  return ZervaFormat(LocalizeTextMessage(id), args, high);
}

AnsiString& LocalizeTextMessage(int id, AnsiString& result) {
  return result = LocalizeTextMessage(id);
}

AnsiString& LocalizeTextMessage(const AnsiString& text, const AnsiString& context,
                                AnsiString& result) {
  // The lookup finishes before the assignment, so result may be the same string as text or
  // context.
  return result = LocalizeTextMessage(text, context);
}

AnsiString& FormatTextMessage(int id, const TVarRec* args, int high, AnsiString& result) {
  return result = FormatTextMessage(id, args, high);
}

bool EnableTextLocalization(bool enable) {
  return localization_on.exchange(enable);
}

int SetMessageLanguage(const AnsiString& code) {
  const int id = GetLangId(code);
  // Nothing is loaded here: the main thread's next lookup makes the switch, and errors of a
  // damaged pack surface there.
  MessageGlobalDirectory::requested_language.store(id);
  return id;
}

AnsiString GetMessageLanguage() {
  PTGuard<PThreadMutex> guard(catalogue_mutex());
  MessageGlobalDirectory* c = catalogue();
  if (!c) return "";
  c->update_language();
  return GetLangName(c->loaded());
}

AnsiString GetMessageDirName(int index) {
  PTGuard<PThreadMutex> guard(catalogue_mutex());
  MessageGlobalDirectory* c = catalogue();
  MessageDirectory* directory = c ? c->at(index) : nullptr;
  return directory ? AnsiString(directory->name()) : AnsiString();
}

const TZervaMessageData* GetTextMessages(const AnsiString& name) {
  if (name.empty()) return nullptr;
  PTGuard<PThreadMutex> guard(catalogue_mutex());
  MessageGlobalDirectory* c = catalogue();
  if (!c) return nullptr;
  // Must come before rows() is read, as loading can add rows and move the array.
  c->update_language();
  MessageDirectory* directory = c->find(name.c_str());
  return directory ? directory->rows() : nullptr;
}

int ExportTextMessages(const AnsiString& name, unsigned kinds, const AnsiString& file_name) {
  std::string text;
  int written;
  {
    // The lock covers only the building of the text; the slower output runs without it.
    PTGuard<PThreadMutex> guard(catalogue_mutex());
    MessageGlobalDirectory* c = catalogue();
    const AnsiString language = c ? GetLangName(c->wanted_language()) : AnsiString();
    // GetTextMessages takes the lock again, which works because it is recursive.
    written = WriteTranslationTemplate(text, name, language, GetTextMessages(name), kinds);
  }
  if (file_name.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return written;
  }
  return save_file(file_name, text) ? written : 0;
}

void FinalizeTextMessages() {
  // A lookup waiting for the lock sees the flag once it gets in and uses its fallback.
  PTGuard<PThreadMutex> guard(catalogue_mutex());
  delete the_catalogue;
  the_catalogue = nullptr;
  catalogue_destroyed = true;
}

// Keeps the name pointer, not a copy, so the string must outlive this object. A name held by
// another table gives false, and the destructor then leaves that directory alone.
TextMessagesRegistrator::TextMessagesRegistrator(const char* name, const TZervaMessageData* rows,
                                                 const TInternalLocMsgSource* sources)
    : name_(name), registered_(RegisterTextMessages(name, rows, sources)) {}

TextMessagesRegistrator::~TextMessagesRegistrator() {
  if (registered_) UnregisterTextMessages(name_);
}

}  // namespace Zervacube
