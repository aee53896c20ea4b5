/*
 * Streams a form from a TReader to a TWriter value by value, descending recursively through
 * objects, their properties, string lists and collections. Reader and writer move in step: each
 * prefix, name and end marker taken from the source is written again, so the copy keeps the
 * structure. On the way down path_ and prop_name_ record where the current value sits, and strings
 * pass through the virtual translate_text, which may use that position as its lookup context.
 */
#include "components/foundation/forms/text_translator.h"

#include "components/foundation/message_catalogue.h"
#include "components/foundation/value_guard.h"
#include "components/foundation/zerva_utf8.h"
#include "platform/classes/filer_const.h"
#include "platform/classes/null_stream.h"
#include "platform/classes/read_depth_guard.h"
#include "platform/classes/string_list.h"

namespace Zervautils {

namespace {

constexpr int kBufferSize = 4096;
// Deeper nesting of objects, collections and string lists than any form has;
// bounds the recursion on hostile streams.
constexpr int kMaxDepth = 256;

// Identifiers and other kinds that are not listed here go through CopyValue unchanged.
bool is_string(TValueType value) {
  return value == vaString || value == vaLString || value == vaWString || value == vaUTF8String;
}

}  // namespace

translator_t::translator_t(TStream* source, TStream* destination)
    : source_(source), destination_(destination) {}

translator_t::~translator_t() = default;

void translator_t::translate() {
  if (!destination_) {
    // A discarding stream lets the same copy code run without null checks. The object owns it, so
    // it outlives the writer's last flush.
    owned_destination_ = std::make_unique<TNullStream>();
    destination_ = owned_destination_.get();
  }
  TReader reader(source_, kBufferSize);
  {
    // The writer flushes its buffer when it goes, before the reader.
    TWriter writer(destination_, kBufferSize);
    reader.ReadSignature();
    writer.WriteSignature();
    read_object(&reader, &writer);
  }
}

void translator_t::translate(TStream* in, TStream* out) {
  translator_t(in, out).translate();
}

// Hands the name back so that the caller can write it in the same expression. Entering Form1 and
// then Edit1 leaves path_ as "Form1.Edit1.", and with property Hint prop_path gives
// "Form1.Edit1.Hint".
const AnsiString& translator_t::add_path(const AnsiString& name) {
  if (name.IsEmpty()) invalid_empty_path();
  path_ += name + ".";
  return name;
}

void translator_t::invalid_empty_path() const {
  throw Exception("Empty object name not possible. Current path (" + prop_path() + ").");
}

AnsiString translator_t::crlf2lf(const AnsiString& text) {
  return StringReplace(text, "\r\n", "\n", rfReplaceAll);
}

AnsiString translator_t::translate_text(const AnsiString& text) {
  return AdjustLineBreaks(text, tlbsCRLF);
}

void translator_t::read_object(TReader* reader, TWriter* writer) {
  TReadDepthGuard depth(depth_, kMaxDepth);
  TFilerFlags flags;
  int child_pos = -1;
  reader->ReadPrefix(flags, child_pos);
  writer->WritePrefix(flags, child_pos);
  // Puts path_ back when this object is done; otherwise a sibling's path would also contain this
  // object's name.
  value_guard_t<AnsiString> path_guard(path_);
  // The class name comes first and stays out of the path; only the object name after it is added.
  writer->WriteStr(reader->ReadStr());
  writer->WriteStr(add_path(reader->ReadStr()));
  read_object_properties(reader, writer);
  while (!reader->EndOfList()) read_object(reader, writer);
  reader->ReadListEnd();
  writer->WriteListEnd();
}

void translator_t::read_object_properties(TReader* reader, TWriter* writer) {
  while (!reader->EndOfList()) read_object_property(reader, writer);
  reader->ReadListEnd();
  writer->WriteListEnd();
}

void translator_t::read_object_property(TReader* reader, TWriter* writer) {
  prop_name_ = reader->ReadStr();
  writer->WriteStr(prop_name_);
  // NextValue only peeks, so the branch chosen still reads the value together with its type
  // marker.
  TValueType next = reader->NextValue();
  if (next == vaList)
    read_string_list(reader, writer);
  else if (is_string(next))
    writer->WriteString(translate_text(ReadStringValue(reader)));
  else if (next == vaCollection)
    read_collection(reader, writer);
  else
    reader->CopyValue(writer);
}

void translator_t::read_string_list(TReader* reader, TWriter* writer) {
  TReadDepthGuard depth(depth_, kMaxDepth);
  reader->ReadListBegin();
  writer->WriteListBegin();
  TStringList lines;
  while (is_string(reader->NextValue())) lines.Add(ReadStringValue(reader));
  // Only a list of nothing but strings is translated, as one text.
  if (reader->EndOfList()) lines.SetText(translate_text(lines.Text()));
  // The translation may have more or fewer lines than the source. That is harmless because the
  // list is closed by an end marker and carries no count.
  for (int i = 0; i < lines.Count(); ++i) writer->WriteString(lines.Strings(i));
  while (!reader->EndOfList()) {
    if (is_string(reader->NextValue()))
      writer->WriteString(ReadStringValue(reader));
    else
      reader->CopyValue(writer);
  }
  reader->ReadListEnd();
  writer->WriteListEnd();
}

void translator_t::read_collection(TReader* reader, TWriter* writer) {
  TReadDepthGuard depth(depth_, kMaxDepth);
  reader->CheckValue(vaCollection);
  writer->WriteValue(vaCollection);
  while (!reader->EndOfList()) {
    TValueType next = reader->NextValue();
    // An item may have an integer in front of its list marker; it has to be copied before the
    // check for vaList.
    if (next == vaInt8 || next == vaInt16 || next == vaInt32) reader->CopyValue(writer);
    reader->CheckValue(vaList);
    writer->WriteListBegin();
    // Also consumes the item's own end marker, so the loop test sees the next item or the
    // collection's end. Item properties overwrite prop_name_ while path_ stays, so their context
    // lacks the collection's name.
    read_object_properties(reader, writer);
  }
  reader->ReadListEnd();
  writer->WriteListEnd();
}

AnsiString text_translator_t::translate_text(const AnsiString& text) {
  AnsiString key = crlf2lf(text);
  // The base version is named explicitly to restore CRLF breaks; an unqualified call would recurse
  // without end.
  return translator_t::translate_text(Zervacube::LocalizeTextMessage(key, prop_path()));
}

}  // namespace Zervautils
