// A component with a property of every kind the filer streams, shared by the
// filer, text form and fuzz tests.
#pragma once

#include <vector>

#include "platform/classes/class_registry.h"
#include "platform/classes/collection.h"
#include "platform/classes/filer.h"
#include "platform/classes/integer_consts.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/method_table.h"
#include "platform/classes/reader.h"
#include "platform/classes/string_list.h"
#include "platform/classes/writer.h"

namespace filer_fixture {

ZERVA_ENUM(TShade, uint8_t, shRed, shGreen, shBlue);
ZERVA_ENUM(TTrait, uint8_t, trBold, trItalic, trUnder);
using TTraits = Set<TTrait, trBold, trUnder>;

// An integer type whose values have names ("clBlack" ...).
const TTypeInfo* ColorType();

class TPen : public TPersistent {
  ZERVA_CLASS(TPen, TPersistent)
  AnsiString Style;
  int Width = 1;
};

class TLine : public TCollectionItem {
  ZERVA_CLASS(TLine, TCollectionItem)
  explicit TLine(TCollection* collection) : TCollectionItem(collection) {}
  int Length = 0;
  AnsiString Caption;
  TComponent* Partner = nullptr;
};

class TSample : public TComponent {
  ZERVA_CLASS(TSample, TComponent)
  explicit TSample(TComponent* owner);
  ~TSample() override;

  int Count = 0;
  TShade Shade = shRed;
  TTraits Traits;
  double Ratio = 0;
  float Small = 0;
  Currency Money;
  TDateTime When;
  AnsiString Caption;
  AnsiString Wide;
  char Letter = 'a';
  int Color = 0;
  bool Enabled = true;
  int64_t Big = 0;
  Variant Extra;
  TSample* Buddy = nullptr;
  TNotifyEvent OnPing;
  // Streamed through DefineProperty and DefineBinaryProperty.
  AnsiString Secret;
  AnsiString Blob;

  TPen* Pen() const { return pen_; }
  TCollection* Lines() const { return lines_; }
  TStringList* Notes() const { return notes_; }

  void Ping(TObject*) { ++pings; }
  int pings = 0;
  // Names of the components whose Loaded ran, in order (shared by a tree).
  static std::vector<AnsiString>* loaded_log;

  void DefineProperties(TFiler* filer) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void Loaded() override;

 private:
  void read_secret(TReader* reader) { Secret = reader->ReadString(); }
  void write_secret(TWriter* writer) { writer->WriteString(Secret); }
  void read_blob(TStream* stream);
  void write_blob(TStream* stream) { stream->WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); }

  TPen* pen_;
  TOwnedCollection* lines_;
  TStringList* notes_;
};

// Registers the classes, methods and colour names once.
void Register();

// A root "Root" with every property set away from its default, a child
// "Child" and references between them.
TSample* MakeTree();

// Copies one object as a form translator does: headers by hand, values whole.
void CopyObject(TReader& reader, TWriter& writer);

// The bytes of a stream, and a memory stream holding bytes.
AnsiString Bytes(TMemoryStream& stream);
void Load(TMemoryStream& stream, const AnsiString& bytes);
// The text form of a binary form stream, which is left at its start.
AnsiString ToText(TMemoryStream& binary);

}  // namespace filer_fixture
