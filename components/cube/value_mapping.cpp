/*
 * Moves pairs of key and text between mappings, stored forms and string lists, and answers
 * lookups. Copying, storing and key listing go through the virtual for_each, clear and insert, so
 * they need not know the table behind them; reading into a read-only mapping stops at clear() with
 * its error. for_each takes a plain function pointer, so the target object travels through the
 * untyped data argument and the callback casts it back to the type it was passed as.
 */
#include "components/cube/value_mapping.h"

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/reader.h"
#include "platform/classes/strings.h"
#include "platform/classes/writer.h"
#include "platform/rtl/format_settings.h"

namespace {

constexpr int kMaxMappedValue = 5000;

}  // namespace

// ---- TOLAPValueMapping ----

void TOLAPValueMapping::assign(const TOLAPValueMapping* source) {
  // Clearing first would empty the source as well when both are the same mapping.
  if (source == this) return;
  clear();
  if (!source) return;
  source->for_each(
      [](void* data, const AnsiString& key, const AnsiString& value) {
        static_cast<TOLAPValueMapping*>(data)->insert(key, value);
      },
      this);
}

void TOLAPValueMapping::read(TReader* reader) {
  clear();
  reader->ReadListBegin();
  while (!reader->EndOfList()) {
    // Two statements fix the order: as arguments of insert the two reads could run in either order
    // and swap key and value.
    const AnsiString key = reader->ReadString();
    const AnsiString value = reader->ReadString();
    insert(key, value);
  }
  reader->ReadListEnd();
}

void TOLAPValueMapping::write(TWriter* writer) const {
  writer->WriteListBegin();
  for_each(
      [](void* data, const AnsiString& key, const AnsiString& value) {
        auto* w = static_cast<TWriter*>(data);
        w->WriteString(key);
        w->WriteString(value);
      },
      writer);
  writer->WriteListEnd();
}

void TOLAPValueMapping::keys(TStrings* list) const {
  if (!list) RaiseNullArgument();
  list->Clear();
  for_each([](void* data, const AnsiString& key, const AnsiString&) { static_cast<TStrings*>(data)->Add(key); },
           list);
}

void TOLAPValueMapping::assign(TStrings* lines) {
  clear();
  if (!lines) return;
  for (int i = 0; i < lines->Count(); ++i) {
    const AnsiString line = lines->Strings(i);
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // "a=b=c" gives key "a" and value "b=c"; "a=" gives an empty value, "=x" an empty key.
    insert(line.substr(0, eq), line.substr(eq + 1, kMaxMappedValue));
  }
}

// ---- TDimHashTable ----

void TDimHashTable::insert(const AnsiString& key, const AnsiString& value) { table_.insert(key, value); }

bool TDimHashTable::lookup(const AnsiString& key, AnsiString& value) const {
  auto it = table_.find(key);
  if (it == table_.end()) return false;
  value = it->second;
  return true;
}

void TDimHashTable::for_each(TForEach callback, void* data) const {
  for (const auto& entry : table_) callback(data, entry.first, entry.second);
}

// ---- read-only mappings ----

void TReadonlyMapping::insert(const AnsiString&, const AnsiString&) { throw EOLAPStateError(ERR_MAPPING_READONLY); }

void TReadonlyMapping::clear() { throw EOLAPStateError(ERR_MAPPING_READONLY); }

void TStandardMapping::ensure_filled() const {
  // An empty table means not yet filled. Nothing empties it later, since clear() throws, so the
  // names stay those of the format settings at the first read.
  if (table_.size() == 0) const_cast<TStandardMapping*>(this)->fill();
}

bool TStandardMapping::lookup(const AnsiString& key, AnsiString& value) const {
  ensure_filled();
  auto it = table_.find(key);
  if (it == table_.end()) return false;
  value = it->second;
  return true;
}

void TStandardMapping::for_each(TForEach callback, void* data) const {
  ensure_filled();
  for (const auto& entry : table_) callback(data, entry.first, entry.second);
}

int TStandardMapping::size() const {
  ensure_filled();
  return static_cast<int>(table_.size());
}

void TMonthsMapping::fill() {
  const TFormatSettings& settings = FormatSettings();
  for (int month = 1; month <= 12; ++month)
    put(IntToStr(month), long_names_ ? settings.LongMonthNames[month - 1] : settings.ShortMonthNames[month - 1]);
}

void TDayOfWeekMapping::fill() {
  // The locale lists Sunday first; keys count from Monday (1) to Sunday (7).
  const TFormatSettings& settings = FormatSettings();
  const AnsiString* names = long_names_ ? settings.LongDayNames : settings.ShortDayNames;
  // Days 1 to 6 index themselves (1 is Monday), and 7 % 7 = 0 reaches Sunday at the front.
  for (int day = 1; day <= 7; ++day) put(IntToStr(day), names[day % 7]);
}

bool TDummyMapping::lookup(const AnsiString& key, AnsiString& value) const {
  // Lookup succeeds for every key although for_each lists none, so copying or storing this mapping
  // yields no pairs.
  value = key;
  return true;
}
