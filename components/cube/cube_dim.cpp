/*
 * Keeps a dimension's source, modifier, data type and value mapping consistent, and reads its
 * distinct values from the engine cube. A setter returns early when nothing changes; otherwise it
 * stores the value and tells the owning collection, if there is one. The mapping object is built
 * on first use and dropped when the settings that chose it change. Value reads first require an
 * active cube, then go through a short-lived reader addressed by the dimension's number. The
 * collection part adds dimensions, building virtual ones at once in an active cube, and the
 * closing functions translate modifiers into names, formats and data types.
 */
#include "components/cube/cube_dim.h"

#include "components/foundation/message_catalogue.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_data_types.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "engine/grouping/dimension_values.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"

// SrcName is written only when it differs from FieldName. The cast on FieldType picks the const
// overload of get_field_type that takes no arguments.
ZERVA_PUBLISHED(TCubeDim,
                Property("SrcName", &TCubeDim::get_sourcename, &TCubeDim::set_sourcename)
                    .Stored(&TCubeDim::store_srcname),
                Property("Modifier", &TCubeDim::get_modifier, &TCubeDim::set_modifier).Default(mt_none),
                Property("FieldType", static_cast<TOLAPFieldType (TCubeDim::*)() const>(&TCubeDim::get_field_type),
                         &TCubeDim::set_field_type),
                Property("MappingType", &TCubeDim::get_mapping_type, &TCubeDim::set_mapping_type)
                    .Default(dmt_standard))
ZERVA_PUBLISHED(TCubeDims)

namespace {

// The values of one dimension of an engine cube.
class DimValueReader {
 public:
  DimValueReader(KVOLAP::HyperCube* cube, int dim)
      : values_(engine_call([&] { return cube->dim_data(static_cast<unsigned>(dim)); })) {}
  int count() const { return static_cast<int>(values_.data->count()); }
  Variant at(int index) const {
    // The engine hands out a bare data pointer, so the record is formed from it and the type; the
    // dimension's value is field 0.
    const ovt::CStructPtr record(values_.type, values_.data->value(static_cast<unsigned>(index)));
    return EngineValueToVariant(values_.type->field(0), record);
  }

 private:
  KVOLAP::DimensionValues values_;
};

}  // namespace

// ---- TCubeDim ----

TCubeDim::TCubeDim(TCollection* collection) : TDimField(nullptr) { join(collection); }

TCubeDim::~TCubeDim() = default;

AnsiString TCubeDim::get_sourcename() const { return src_name_.empty() ? FieldName() : src_name_; }

void TCubeDim::set_sourcename(const AnsiString& name) {
  // An empty name is accepted and makes get_sourcename fall back to FieldName. Outside a
  // collection the name is stored without any notice.
  const AnsiString trimmed = Trim(name);
  if (trimmed == src_name_) return;
  TOLAPFields* owner = fields();
  if (owner) owner->changing(fcc_Dims);
  src_name_ = trimmed;
  if (owner) owner->on_changed(fcc_Dims);
}

void TCubeDim::set_modifier(TDimModifier modifier) {
  if (modifier == modifier_) return;
  constexpr unsigned code = 19;
  TOLAPFields* owner = fields();
  if (owner) owner->changing(code);
  modifier_ = modifier;
  if (modifier_ != mt_none) {
    data_type_ = ModifierDataType(modifier_);
  } else {
    src_name_.clear();
    data_type_ = ftUnknown;
  }
  // The object behind dmt_standard depends on the modifier, so one built for the old modifier must
  // go; get_mapping builds the right one on the next call.
  if (mapping_type_ == dmt_standard) mapping_.reset();
  if (owner) owner->on_changed(code);
}

void TCubeDim::set_field_type(TOLAPFieldType type) {
  // For a virtual dimension the argument is ignored, because the modifier alone decides the data
  // type.
  const TFieldType wanted = IsBase() ? DBFieldType(type) : ModifierDataType(modifier_);
  if (wanted == data_type_) return;
  constexpr unsigned code = 19;
  TOLAPFields* owner = fields();
  if (owner) owner->changing(code);
  data_type_ = wanted;
  if (owner) owner->on_changed(code);
}

