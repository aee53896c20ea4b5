/*
 * Implements what cube fields share: copying, caption lookup, change reports and the display of
 * values. A setter that gets a new value stores it first and only then reports to the owning
 * collection, if there is one, so that listeners read the new state. An empty caption is looked up
 * along the weak parent links, which a rename drops together with the engine number. Both field
 * kinds announce their destruction before the base class starts its own teardown.
 */
#include "components/cube/cube_field.h"

#include "components/cube/field_names.h"
#include "components/foundation/zerva_data_types.h"
#include "components/foundation/zerva_format.h"
#include "platform/rtl/date_time.h"

ZERVA_PUBLISHED(TCubeField, Property("Caption", &TCubeField::get_caption, &TCubeField::set_caption)
                                .Stored(&TCubeField::store_caption))
ZERVA_PUBLISHED(TDimField, Property("Format", &TDimField::Format, &TDimField::set_format))
ZERVA_PUBLISHED(TFactField)

// ---- TCubeField ----

TCubeField::TCubeField(TCollection* collection) : TOLAPFieldItem(nullptr) { join(collection); }

void TCubeField::assign(TPersistent* source) {
  TOLAPFieldItem::assign(source);
  // Takes the source's own caption, not get_caption(), so that a caption inherited from the
  // source's parents does not become a stored one here.
  if (auto* field = dynamic_cast<TCubeField*>(source)) set_caption(field->caption_);
}

void TCubeField::validate_name(const AnsiString& name) const { CheckFieldName(name); }

TOLAPFieldType TCubeField::get_field_type() const { return OlapFieldType(get_db_field_type(), false); }

AnsiString TCubeField::get_caption() const {
  if (!caption_.empty()) return caption_;
  // A chain of parents is short (cube, slice, view); the bound only guards
  // against a cycle of links.
  int steps = 0;
  for (TCubeField* up = get_parent_item(); up && steps < 64; up = up->get_parent_item(), ++steps)
    if (!up->caption_.empty()) return up->caption_;
  return AnsiString();
}

void TCubeField::set_caption(const AnsiString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (TOLAPFields* owner = fields()) owner->on_changed(fcc_Presentation);
}

AnsiString TCubeField::get_display_label() const {
  AnsiString label = get_caption();
  return label.empty() ? FieldName() : label;
}

void TCubeField::bad_parent() { throw EInvalidOperation("Field has no parent."); }

void TCubeField::name_changed() {
  // set_parent matches parents by name, so the link made under the old name no longer holds; it
  // stays empty until parents are set again.
  parent_ = nullptr;
  no_ = -1;
}

void TCubeField::announce_destruction(unsigned code) {
  if (TOLAPFields* owner = fields()) announce(owner, code);
}

void ResetFieldNumbers(TCollection* collection) {
  if (!collection) return;
  for (int i = 0; i < collection->Count(); ++i)
    if (auto* field = dynamic_cast<TCubeField*>(collection->Items(i))) field->set_no(-1);
}

// ---- TDimField ----

void TDimField::BeforeDestruction() {
  announce_destruction(fcc_DimDestroyed);
  TCubeField::BeforeDestruction();
}

void TDimField::assign(TPersistent* source) {
  TCubeField::assign(source);
  if (auto* field = dynamic_cast<TDimField*>(source)) {
    // Copied as a matching pair without set_format, so the format is not checked again and this
    // step reports no change of its own.
    format_ = field->format_;
    text_format_ = field->text_format_;
  }
}

void TDimField::set_format(const AnsiString& format) {
  if (format == format_) return;
  // Runs before anything is stored: should the check throw, the old format and its flag still
  // belong together.
  text_format_ = check_format_placeholder(format);
  format_ = format;
  if (TOLAPFields* owner = fields()) owner->on_changed(fcc_Presentation);
}

AnsiString TDimField::GetMapped(const Variant& value) const { return VarToStr(value); }

AnsiString TDimField::GetDisplayText(const Variant& value) const {
  if (format_.empty()) return GetMapped(value);
  if (format_as_string()) {
    const TVarRec args[] = {GetMapped(value)};
    return ZervaFormat(format_, args, 0);
  }
  const TOLAPFieldType type = OlapFieldType(get_db_field_type(), false);
  // With Format "hh" a time field holding 0.5 shows 12, half a day being noon; types outside these
  // three categories reach ZervaFormat as a typed argument.
  switch (FieldCategory(type)) {
    case fc_Date:
    case fc_Time:
    case fc_DateTime:
      return FormatDateTime(format_, value.AsDateTime());
    default: {
      const TVarRec args[] = {VariantToVarRec(value, type)};
      return ZervaFormat(format_, args, 0);
    }
  }
}

// ---- TFactField ----

void TFactField::BeforeDestruction() {
  announce_destruction(fcc_FactDestroyed);
  TCubeField::BeforeDestruction();
}
