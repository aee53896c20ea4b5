// TMetaDataConverter: turns the metadata of old micro cubes (metadata blocks
// of version 1001 and below) into a binary metadata stream of the current
// layout, which the metadata reader then loads like any other.
//
// The old layout is a tree of records, every value in the form stream's
// encoding: a record is a class name, (above version 1000) an object name,
// the size of the component's data blob and the blob, then the number of
// children and the children. The blob's layout depends on the class: cubes,
// slices, grids and charts are rewritten into their current form, views are
// dropped (their children are kept, under the nearest written object), any
// other class stops the conversion.
//
// Output: the signature, the root "TMetaDataObject" without properties, one
// "TZervaMicroCube" object without properties whose children are the
// converted records. Every converted object gets a name: the stored one, or
// (when empty) its class name without the first letter and a number unique
// in the output. The converter owns its output until the caller takes it.
// Main thread only.
#pragma once

#include <memory>

#include "platform/classes/memory_stream.h"
#include "platform/rtl/ansi_string.h"

class TReader;
class TWriter;

namespace Zervacube {

class TMetaDataConverter {
 public:
  TMetaDataConverter();
  ~TMetaDataConverter();
  TMetaDataConverter(const TMetaDataConverter&) = delete;
  TMetaDataConverter& operator=(const TMetaDataConverter&) = delete;

  // Converts the old metadata source holds from its position on into a new
  // output, left at position 0. EOLAPCubeRead 163 when the data are cut
  // short or malformed (the output is dropped), 161 naming an unknown class;
  // errors of a stored calculation context pass unchanged.
  void convert(TStream* source, int version);
  // The output of the last convert, still owned by the converter; null
  // before and after a failed conversion.
  TMemoryStream* output() const { return output_.get(); }
  // Hands the output over to the caller.
  std::unique_ptr<TMemoryStream> take() { return std::move(output_); }

 private:
  void convert_record(TReader& in, int depth);
  bool convert_blob(const AnsiString& class_name, const AnsiString& name, TStream* blob);
  bool convert_cube(const AnsiString& name, TReader& blob);
  bool convert_slice(const AnsiString& name, TReader& blob);
  bool convert_grid(const AnsiString& name, TReader& blob);
  bool convert_chart(const AnsiString& name, TReader& blob);
  void write_header(const AnsiString& class_name, const AnsiString& name);

  std::unique_ptr<TMemoryStream> output_;
  std::unique_ptr<TWriter> out_;
  int version_ = 0;
};

}  // namespace Zervacube
