/*
 * Keeps alignment, background colour, format and font values together with the set that says which
 * of them are switched on, and publishes them for storage. A part reports its edits to the style
 * that owns it, and the style notifies its listeners. A style reads and writes through source_,
 * which is the style itself or, after FixupReplica, the builtin found under its name; an edit
 * through one mirror therefore changes the builtin, whose notification each mirror passes on along
 * its own chain. Update counts sit on the source too and hold notifications back until the
 * outermost update ends.
 */
#include "components/views/zerva_style.h"

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_component.h"
#include "components/views/builtin_styles.h"
#include "platform/graphics/color_ident.h"

// Enabled is not stored in the value parts, because the style's EnabledProperties carries the
// whole set. The defaults clWindow and taRightJustify must match the values the TZervaStyle
// constructor gives its parts: a value equal to its default is not written, so a mismatch would
// load as another value.
ZERVA_PUBLISHED(TZervaPropStyle)
ZERVA_PUBLISHED(TZervaFormatStyle,
                Property("Value", &TZervaFormatStyle::get_value, &TZervaFormatStyle::set_value),
                Property("Enabled", &TZervaFormatStyle::get_enabled, &TZervaFormatStyle::set_enabled).Stored(false))
ZERVA_PUBLISHED(TZervaColorStyle,
                Property("Value", &TZervaColorStyle::get_value, &TZervaColorStyle::set_value)
                    .Type(TColorTypeInfo())
                    .Default(clWindow),
                Property("Enabled", &TZervaColorStyle::get_enabled, &TZervaColorStyle::set_enabled).Stored(false))
ZERVA_PUBLISHED(TZervaAlignmentStyle,
                Property("Value", &TZervaAlignmentStyle::get_value, &TZervaAlignmentStyle::set_value)
                    .Default(taRightJustify),
                Property("Enabled", &TZervaAlignmentStyle::get_enabled, &TZervaAlignmentStyle::set_enabled)
                    .Stored(false))
namespace {
// The platform font's getters, seen as the font's own.
template <class R>
using FontGetter = R (TZervaFont::*)() const;
}  // namespace

// Size is not stored because Height already carries the same measure.
ZERVA_PUBLISHED(TZervaFont,
                Property("Color", FontGetter<TColor>(&TFont::Color), &TZervaFont::set_color).Type(TColorTypeInfo()),
                Property("Height", FontGetter<int>(&TFont::Height), &TZervaFont::set_height),
                Property("Name", FontGetter<const AnsiString&>(&TFont::Name), &TZervaFont::set_name),
                Property("Pitch", FontGetter<TFontPitch>(&TFont::Pitch), &TZervaFont::set_pitch).Default(fpDefault),
                Property("Size", FontGetter<int>(&TFont::Size), &TZervaFont::set_size).Stored(false),
                Property("Style", FontGetter<TFontStyles>(&TFont::Style), &TZervaFont::set_style))
ZERVA_PUBLISHED(TZervaFontStyle,
                Property("EnabledProperties", &TZervaFontStyle::get_enabled_props,
                         &TZervaFontStyle::set_enabled_props)
                    .Stored(false))
ZERVA_PUBLISHED(TZervaStyle,
                Property("FieldName", &TZervaStyle::FieldName, &TZervaStyle::set_name).Stored(false),
                Property("Pure", &TZervaStyle::get_pure, &TZervaStyle::set_pure).Default(true),
                Property("Title", &TZervaStyle::get_title, &TZervaStyle::set_title),
                Property("EnabledProperties", &TZervaStyle::get_enabled_properties,
                         &TZervaStyle::set_enabled_properties)
                    .Stored(&TZervaStyle::is_dirty),
                Property("Alignment", &TZervaStyle::alignment_prop, &TZervaStyle::set_alignment)
                    .Stored(&TZervaStyle::is_dirty),
                Property("BkColor", &TZervaStyle::bkcolor_prop, &TZervaStyle::set_bkcolor)
                    .Stored(&TZervaStyle::is_dirty),
                Property("Font", &TZervaStyle::font_prop, &TZervaStyle::set_font).Stored(&TZervaStyle::is_dirty),
                Property("Format", &TZervaStyle::format_prop, &TZervaStyle::set_format)
                    .Stored(&TZervaStyle::is_dirty))
