// TFiler: what the binary form reader and writer share.
//
// A form stream ("TPF0") is a tree of objects; each object is a header
// (optional prefix with filer flags, class name, object name), a list of
// properties (name and tagged value) ended by vaNull, and a list of child
// objects ended by vaNull. Values carry the tags of TValueType, little-endian.
// A filer works on a stream it does not own, through a buffer of the size
// given; Root is the component being read or written, Ancestor the object
// whose values a writer leaves out when they are equal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/stream.h"

enum TValueType : uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
};
inline constexpr uint8_t vaLast = vaUTF8String;

ZERVA_ENUM(TFilerFlag, uint8_t, ffInherited, ffChildPos, ffInline);
using TFilerFlags = Set<TFilerFlag, ffInherited, ffInline>;

// The signature that opens every binary form stream.
inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

class TReader;
class TWriter;
using TReaderProc = TClosure<void(TReader* reader)>;
using TWriterProc = TClosure<void(TWriter* writer)>;
using TStreamProc = TClosure<void(TStream* stream)>;

class TFiler {
 public:
  // REQUIRES: stream outlives the filer; buffer_size > 0.
  TFiler(TStream* stream, int buffer_size);
  virtual ~TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;

  // Reading: calls read when the property being read has this name.
  // Writing: writes the property through write when has_data is set.
  virtual void DefineProperty(const AnsiString& name, const TReaderProc& read, const TWriterProc& write,
                              bool has_data) = 0;
  // The same for a value kept as raw bytes (vaBinary).
  virtual void DefineBinaryProperty(const AnsiString& name, const TStreamProc& read, const TStreamProc& write,
                                    bool has_data) = 0;
  virtual void FlushBuffer() = 0;

  TComponent* Root() const { return root_; }
  virtual void SetRoot(TComponent* root) { root_ = root; }
  TComponent* LookupRoot() const { return lookup_root_; }
  TPersistent* Ancestor() const { return ancestor_; }
  void SetAncestor(TPersistent* ancestor) { ancestor_ = ancestor; }

 protected:
  TStream* stream_;
  std::vector<uint8_t> buffer_;
  size_t buf_pos_ = 0;
  size_t buf_end_ = 0;
  TComponent* root_ = nullptr;
  TComponent* lookup_root_ = nullptr;
  TPersistent* ancestor_ = nullptr;
};

// The 10-byte x87 extended format of vaExtended, from and to double (rounded
// to nearest) and long double (exact; the text form keeps every bit).
void DoubleToExtended(double value, uint8_t out[10]);
double ExtendedToDouble(const uint8_t in[10]);
void LongDoubleToExtended(long double value, uint8_t out[10]);
long double ExtendedToLongDouble(const uint8_t in[10]);
