/*
 * Presents the rows of a platform data set as engine records, one at a time in a single reused
 * buffer. The constructor derives the record type from the requested fields, opens the data set
 * and settles one converter per field, so that reading a row makes no further choice of type.
 * bound() or a first navigate() then places the cursor, and record() converts the row it stands
 * on. Moving the cursor leaves the buffer as it was until record() runs again.
 */
#include "components/cube/vcl_data_set.h"

#include <cstring>
#include <stdexcept>

#include "components/foundation/zerva_data_types.h"
#include "platform/db/data_set.h"
#include "platform/db/field.h"
#include "support/ovt/date_time_type.h"
#include "support/ovt/layout.h"
#include "support/ovt/type_rep.h"
#include "support/pvarn/format.h"

namespace KVOLAP {
namespace {

// An explicitly requested type wins; the data set's own type is consulted only for oft_None.
TOLAPFieldType target_type(const VCLDataSet::field_t& f) {
  return f.type != oft_None ? f.type : OlapFieldType(f.field->DataType(), true);
}

// Columns are laid out in the order of fields; the constructor relies on this when it pairs
// fields[i] with column i.
ovt::SType record_type(const std::vector<VCLDataSet::field_t>& fields) {
  ovt::SLayout layout;
  for (const VCLDataSet::field_t& f : fields)
    layout.items.emplace_back(EngineDataType(target_type(f)), FieldTextSize(f.field), 0u, f.name);
  return ovt::SType(std::string(), layout);
}

// Whether the data set's character conversion changes any byte.
bool translation_changes_text(TDataSet* dataset) {
  char probe[256];
  // Bytes 1 to 255 each occur once, and the zero that follows ends the text for Translate.
  for (int i = 0; i < 255; ++i) probe[i] = static_cast<char>(i + 1);
  probe[255] = 0;
  char out[256] = {};
  dataset->Translate(probe, out, false);
  return std::memcmp(probe, out, sizeof probe) != 0;
}

// The longest prefix of text of at most limit bytes that ends on a UTF-8
// character boundary.
size_t utf8_prefix(const AnsiString& text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // Here text is longer than limit, so text[n] exists. Bytes of the form 10xxxxxx continue a
  // character, and a cut must not fall before one: for 61 C3 A9 and limit 2, text[2] is A9, so n
  // drops to 1 and the whole two-byte character is left out.
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

VCLDataSet::VCLDataSet(TDataSet* dataset, const std::vector<field_t>& fields)
    : QXVDataSet(record_type(fields)), dataset_(dataset), was_active_(dataset->Active()) {
  dataset_->Open();
  const ovt::STypeRep& type = current().type();
  // Sized once and never resized, so the pointer record() returns stays the same for the adapter's
  // life.
  buffer_.assign(static_cast<size_t>(type.size()), 0);
  const bool translate = translation_changes_text(dataset_);
  converters_.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const field_t& f = fields[i];
    const ovt::SFieldRep& column = type.field(static_cast<int>(i));
    Converter c{f.field,       Kind::raw,
                !f.fact,       column.desc().scalar_id(),
                column.offset, column.desc().size() * column.type.values()};
    switch (f.field->DataType()) {
      case ftString:
        // Copied as stored, unless the data set converts its characters.
        c.kind = translate && f.field->Transliterate() ? Kind::string : Kind::raw;
        break;
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftFloat:
      case ftAutoInc:
        c.kind = Kind::raw;
        break;
      case ftBoolean:
        c.kind = Kind::boolean;
        break;
      case ftCurrency:
      case ftBCD:
      case ftLargeint:
        c.kind = Kind::floating;
        break;
      case ftDate:
      case ftTime:
      case ftDateTime: {
        const TOLAPFieldType t = target_type(f);
        // The requested type decides, not the data set's: a date-time field asked for as oft_Date
        // loses its time of day.
        c.kind = t == oft_Date ? Kind::date : t == oft_Time ? Kind::time : Kind::date_time;
        break;
      }
      case ftMemo:
      case ftFmtMemo:
        c.kind = Kind::memo;
        break;
      case ftWideString:
        // Shares the memo path; convert() tells the two apart again by the field's data type.
        c.kind = Kind::memo;
        break;
      default:
        throw std::logic_error(pvarn::strprintf(
            "Invalid VCL Dataset field passed:\n FieldType=%d\n OLAPFieldType=%d\n FieldClass='%s'",
            static_cast<int>(f.field->DataType()), static_cast<int>(f.type),
            f.field->ClassName().c_str()));
    }
    // The raw copy writes the field's own width, which must be the column's.
    if (c.kind == Kind::raw && f.field->DataSize() != c.length) c.kind = Kind::floating;
    converters_.push_back(c);
  }
}

VCLDataSet::~VCLDataSet() {
  if (!was_active_) dataset_->Close();
}

int VCLDataSet::navigate(int distance) {
  // Without a position the distance is read as an end to start from: 1 goes to the first row, -1
  // to the last. Later calls move relative to the current row.
  if (!positioned_) return bound(distance);
  dataset_->MoveBy(distance);
  return dataset_->Eof() || dataset_->Bof() ? -1 : 0;
}

int VCLDataSet::bound(int where) {
  switch (where) {
    case -1:
      dataset_->Last();
      break;
    case 1:
      if (!dataset_->Bof()) dataset_->First();
      break;
    case 0:
      // The cursor itself does not move; only the next navigate() is made to start from an end
      // again.
      positioned_ = false;
      return 0;
    default:
      return 0;
  }
  positioned_ = true;
  return dataset_->IsEmpty() ? -1 : 0;
}

void* VCLDataSet::record() {
  // Every column is written for every row, nulls included, so no value of the previous row
  // survives.
  for (size_t i = converters_.size(); i-- > 0;) convert(converters_[i]);
  return buffer_.data();
}

int VCLDataSet::count() {
  return dataset_->RecordCount();
}

void VCLDataSet::fill_text(const Converter& c, const AnsiString& text, int limit) {
  unsigned char* place = buffer_.data() + c.offset;
  // One byte is kept for the terminating zero: a column of 11 bytes holds at most 10 bytes of
  // text.
  const size_t room = c.length > 0 ? static_cast<size_t>(c.length) - 1 : 0;
  // A memo is cut to its limit before it is trimmed; a wide string is
  // trimmed and then cut to its buffer. Cuts fall on character boundaries.
  AnsiString value =
      limit > 0 ? Trim(text.substr(0, utf8_prefix(text, static_cast<size_t>(limit)))) : Trim(text);
  const size_t n = utf8_prefix(value, room);
  std::memcpy(place, value.data(), n);
  // Zeroes the whole rest of the column, which also wipes the tail of a longer text from the row
  // before.
  std::memset(place + n, 0, static_cast<size_t>(c.length) - n);
}

void VCLDataSet::convert(const Converter& c) {
  unsigned char* place = buffer_.data() + c.offset;
  const size_t length = static_cast<size_t>(c.length);
  switch (c.kind) {
    case Kind::raw:
      // GetData answers false for a null. The sentinel is then tried for dimensions only; a fact,
      // or a type for which SetEngineNull answers false, gets zeros.
      if (!c.field->GetData(place, true) &&
          !(c.null_sentinel && SetEngineNull(c.engine_type, place)))
        std::memset(place, 0, length);
      break;
    case Kind::floating: {
      if (c.field->IsNull()) {
        if (!(c.null_sentinel && SetEngineNull(c.engine_type, place)))
          std::memset(place, 0, length);
        break;
      }
      const double value = c.field->AsFloat();
      std::memcpy(place, &value, sizeof value);
      break;
    }
    case Kind::boolean:
      *place = c.field->AsBoolean() ? 1 : 0;
      break;
    case Kind::date_time:
    case Kind::date:
    case Kind::time: {
      int64_t ticks = DateTimeToEngineTimestamp(c.field->AsDateTime());
      int64_t time = ticks % ovt::ticks_per_day;
      // The remainder is negative for moments before tick 0. Six hours before it, the remainder is
      // -1/4 day and becomes 3/4 day, that is 18:00; subtracting that gives the midnight at -1
      // day, where the bare remainder would have given 0, the following day.
      if (time < 0) time += ovt::ticks_per_day;
      if (c.kind == Kind::date) ticks -= time;
      if (c.kind == Kind::time) ticks = time;
      std::memcpy(place, &ticks, sizeof ticks);
      break;
    }
    case Kind::string: {
      if (!c.field->GetData(place, true)) {
        std::memset(place, 0, length);
        break;
      }
      // Ends the text inside the column, so that strlen below cannot run on into the next field.
      place[length - 1] = 0;
      size_t n = std::strlen(reinterpret_cast<char*>(place));
      while (n > 0 && place[n - 1] == ' ') place[--n] = 0;
      char* text = reinterpret_cast<char*>(place);
      c.field->DataSet()->Translate(text, text, false);
      break;
    }
    case Kind::memo:
      // A limit of 0 turns the first cut off, leaving a wide string bounded by its column alone. A
      // memo of 300 single-byte characters that starts with 10 blanks is cut to 254 and trimmed to
      // at most 244.
      fill_text(c, c.field->AsString(), c.field->DataType() == ftWideString ? 0 : 254);
      break;
  }
}

}  // namespace KVOLAP