void TCubeDim::set_mapping_type(TDimValMapType type) {
  if (type == mapping_type_) return;
  mapping_type_ = type;
  // read_map_val can create a user table while the mapping type is still another one. Keeping that
  // table when the type becomes dmt_user saves the pairs already read.
  if (!(type == dmt_user && dynamic_cast<TDimHashTable*>(mapping_.get()))) mapping_.reset();
  if (TOLAPFields* owner = fields()) owner->on_changed(fcc_Presentation);
}

// The dimension owns the returned object. The pointer dies when set_mapping_type or set_modifier
// drops the mapping, so callers should fetch it again after code that may change either.
TOLAPValueMapping* TCubeDim::get_mapping() const {
  if (mapping_) return mapping_.get();
  switch (mapping_type_) {
    case dmt_none:
      return nullptr;
    case dmt_standard:
      // The standard mapping of a month split equals dmt_month_long and that of a day-of-week
      // split equals dmt_dw_short; other modifiers get the dummy mapping.
      if (modifier_ == mt_m_split) mapping_ = std::make_unique<TMonthsMapping>(true);
      else if (modifier_ == mt_dw_split) mapping_ = std::make_unique<TDayOfWeekMapping>(false);
      else mapping_ = std::make_unique<TDummyMapping>();
      break;
    case dmt_user:
      mapping_ = std::make_unique<TDimHashTable>();
      break;
    case dmt_month_short:
    case dmt_month_long:
      mapping_ = std::make_unique<TMonthsMapping>(mapping_type_ == dmt_month_long);
      break;
    case dmt_dw_long:
    case dmt_dw_short:
      mapping_ = std::make_unique<TDayOfWeekMapping>(mapping_type_ == dmt_dw_long);
      break;
  }
  return mapping_.get();
}

bool TCubeDim::mapping_in_effect() const {
  // A user table counts even while it is empty, since GetMapped can still fill it from the cube's
  // handler. Other mappings count only when they are not empty.
  if (mapping_type_ == dmt_user) return true;
  if (mapping_type_ == dmt_none) return false;
  const TOLAPValueMapping* mapping = get_mapping();
  return mapping && !mapping->is_empty();
}

AnsiString TCubeDim::GetMapped(const Variant& value) const {
  if (!mapping_in_effect()) return VarToStr(value);
  TOLAPValueMapping* mapping = get_mapping();
  const AnsiString key = VarToStr(value);
  // UNKNOWN_VALUE is both the fallback text and the sign that the handler gave no answer. Such a
  // result is not stored, so the next call for the same key asks again.
  AnsiString result = UNKNOWN_VALUE;
  if (mapping->lookup(key, result)) return result;
  TCubeSite* cube = GetSafeSite<TCubeDims>();
  if (cube->OnDimMapping) {
    // The handler may free this dimension: the mapping then ends there.
    TServedOperation op;
    op.serve(this, ERR_FLD_UNBOUND);
    cube->OnDimMapping(cube, const_cast<TCubeDim*>(this), value, result);
    // The handler may have changed the mapping type, which frees the mapping:
    // the answer is kept only in a mapping still in effect.
    if (result != UNKNOWN_VALUE && mapping_in_effect()) get_mapping()->insert(key, result);
  }
  return result;
}

bool TCubeDim::format_as_string() const { return mapping_in_effect() || TDimField::format_as_string(); }

AnsiString TCubeDim::GetDisplayName() {
  if (IsBase()) return FieldName();
  return ::Format("%s from '%s'", {FieldName(), get_sourcename()});
}