ZERVA_PUBLISHED(TZervaStyles)

// Parts.

bool TZervaPropStyle::get_enabled() const { return owner_->get_enabled_properties().Contains(style_property()); }

void TZervaPropStyle::set_enabled(bool enabled) {
  // While the owner loads, EnabledProperties supplies the set, and set_enabled_properties does not
  // stop for loading. Without this check, reading a part's Value would switch its property on.
  if (owner_->is_muted()) return;
  TStyledProperties props = owner_->get_enabled_properties();
  if (enabled) props << style_property();
  else props >> style_property();
  owner_->set_enabled_properties(props);
}

void TZervaPropStyle::Assign(TPersistent* source) {
  auto* part = dynamic_cast<TZervaPropStyle*>(source);
  if (!part) {
    TWRefPersistent::Assign(source);
    return;
  }
  if (part == this) return;
  StyleUpdate(owner_, [&] { assign(part); });
}

TPersistent* TZervaPropStyle::GetOwner() { return owner_; }

// Setting a value also enables the property, even when the value is the same. With a new value on
// a disabled property both the switch and the value change, and the update pair merges them into
// one notification; with an equal value only the switch can notify.
template <class T, TStyledProperty P>
void TZervaPropValueStyle<T, P>::set_value(const T& v) {
  const bool differs = !(v == value_);
  if (differs) owner_->BeginUpdate();
  value_ = v;
  set_enabled(true);
  if (differs) owner_->EndUpdate();
}

// A source part of another kind goes through the base step only and leaves the value alone. Equal
// values cause no notification from here.
template <class T, TStyledProperty P>
void TZervaPropValueStyle<T, P>::assign(TZervaPropStyle* source) {
  TZervaPropStyle::assign(source);
  auto* same = dynamic_cast<TZervaPropValueStyle*>(source);
  if (same && !(value_ == same->value_)) {
    value_ = same->value_;
    owner_->changed();
  }
}

// The member templates are defined in this file, so a part with a new value type needs its own
// instantiation here or it will not link.
template class TZervaPropValueStyle<AnsiString, spropFormat>;
template class TZervaPropValueStyle<TColor, spropBkColor>;
template class TZervaPropValueStyle<TAlignment, spropAlignment>;

// Font part.

template <class F>
void TZervaFont::set_attribute(short property, F&& platform_setter) {
  // The platform setter reports through Changed(), which takes no argument; setting_ tells it
  // which property is being set, and -1 means none in particular.
  setting_ = property;
  changed_ = false;
  platform_setter();
  const bool happened = changed_;
  setting_ = -1;
  changed_ = false;
  if (happened) PropertyAttempted(property);
}

void TZervaFont::set_color(TColor v) {
  set_attribute(spropFColor, [&] { SetColor(v); });
}
void TZervaFont::set_name(const AnsiString& v) {
  set_attribute(spropFFamily, [&] { SetName(v); });
}
void TZervaFont::set_style(TFontStyles v) {
  set_attribute(spropFStyle, [&] { SetStyle(v); });
}
void TZervaFont::set_size(int v) {
  set_attribute(spropFSize, [&] { SetSize(v); });
}
void TZervaFont::set_height(int v) {
  // Height and size are two measures of one font attribute, so both count as spropFSize.
  set_attribute(spropFSize, [&] { SetHeight(v); });
}
void TZervaFont::set_pitch(TFontPitch v) {
  set_attribute(spropFPitch, [&] { SetPitch(v); });
}
void TZervaFont::SetCharset(TFontCharset v) {
  set_attribute(spropFCharset, [&] { TZervaCustomFont::SetCharset(v); });
}

void TZervaFont::Changed() {
  const short property = setting_;
  // Cleared before the base call, so that a further change made during it is not credited to this
  // property.
  setting_ = -1;
  changed_ = true;
  TZervaCustomFont::Changed();
  PropertyChanged(property);
}

void TZervaFont::Assign(TPersistent* source) {
  if (source == this) return;
  // A whole-font copy has no single property, so Changed() passes on -1 and TZervaFontStyle
  // enables all font properties.
  setting_ = -1;
  TZervaCustomFont::Assign(source);
}

