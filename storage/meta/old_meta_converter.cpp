/*
 * Turns metadata in an old record format into a component stream held in output_. The records form
 * a tree: each has a class name, a data block and children. convert writes the new root and an
 * enclosing container, then convert_record walks the tree and hands each block to the method for
 * its class. Those methods write the header and properties but leave the child list open, and
 * convert_record closes it after the children. On failure the partial output is dropped, and
 * malformed data is reported as a cube read error.
 */
#include "storage/meta/old_meta_converter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "components/cube/calc_context.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/filer_const.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/exception.h"

namespace Zervacube {

namespace {

constexpr int kBufferSize = 4096;
// Added to the output position in generated names.
constexpr int64_t kNameBase = 1;
// Records nested deeper than this are refused as malformed.
constexpr int kMaxDepth = 256;

// A property name replaced in place by one of the same length.
struct rename_t {
  const char* from;
  const char* to;
};

// Each pair has equal lengths (14, 12 and 9 characters), because a name in the stream is preceded
// by its length, which stays as it is.
constexpr rename_t kClientRenames[] = {{"HorizontalAxis", "OldHorizonAxis"}, {"VerticalAxis", "Old_VertAxis"}};
constexpr rename_t kChartRenames[] = {{"DepthAxis", "Bad__Prop"}};

[[noreturn]] void read_error() { throw EReadError(SReadError); }

// count bytes of in, taken in pieces: the count comes from the data, so
// memory grows only with the bytes actually there.
void read_bytes(TReader& in, TMemoryStream& to, int64_t count) {
  if (count < 0) read_error();
  char buffer[1 << 14];
  while (count > 0) {
    // A count of 40000 is read as 16384, 16384 and 7232 bytes. If the data ends early, the read
    // fails before more memory is taken.
    const int64_t n = std::min<int64_t>(count, sizeof buffer);
    in.Read(buffer, n);
    to.WriteBuffer(buffer, n);
    count -= n;
  }
  to.SetPosition(0);
}

// The bytes of a property list from its first property to its last, without
// the end of list; in continues after the list's end.
std::string copy_list(TReader& in) {
  TMemoryStream bytes;
  {
    // The inner block matters: the writer passes its buffered bytes on when it is destroyed, and
    // bytes is read only after that.
    TWriter copy(&bytes, kBufferSize);
    while (!in.EndOfList()) {
      copy.WriteStr(in.ReadStr());
      in.CopyValue(&copy);
    }
  }
  in.ReadListEnd();
  return std::string(static_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
}

template <size_t N>
void rename_first(std::string& bytes, const rename_t (&renames)[N]) {
  for (const rename_t& r : renames) {
    // Works on the raw bytes of the copied list and changes the first match only; a name that does
    // not occur is no error.
    const size_t at = bytes.find(r.from);
    if (at != std::string::npos) bytes.replace(at, std::strlen(r.to), r.to);
  }
}

}  // namespace

TMetaDataConverter::TMetaDataConverter() = default;

TMetaDataConverter::~TMetaDataConverter() = default;

void TMetaDataConverter::write_header(const AnsiString& class_name, const AnsiString& name) {
  AnsiString written = name;
  if (name == "__empty__") {
    written.clear();
  } else if (name.empty()) {
    // Drops the first letter of the class and adds the output position plus one: "TZervaGrid" at
    // position 99 becomes "ZervaGrid100". The position grows with each header, so generated names
    // do not repeat within a class. The marker "__empty__" asks for no name at all.
    written = class_name.substr(std::min<size_t>(1, class_name.size())) +
              std::to_string(out_->Position() + kNameBase);
  }
  out_->WriteStr(class_name);
  out_->WriteStr(written);
}

void TMetaDataConverter::convert(TStream* source, int version) {
  if (!source) RaiseNullArgument();
  output_ = std::make_unique<TMemoryStream>();
  version_ = version;
  try {
    out_ = std::make_unique<TWriter>(output_.get(), kBufferSize);
    TReader in(source, kBufferSize);
    out_->WriteSignature();
    out_->WriteStr("TMetaDataObject");
    out_->WriteStr("");
    // Ends the root's empty property list, as the next one does for the container. Their child
    // lists stay open until the two list ends after convert_record.
    out_->WriteListEnd();
    out_->WriteStr("TZervaMicroCube");
    out_->WriteStr("");
    out_->WriteListEnd();
    convert_record(in, 0);
    out_->WriteListEnd();
    out_->WriteListEnd();
    // The writer must go before the stream is rewound, since its last buffered bytes reach output_
    // only then. The handlers below also release it first, because it points into output_.
    out_.reset();
  } catch (EReadError&) {
    out_.reset();
    output_.reset();
    throw EOLAPCubeRead(ERR_METADATA_OLD_DATA);
  } catch (EWriteError&) {
    // A name too long for the stream: the old data cannot be right.
    out_.reset();
    output_.reset();
    throw EOLAPCubeRead(ERR_METADATA_OLD_DATA);
  } catch (...) {
    out_.reset();
    output_.reset();
    throw;
  }
  output_->SetPosition(0);
}

void TMetaDataConverter::convert_record(TReader& in, int depth) {
  // The first record has depth 0, so depth 256 is still converted and 257 is refused. This bounds
  // the recursion, whose depth comes from the data.
  if (depth > kMaxDepth) read_error();
  const AnsiString class_name = in.ReadString();
  // Records of version 1000 and below carry no name, and reading one would shift everything after
  // it.
  const AnsiString name = version_ > 1000 ? in.ReadString() : AnsiString();
  const int size = in.ReadInteger();
  bool written = false;
  if (size != 0) {
    TMemoryStream blob;
    read_bytes(in, blob, size);
    // The block is read in full into its own stream, so data a converter leaves unread does not
    // disturb the records that follow.
    written = convert_blob(class_name, name, &blob);
  }
  const int children = in.ReadInteger();
  if (children < 0) read_error();
  // Each child takes bytes, so a count larger than the data ends in a read error.
  for (int i = 0; i < children; ++i) convert_record(in, depth + 1);
  // A record that wrote no header has no list to close. Its children are still converted and
  // become children of the enclosing object.
  if (written) out_->WriteListEnd();
}

bool TMetaDataConverter::convert_blob(const AnsiString& class_name, const AnsiString& name, TStream* blob) {
  TReader in(blob, kBufferSize);
  if (class_name == "TZervaCube") return convert_cube(name, in);
  if (class_name == "TZervaSlice") return convert_slice(name, in);
  if (class_name == "TZervaGrid") return convert_grid(name, in);
  if (class_name == "TZervaChart" || class_name == "TZervaChartBuilder") return convert_chart(name, in);
  // Views get no object of their own; returning false moves their children up to the object around
  // them.
  if (class_name == "TZervaView" || class_name == "TZervaViewTZervaChart" ||
      class_name == "TZervaViewTZervaGrid" || class_name == "TZervaViewTZervaCubeLite")
    return false;
  const TVarRec args[] = {class_name};
  throw EOLAPCubeRead(ERR_METADATA_CNV_UNKNOWOBJ, args, 0);
}

bool TMetaDataConverter::convert_cube(const AnsiString& name, TReader& blob) {
  write_header("TZervaCube", name);
  // This version belongs to the block and is separate from version_, which governs the record
  // layout.
  const int version = blob.ReadInteger();
  const std::string props = copy_list(blob);
  out_->Write(props.data(), static_cast<int64_t>(props.size()));
  if (version > 1000) {
    // The calculation context is loaded and saved again rather than copied, and gets its new
    // property name on the way.
    if (blob.ReadString() == "CalcContext") {
      TCalcContext context(nullptr, TFieldsChangeEvent());
      context.Load(&blob);
      out_->WriteStr("CalculateContext");
      context.Save(out_.get());
    }
    // Later blocks end with one more integer, which is read and dropped.
    if (version > 2002) blob.ReadInteger();
  }
  out_->WriteListEnd();
  return true;
}

bool TMetaDataConverter::convert_slice(const AnsiString& name, TReader& blob) {
  write_header("TZervaSlice", name);
  const int version = blob.ReadInteger();
  const std::string props = copy_list(blob);
  out_->Write(props.data(), static_cast<int64_t>(props.size()));
  if (version > 1000) {
    const int b = blob.ReadInteger();
    // Zero means that no filter follows, not even a length.
    if (b != 0) {
      const int length = blob.ReadInteger();
      TMemoryStream filter;
      read_bytes(blob, filter, length);
      // The filter data as the slice reads it: B as an integer value, then
      // the L bytes (L itself is not kept).
      TMemoryStream value;
      {
        TWriter w(&value, kBufferSize);
        w.WriteInteger(b);
        w.Write(filter.Memory(), filter.Size());
      }
      out_->WriteStr("OldFilterData");
      out_->WriteValue(vaBinary);
      // A binary value carries its size as four bytes, lowest first: 300 is written as 2C 01 00
      // 00. The size is taken from the finished value, because the integer in front takes more or
      // fewer bytes depending on its value.
      const auto size = static_cast<uint32_t>(value.Size());
      const uint8_t le[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                             static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
      out_->Write(le, 4);
      out_->Write(value.Memory(), value.Size());
    }
  }
  out_->WriteListEnd();
  return true;
}

bool TMetaDataConverter::convert_grid(const AnsiString& name, TReader& blob) {
  write_header("TZervaGrid", name);
  blob.ReadInteger();
  const std::string props = copy_list(blob);
  out_->Write(props.data(), static_cast<int64_t>(props.size()));
  // A second list holds the properties of the grid's view. They become dotted properties of the
  // grid, so "Color" turns into "View.Color".
  while (!blob.EndOfList()) {
    out_->WriteStr("View." + blob.ReadStr());
    blob.CopyValue(out_.get());
  }
  blob.ReadListEnd();
  out_->WriteListEnd();
  return true;
}

bool TMetaDataConverter::convert_chart(const AnsiString& name, TReader& blob) {
  const int version = blob.ReadInteger();
  // Must come before the header: returning false promises convert_record that nothing was written.
  if (version < 2000) return false;
  // The result is nested differently from the block: the view client is the outer object, the
  // chart its first child and the series a child of the chart. The block's name goes to the chart,
  // so the client gets a generated one.
  write_header("TZervaViewChartClient", "");
  std::string props = copy_list(blob);
  rename_first(props, kClientRenames);
  out_->Write(props.data(), static_cast<int64_t>(props.size()));

  AnsiString series_name = blob.ReadString();
  // The name is fixed here because it is used twice, in the client's reference and in the series'
  // own header, and the two must agree.
  if (SameText(series_name, "zerva_chart_generated_series"))
    series_name = "GENERATED_SERIES_" + std::to_string(out_->Position());
  TMemoryStream series;
  const bool has_series = !series_name.empty();
  // The series comes before the remaining properties in the block but is written last, so its
  // bytes are kept aside. With an empty name there is neither size nor data to read.
  if (has_series) read_bytes(blob, series, blob.ReadInteger());

  props = copy_list(blob);
  rename_first(props, kClientRenames);
  out_->Write(props.data(), static_cast<int64_t>(props.size()));
  if (has_series) {
    out_->WriteStr("SrcSeries");
    out_->WriteIdent(series_name);
  }
  out_->WriteListEnd();

  write_header("TZervaChart", name);
  props = copy_list(blob);
  rename_first(props, kChartRenames);
  out_->Write(props.data(), static_cast<int64_t>(props.size()));
  out_->WriteListEnd();

  if (has_series) {
    TReader in(&series, kBufferSize);
    const AnsiString series_class = in.ReadString();
    in.ReadString();  // the series' old name
    write_header(series_class, series_name);
    props = copy_list(in);
    out_->Write(props.data(), static_cast<int64_t>(props.size()));
    out_->WriteListEnd();
    // Closes the series' empty child list. The next list end closes the chart's children, while
    // the client's stay open for convert_record.
    out_->WriteListEnd();
  }
  out_->WriteListEnd();
  return true;
}

}  // namespace Zervacube
