/*
 * Implements list operations on top of what a subclass supplies: Count, Strings, Insert, Delete
 * and Clear. Lookups walk the lines from index 0, so the first match wins. SetText, Assign and
 * read_data replace the whole content inside an update bracket and close it on an error too,
 * before passing the error on; otherwise the count would stay raised and the subclass would not
 * hear the closing.
 */
#include "platform/classes/strings.h"

#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

ZERVA_PUBLISHED(TStrings)

void TStrings::SetString(int index, const AnsiString& s) {
  // Fetched first, because Delete takes the object's slot along with the line.
  TObject* object = Objects(index);
  BeginUpdate();
  Delete(index);
  InsertObject(index, s, object);
  EndUpdate();
}

int TStrings::Add(const AnsiString& s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
  // Add may place the line elsewhere than at the end, as a sorted list does, so its returned index
  // is used.
  const int index = Add(s);
  SetObject(index, object);
  return index;
}

void TStrings::AddStrings(TStrings* strings) {
  BeginUpdate();
  for (int i = 0; i < strings->Count(); ++i) AddObject(strings->Strings(i), strings->Objects(i));
  EndUpdate();
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  Insert(index, s);
  SetObject(index, object);
}

int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Strings(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) == object) return i;
  return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const AnsiString line = Strings(i);
    const size_t eq = line.find('=');
    // A line without '=' has no name and cannot match; a=b=c has the name a and the value b=c.
    if (eq != std::string::npos && CompareStrings(AnsiString(line.substr(0, eq)), name) == 0) return i;
  }
  return -1;
}

AnsiString TStrings::Names(int index) const {
  const AnsiString line = Strings(index);
  const size_t eq = line.find('=');
  return eq == std::string::npos ? AnsiString() : AnsiString(line.substr(0, eq));
}

AnsiString TStrings::ValueFromIndex(int index) const {
  const AnsiString line = Strings(index);
  const size_t eq = line.find('=');
  return eq == std::string::npos ? AnsiString() : AnsiString(line.substr(eq + 1));
}

AnsiString TStrings::Values(const AnsiString& name) const {
  const int index = IndexOfName(name);
  return index < 0 ? AnsiString() : ValueFromIndex(index);
}

void TStrings::SetValue(const AnsiString& name, const AnsiString& value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
  } else if (index >= 0) {
    SetString(index, name + "=" + value);
  } else {
    Add(name + "=" + value);
  }
}

AnsiString TStrings::Text() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    text += Strings(i);
    text += "\r\n";
  }
  return AnsiString(std::move(text));
}

void TStrings::SetText(const AnsiString& text) {
  BeginUpdate();
  try {
    Clear();
    size_t i = 0;
    while (i < text.size()) {
      const size_t start = i;
      while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
      Add(AnsiString(text.substr(start, i - start)));
      // CR and a following LF count as one break: a, CR LF, CR LF, b gives a, an empty line and b.
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::BeginUpdate() {
  // The state changes before the count, so the opening is still reported.
  if (update_count_ == 0) SetUpdateState(true);
  ++update_count_;
}

void TStrings::EndUpdate() {
  // Lowered before the call, so SetUpdateState already sees a count of 0.
  if (--update_count_ == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* source) {
  auto* from = dynamic_cast<TStrings*>(source);
  if (!from) return TPersistent::Assign(source);
  // Clearing would destroy the lines about to be copied.
  if (from == this) return;
  BeginUpdate();
  try {
    Clear();
    AddStrings(from);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::DefineProperties(TFiler* filer) {
  bool has_data = Count() > 0;
  if (auto* ancestor = dynamic_cast<TStrings*>(filer->Ancestor())) {
    // Differing counts settle it and keep the loop within the ancestor's lines. A list emptied
    // against a filled ancestor therefore still counts as having data. Objects are not compared.
    has_data = Count() != ancestor->Count();
    for (int i = 0; !has_data && i < Count(); ++i) has_data = Strings(i) != ancestor->Strings(i);
  }
  filer->DefineProperty("Strings", TReaderProc(this, &TStrings::read_data), TWriterProc(this, &TStrings::write_data),
                        has_data);
}

void TStrings::read_data(TReader* reader) {
  reader->ReadListBegin();
  BeginUpdate();
  try {
    Clear();
    while (!reader->EndOfList()) Add(reader->ReadString());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  reader->ReadListEnd();
}

void TStrings::write_data(TWriter* writer) {
  writer->WriteListBegin();
  // Only texts are streamed; read_data adds the lines back without objects.
  for (int i = 0; i < Count(); ++i) writer->WriteString(Strings(i));
  writer->WriteListEnd();
}