void TZervaFontStyle::PropertyChanged(short property) {
  if (!owner_) return;
  TStyledProperties font = owner_->get_enabled_properties() * StyledFontProperties;
  // With only spropFColor on, a new name gives colour plus spropFFamily. The set then differs and
  // set_enabled_props notifies; if the property was already on, the owner is told directly.
  TStyledProperties wanted = property < 0 ? StyledFontProperties
                                          : font + TStyledProperties{TStyledProperty(property)};
  if (wanted == font) owner_->changed();
  else set_enabled_props(TStyledFontProperties::FromBits(wanted.Bits()));
}

void TZervaFontStyle::PropertyAttempted(short property) {
  if (!owner_ || owner_->is_muted() || property < 0) return;
  owner_->set_enabled_properties(owner_->get_enabled_properties() +
                                 TStyledProperties{TStyledProperty(property)});
}

TStyledFontProperties TZervaFontStyle::get_enabled_props() const {
  if (!owner_) return {};
  return TStyledFontProperties::FromBits((owner_->get_enabled_properties() * StyledFontProperties).Bits());
}

void TZervaFontStyle::set_enabled_props(TStyledFontProperties props) {
  if (!owner_) return;
  // Only the font bits are replaced: with spropBkColor and spropFColor on, passing spropFStyle
  // leaves spropBkColor and spropFStyle.
  TStyledProperties all = owner_->get_enabled_properties() - StyledFontProperties;
  owner_->set_enabled_properties(all + TStyledProperties::FromBits(props.Bits()));
}

void TZervaFontStyle::Assign(TPersistent* source) {
  if (source == this) return;
  auto* other = dynamic_cast<TZervaFontStyle*>(source);
  if (!other || !owner_) {
    TZervaFont::Assign(source);
    return;
  }
  StyleUpdate(owner_, [&] {
    // Copying the font can enable every font property through PropertyChanged(-1), so the source's
    // own set has to be applied after the copy.
    TStyledFontProperties wanted = other->get_enabled_props();
    TZervaFont::Assign(source);
    set_enabled_props(wanted);
  });
}

// Styles.

TZervaStyle::TZervaStyle(TCollection* collection)
    : TOLAPFieldItem(nullptr),
      alignment_(std::make_unique<TZervaAlignmentStyle>(this, taRightJustify)),
      format_(std::make_unique<TZervaFormatStyle>(this, AnsiString())),
      bkcolor_(std::make_unique<TZervaColorStyle>(this, clWindow)),
      font_(std::make_unique<TZervaFontStyle>(this)) {
  mirror_.OnChange = notify_listener_t::TChangeEvent(this, &TZervaStyle::on_notify);
  mirror_.OnDestroy = notify_client_t::TDestroyEvent(this, &TZervaStyle::on_mirrored_destroyed);
  // Joining comes last, so whatever it calls on this style finds the parts and the mirror handlers
  // in place.
  join(collection);
}

TZervaStyle::~TZervaStyle() {
  // The raised count keeps this style from announcing changes while it goes. Its mirrors are told
  // while the parts still exist, because on_mirrored_destroyed copies the values out of them.
  ++update_count_;
  chain_.destroy_notification();
  if (source_ != this) source_->chain_.remove(mirror_);
}

void TZervaStyle::validate_name(const AnsiString& name) const {
  TOLAPFieldItem::validate_name(name);
  // A dot is refused at any position, on top of the base class's own rules.
  if (name.find('.') != AnsiString::npos) {
    TVarRec args[] = {name};
    throw EOLAPFieldError(ERR_STYLE_BAD_TITLE, args, 0);
  }
}

void TZervaStyle::name_changed() {
  // Without a builtin of the new name the style becomes its own source again and keeps the look it
  // had.
  if (!FixupReplica()) replicate(this);
}

void TZervaStyle::set_enabled_properties(TStyledProperties props) {
  // Compares and writes at the source, so a mirror's own enabled_ plays no part while it mirrors.
  // An equal set is silent.
  if (props == source_->enabled_) return;
  source_->enabled_ = props;
  source_->changed();
}

