// Copiers of binary form streams ("TPF0") that pass every string value
// through translate_text on the way.
//
// translator_t only makes line breaks CRLF; text_translator_t, which the
// form loader uses, first asks the message catalogue for the current
// language's text under the context "<object path>.<property>" (lines of a
// string list as one text, looked up with LF breaks). Nothing else in the
// stream changes, except that every string kind comes out as an 8-bit string.
//
// The source is read from its position (which must be at "TPF0") and is not
// owned; a null destination discards the copy. The stream is untrusted:
// reader errors (EReadError) pass to the caller, an unnamed object raises
// Exception "Empty object name not possible. Current path (%s).", and
// objects, collections and string lists nested too deeply raise EReadError.
// Main thread.
#pragma once

#include <memory>

#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

namespace Zervautils {

class translator_t {
 public:
  translator_t(TStream* source, TStream* destination);
  translator_t(const translator_t&) = delete;
  translator_t& operator=(const translator_t&) = delete;
  virtual ~translator_t();

  // Copies the whole form stream.
  void translate();
  // Copies with line breaks made CRLF and nothing translated; out may be null.
  static void translate(TStream* in, TStream* out);

  // The enclosing objects' names and the property name, joined by ".".
  AnsiString prop_path() const { return path_ + prop_name_; }
  const AnsiString& add_path(const AnsiString& name);
  [[noreturn]] void invalid_empty_path() const;
  static AnsiString crlf2lf(const AnsiString& text);

 protected:
  virtual AnsiString translate_text(const AnsiString& text);

 private:
  void read_object(TReader* reader, TWriter* writer);
  void read_object_properties(TReader* reader, TWriter* writer);
  void read_object_property(TReader* reader, TWriter* writer);
  void read_collection(TReader* reader, TWriter* writer);
  void read_string_list(TReader* reader, TWriter* writer);

  TStream* source_;
  TStream* destination_;
  std::unique_ptr<TStream> owned_destination_;
  AnsiString path_;
  AnsiString prop_name_;
  int depth_ = 0;  // objects, collections and string lists being copied
};

class text_translator_t : public translator_t {
 public:
  using translator_t::translator_t;

 protected:
  AnsiString translate_text(const AnsiString& text) override;
};

}  // namespace Zervautils