void TCubeDim::assign(TPersistent* source) {
  TDimField::assign(source);
  auto* dim = dynamic_cast<TCubeDim*>(source);
  if (!dim) return;
  // The modifier goes first: a change to mt_none clears the source name and the data type, which
  // would wipe values assigned before it.
  set_modifier(dim->modifier_);
  set_sourcename(dim->src_name_);
  set_field_type(dim->get_field_type());
  set_mapping_type(dim->mapping_type_);
  // The mapping types are equal by now, so both get_mapping calls yield a user table, created here
  // if need be.
  if (mapping_type_ == dmt_user) get_mapping()->assign(dim->get_mapping());
}

void TCubeDim::DefineProperties(TFiler* filer) {
  TDimField::DefineProperties(filer);
  // mapping_ is read directly because get_mapping would create an empty table merely to answer
  // this question.
  const bool has_pairs = mapping_type_ == dmt_user && mapping_ && !mapping_->is_empty();
  filer->DefineProperty(
      "DimValueMapping", [this](TReader* reader) { read_map_val(reader); },
      [this](TWriter* writer) { write_map_val(writer); }, has_pairs);
  TStorageHelper helper;
  helper.ReadRenamedProperty(filer, this, "OutFormat", "Format");
}

void TCubeDim::read_map_val(TReader* reader) {
  // The pairs may arrive before the mapping type is set, so the table is created whatever
  // mapping_type_ says.
  if (!mapping_) mapping_ = std::make_unique<TDimHashTable>();
  mapping_->read(reader);
}

void TCubeDim::write_map_val(TWriter* writer) {
  if (TOLAPValueMapping* mapping = get_mapping()) mapping->write(writer);
}

KVOLAP::HyperCube* TCubeDim::active_cube() const {
  TCubeSite* cube = GetSafeSite<TCubeDims>();
  cube->check_active_state(true, true);
  KVOLAP::HyperCube* engine = cube->engine_cube();
  if (!engine) RaiseStateError(true, ERR_C_INACTIVE, ERR_C_ACTIVE);
  return engine;
}

int TCubeDim::get_values_count() const { return DimValueReader(active_cube(), no()).count(); }

void TCubeDim::GetValue(int index, Variant& value) const {
  const DimValueReader values(active_cube(), no());
  // The check comes before the read. With no values the upper bound is -1, so no index passes.
  CheckRange(index, 0, values.count() - 1, ERR_C_DIMVAL_NDX_RANGE);
  value = values.at(index);
}

Variant TCubeDim::get_values(int index) const {
  Variant value;
  GetValue(index, value);
  return value;
}

int TCubeDim::GetValueNdx(const Variant& value) const {
  const DimValueReader values(active_cube(), no());
  // A binary search for the first value not below the one sought; it relies on the ascending order
  // of the values. In 10, 20, 30, 40 a search for 25 tries 30, then 20, and stops at index 2.
  int low = 0;
  int high = values.count();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (values.at(mid) < value) low = mid + 1;
    else high = mid;
  }
  // low equals the count when the value sought is above the last one, so the bound is tested
  // before the read. In the example 30 is not 25 and the result is -1; a search for 30 ends at the
  // same index and returns 2.
  return low < values.count() && VariantsEqual(values.at(low), value) ? low : -1;
}

void TCubeDim::FetchValues(const TFetchValue& callback) const {
  if (!callback) return;
  const DimValueReader values(active_cube(), no());
  bool stop = false;
  // stop is tested after the callback returns, so the value at which it was set is the last one
  // delivered.
  for (int i = 0; i < values.count() && !stop; ++i) {
    const Variant value = engine_call([&] { return values.at(i); });
    callback(const_cast<TCubeDim*>(this), value, fs_Visible, stop);
  }
}

// ---- TCubeDims ----

TCubeDims::TCubeDims(TCubeSite* cube, const TFieldsChangeEvent& callback)
    : TCubeDimsBase(cube, "DIM%.03d", callback) {}

void TCubeDims::serve_site(TServedOperation& op) const {
  // An owner that is not a cube leaves the operation without this condition.
  if (auto* cube = dynamic_cast<TCubeSite*>(const_cast<TCubeDims*>(this)->GetOwner()))
    op.serve_active(cube, ERR_C_INACTIVE);
}