void TZervaStyle::set_alignment(TZervaAlignmentStyle* part) { source_->alignment_->Assign(part); }
void TZervaStyle::set_bkcolor(TZervaColorStyle* part) { source_->bkcolor_->Assign(part); }
void TZervaStyle::set_font(TZervaFontStyle* part) { source_->font_->Assign(part); }
void TZervaStyle::set_format(TZervaFormatStyle* part) { source_->format_->Assign(part); }

void TZervaStyle::assign(TPersistent* source) {
  if (auto* style = dynamic_cast<TZervaStyle*>(source)) Assign(style);
  else TOLAPFieldItem::assign(source);
}

void TZervaStyle::Assign(const TZervaStyle* source) {
  // Two mirrors of one builtin already share all values, so there is nothing to copy. Otherwise
  // the set and the parts are copied, but neither the name nor the pure flag.
  if (!source || source->source_ == source_) return;
  StyleUpdate(this, [&] {
    TZervaStyle* from = source->source_;
    set_enabled_properties(from->enabled_);
    source_->alignment_->Assign(*from->alignment_);
    source_->bkcolor_->Assign(*from->bkcolor_);
    source_->font_->Assign(from->font_.get());
    source_->format_->Assign(*from->format_);
  });
}

void TZervaStyle::BeginUpdate() { ++source_->update_count_; }

void TZervaStyle::EndUpdate() {
  TZervaStyle* s = source_;
  // Nested pairs notify once, when the count goes from 1 to 0, whether or not anything changed.
  // The count belongs to the source, so source_ must stay the same between BeginUpdate and
  // EndUpdate.
  if (--s->update_count_ == 0) s->changed();
}

bool TZervaStyle::is_muted() const {
  // A style outside a collection has no component to ask and counts as not loading.
  TOLAPFields* fields = this->fields();
  return fields && IsComponentLoading(fields->get_owner_component());
}

void TZervaStyle::changed() {
  if (source_->update_count_ > 0 || is_muted()) return;
  // Goes out on this style's own chain, so listeners of a mirror need not know about its source.
  chain_.notify(NOTIFY_STYLE_CHANGED);
}

void TZervaStyle::on_notify(TObject* sender, unsigned bits) {
  if (sender == source_ && (bits & NOTIFY_STYLE_CHANGED)) changed();
}

void TZervaStyle::on_mirrored_destroyed(TObject* sender) {
  if (sender == source_ && source_ != this) replicate(this);
}

bool TZervaStyle::FixupReplica() {
  // During loading the style stays its own source, so this has to run again afterwards for it to
  // mirror a builtin.
  if (is_muted()) return false;
  TZervaStyle* builtin = TZervaBuiltinStyles::Self()->find(FieldName());
  if (!builtin) return false;
  replicate(builtin);
  return true;
}

TZervaStyle* TZervaStyle::replicate(TZervaStyle* target) {
  if (target == source_) return target;
  if (source_ != this) {
    // Leaving a source copies its look back here. source_ must point to this style before Assign,
    // which returns at once when both sides share a source.
    TZervaStyle* old = source_;
    old->chain_.remove(mirror_);
    source_ = this;
    Assign(old);
  }
  if (target != this) {
    // A style that is not pure pushes its values into the target, which changes the look of the
    // target's other mirrors as well; a pure one simply takes on the target's look. The listener
    // is added afterwards, so this style does not hear of its own push.
    if (!pure_) target->Assign(this);
    target->chain_.add(mirror_);
  }
  source_ = target;
  return target;
}

// The styles collection.

TZervaStyles::TZervaStyles(TPersistent* owner)
    : TOLAPFields(owner, TZervaStyle::StaticClass(), "STYLE%.03d", TFieldsChangeEvent()) {
  set_sorted(true);
}

void TZervaStyles::assign(TPersistent* source) {
  auto* from = dynamic_cast<TZervaStyles*>(source);
  if (!from) {
    TOLAPFields::assign(source);
    return;
  }
  Clear();
  for (int i = 0; i < from->Count(); ++i) {
    TZervaStyle* model = from->Items(i);
    auto* copy = static_cast<TZervaStyle*>(add(&model->FieldName()));
    copy->set_pure(model->get_pure());
    // Returns at once if the copy mirrors the same builtin as the model; otherwise the values land
    // in the copy's source.
    copy->Assign(model);
  }
}
