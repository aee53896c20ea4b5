// TCubeDim and TCubeDims: the cube's dimensions.
//
// A base dimension (Modifier mt_none) reads the source field SrcName (empty:
// its own FieldName); a virtual one is split by its Modifier (year, quarter,
// ... time) from the base dimension SrcName, and its data type is fixed by
// the modifier. A dimension owns the value mapping its MappingType chooses
// (created on first use) and, while the owning cube is active, reads its
// distinct values (ascending, without duplicates) from the engine cube.
//
// Change codes: SrcName 2; Modifier and data type 19; MappingType, Format
// and Caption 256 (after only).
#pragma once

#include <memory>

#include "components/cube/cube_field.h"
#include "components/cube/cube_site.h"
#include "components/cube/value_mapping.h"
#include "components/foundation/zerva_data_types.h"
#include "components/foundation/zerva_enums.h"

class TCubeDim : public TDimField {
  ZERVA_CLASS(TCubeDim, TDimField)

  explicit TCubeDim(TCollection* collection);
  ~TCubeDim() override;

  bool IsBase() const override { return modifier_ == mt_none; }
  // SrcName, or FieldName when that is empty.
  AnsiString get_sourcename() const override;
  const AnsiString& stored_sourcename() const { return src_name_; }
  // Trimmed; when it differs, announces 2, stores, reports 2.
  void set_sourcename(const AnsiString& name);
  bool store_srcname() const { return get_sourcename() != FieldName(); }

  TDimModifier get_modifier() const { return modifier_; }
  // When it differs: announces 19; a virtual modifier fixes the data type;
  // mt_none clears SrcName and the data type; a standard mapping is
  // dropped; reports 19.
  void set_modifier(TDimModifier modifier);

  TFieldType get_db_field_type() const override { return data_type_; }
  // The modifier's fixed type, or for a base dimension DBFieldType(type);
  // when that differs: announces 19, stores, reports 19.
  void set_field_type(TOLAPFieldType type);
  // Sets the data type without announcement or report.
  void set_data_type(TOLAPFieldType type) { data_type_ = DBFieldType(type); }

  TDimValMapType get_mapping_type() const { return mapping_type_; }
  // When it differs: stores it, drops the mapping object (a user table
  // stays for dmt_user), reports 256.
  void set_mapping_type(TDimValMapType type);
  // The mapping object of the mapping type, created on first use; null for
  // dmt_none.
  TOLAPValueMapping* get_mapping() const;

  // The value's display text from the mapping in effect: a missing key asks
  // the cube's OnDimMapping (a user table keeps its answer) and else shows
  // UNKNOWN_VALUE. EOLAPFieldError 40 when the cube must be asked and the
  // dimension is in no cube; EOLAPStateError 51 when a read-only mapping is
  // given an answer to keep.
  AnsiString GetMapped(const Variant& value) const override;
  // A mapping is in effect, or Format is a text format.
  bool format_as_string() const override;
  // FieldName; for a virtual dimension "<FieldName> from '<SrcName>'".
  AnsiString GetDisplayName() override;
  // Dimension-field assign; from a cube dimension Modifier, SrcName, data
  // type and MappingType through their setters, and a user table's pairs.
  void assign(TPersistent* source) override;
  // "DimValueMapping" (a user table with pairs), and "OutFormat" of older
  // versions read into Format.
  void DefineProperties(TFiler* filer) override;
  void read_map_val(TReader* reader);
  void write_map_val(TWriter* writer);

  // The values of the dimension in the active cube: EOLAPStateError 64 when
  // the cube is inactive (EOLAPFieldError 40 outside a cube).
  int get_values_count() const;
  // EOLAPOutOfRange 83 for an index outside 0..count-1. A missing value
  // reads as Empty.
  void GetValue(int index, Variant& value) const;
  Variant get_values(int index) const;
  // The index of value, or -1.
  int GetValueNdx(const Variant& value) const;
  using TFetchValue = TClosure<void(TCubeDim* dim, const Variant& value, TFilterState state, bool& stop)>;
  // Every value in index order (state fs_Visible) until stop is set.
  void FetchValues(const TFetchValue& callback) const;

 private:
  // The mapping is not "none" and either a user table or not empty.
  bool mapping_in_effect() const;
  KVOLAP::HyperCube* active_cube() const;

  AnsiString src_name_;
  mutable std::unique_ptr<TOLAPValueMapping> mapping_;
  TFieldType data_type_ = ftUnknown;
  TDimModifier modifier_ = mt_none;
  TDimValMapType mapping_type_ = dmt_standard;
};

using TCubeDimsBase = TOLAPCubeFieldsBase<TCubeDim, TCubeSite>;

class TCubeDims : public TCubeDimsBase {
  ZERVA_CLASS(TCubeDims, TCubeDimsBase)

  TCubeDims(TCubeSite* cube, const TFieldsChangeEvent& callback);

  // Inside one bracket: a new dimension, then its type.
  TCubeDim* Add(const AnsiString& name, TOLAPFieldType type);
  // A dimension with source and modifier, formatted by the modifier's
  // default format. A virtual one is added silently and, in an active cube
  // that is not loading, built at once without a report; a base one in an
  // active cube is refused by the cube.
  TCubeDim* Add(const AnsiString& name, TOLAPFieldType type, const AnsiString& source, TDimModifier modifier);
  // The first dimension with that source name (byte-wise) and modifier;
  // null, or with raise EOLAPFieldError 38 naming the source.
  TCubeDim* Find(const AnsiString& source, TDimModifier modifier, bool raise) const;
  using TCubeDimsBase::Find;
  // A rename needs the cube closed: the cube opened meanwhile ends it.
  void serve_site(TServedOperation& op) const override;
};

// "" for mt_none, "YEAR" ... "TIME" for the splits; EAssertionFailed "The
// TDimModifier enum value is out of range: %d" for other values.
const char* GetDimModifierName(TDimModifier modifier);
// The display format of quarters, ten-day periods and weeks; "" otherwise.
AnsiString GetDimModifierFormat(TDimModifier modifier);
// As GetDimModifierFormat, and the locale's short time format for times.
AnsiString DefaultModifierFormat(TDimModifier modifier);
// The data type of a virtual modifier; ftUnknown for mt_none.
TFieldType ModifierDataType(TDimModifier modifier);
// Sets the data type without announcement or report.
void SetDimDataType(TCubeDim* dim, TOLAPFieldType type);