TCubeDim* TCubeDims::Add(const AnsiString& name, TOLAPFieldType type) {
  return FieldsUpdate(this, [&] {
    TCubeDim* dim = add(&name);
    dim->set_field_type(type);
    return dim;
  });
}

TCubeDim* TCubeDims::Add(const AnsiString& name, TOLAPFieldType type, const AnsiString& source,
                         TDimModifier modifier) {
  return FieldsUpdate(
      this,
      [&] {
        TCubeDim* dim = Add(name, type);
        // The source can precede the modifier here, unlike in assign: a new dimension already has
        // mt_none, so setting mt_none again returns early and clears nothing. A virtual modifier
        // then replaces the data type given by the caller.
        dim->set_sourcename(source);
        dim->set_modifier(modifier);
        dim->set_format(DefaultModifierFormat(modifier));
        // While loading, or in an inactive cube, the dimension is only added and the cube is not
        // asked to build it.
        if (IsComponentLoading(get_owner_component())) return dim;
        TCubeSite* cube = dynamic_cast<TCubeSite*>(GetOwner());
        if (!cube || !cube->get_active()) return dim;
        // Drops the changes gathered so far in the bracket, before the cube builds the dimension.
        set_pending_bits(fcc_Bracket);
        try {
          cube->update_virtual_dims();
        } catch (...) {
          // A dimension the cube cannot build does not stay behind, unbuilt,
          // to fail the slices and every later virtual dimension.
          dim->Free();
          throw;
        }
        return dim;
      },
      modifier != mt_none);
}

TCubeDim* TCubeDims::Find(const AnsiString& source, TDimModifier modifier, bool raise) const {
  for (int i = 0; i < Count(); ++i) {
    TCubeDim* dim = Items(i);
    // The effective source name is compared, so a base dimension with an empty SrcName is found
    // under its FieldName.
    if (dim->get_modifier() == modifier && dim->get_sourcename() == source) return dim;
  }
  if (raise) {
    const TVarRec args[] = {source};
    throw EOLAPFieldError(ERR_FLD_NOT_FOUND, args, 0);
  }
  return nullptr;
}

// ---- modifiers ----

const char* GetDimModifierName(TDimModifier modifier) {
  // The index is the enumerator's value, so this table must follow the order of TDimModifier. The
  // check below takes mt_time_split as the last entry; a modifier added after it needs both
  // changed.
  static const char* const names[] = {"",         "YEAR",      "QUARTER",    "MONTH", "TENDAYS",
                                      "WEEKOFYEAR", "DAYOFWEEK", "DAYOFMONTH", "DATE",  "HOUR",
                                      "MIN",      "SEC",       "TIME"};
  const int n = static_cast<int>(modifier);
  if (n < 0 || n > static_cast<int>(mt_time_split))
    throw EAssertionFailed(::Format("The TDimModifier enum value is out of range: %d", {n}));
  return names[n];
}

AnsiString GetDimModifierFormat(TDimModifier modifier) {
  switch (modifier) {
    case mt_q_split:
      return Zervacube::LocalizeTextMessage(TXT_C_QUARTER_FORMAT);
    case mt_t_split:
      return Zervacube::LocalizeTextMessage(TXT_C_TENDAYS_FORMAT);
    case mt_w_split:
      return Zervacube::LocalizeTextMessage(TXT_C_WEEK_FORMAT);
    default:
      return AnsiString();
  }
}

AnsiString DefaultModifierFormat(TDimModifier modifier) {
  if (modifier == mt_time_split) return FormatSettings().ShortTimeFormat;
  return GetDimModifierFormat(modifier);
}

TFieldType ModifierDataType(TDimModifier modifier) {
  switch (modifier) {
    case mt_none:
      return ftUnknown;
    case mt_date_split:
      return ftDate;
    case mt_time_split:
      return ftTime;
    // The splits other than date and time are stored as small whole numbers.
    default:
      return ftSmallint;
  }
}

void SetDimDataType(TCubeDim* dim, TOLAPFieldType type) { dim->set_data_type(type); }
