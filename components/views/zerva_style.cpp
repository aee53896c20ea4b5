#include "components/views/zerva_style.h"

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/views/builtin_styles.h"

ZERVA_PUBLISHED(TZervaStyle)
ZERVA_PUBLISHED(TZervaFontStyle)

// Value parts.

template <class T, TStyledProperty P>
bool TZervaPropValueStyle<T, P>::get_enabled() const {
  return owner_->get_enabled_properties().Contains(P);
}

template <class T, TStyledProperty P>
void TZervaPropValueStyle<T, P>::set_enabled(bool enabled) {
  if (owner_->is_muted()) return;
  TStyledProperties props = owner_->get_enabled_properties();
  if (enabled) props << P;
  else props >> P;
  owner_->set_enabled_properties(props);
}

template <class T, TStyledProperty P>
void TZervaPropValueStyle<T, P>::set_value(const T& v) {
  const bool differs = !(v == value_);
  if (differs) owner_->BeginUpdate();
  value_ = v;
  set_enabled(true);
  if (differs) owner_->EndUpdate();
}

template <class T, TStyledProperty P>
void TZervaPropValueStyle<T, P>::Assign(const TZervaPropValueStyle& source) {
  if (&source == this) return;
  TStyleUpdate update(owner_);
  set_enabled(source.get_enabled());
  if (!(value_ == source.value_)) {
    value_ = source.value_;
    owner_->changed();
  }
}

template class TZervaPropValueStyle<AnsiString, spropFormat>;
template class TZervaPropValueStyle<TColor, spropBkColor>;
template class TZervaPropValueStyle<TAlignment, spropAlignment>;

// Font part.

template <class F>
void TZervaFontStyle::set_attribute(short property, F&& platform_setter) {
  setting_ = property;
  changed_ = false;
  platform_setter();
  const bool happened = changed_;
  setting_ = -1;
  changed_ = false;
  if (happened) PropertyAttempted(property);
}

void TZervaFontStyle::set_color(TColor v) {
  set_attribute(spropFColor, [&] { SetColor(v); });
}
void TZervaFontStyle::set_name(const AnsiString& v) {
  set_attribute(spropFFamily, [&] { SetName(v); });
}
void TZervaFontStyle::set_style(TFontStyles v) {
  set_attribute(spropFStyle, [&] { SetStyle(v); });
}
void TZervaFontStyle::set_size(int v) {
  set_attribute(spropFSize, [&] { SetSize(v); });
}
void TZervaFontStyle::set_height(int v) {
  set_attribute(spropFSize, [&] { SetHeight(v); });
}
void TZervaFontStyle::set_pitch(TFontPitch v) {
  set_attribute(spropFPitch, [&] { SetPitch(v); });
}
void TZervaFontStyle::SetCharset(TFontCharset v) {
  set_attribute(spropFCharset, [&] { TFont::SetCharset(v); });
}

void TZervaFontStyle::Changed() {
  const short property = setting_;
  setting_ = -1;
  changed_ = true;
  TFont::Changed();
  PropertyChanged(property);
}

void TZervaFontStyle::PropertyChanged(short property) {
  if (!owner_) return;
  TStyledProperties font = owner_->get_enabled_properties() * StyledFontProperties;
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
  TStyledProperties all = owner_->get_enabled_properties() - StyledFontProperties;
  owner_->set_enabled_properties(all + TStyledProperties::FromBits(props.Bits()));
}

void TZervaFontStyle::Assign(TPersistent* source) {
  if (source == this) return;
  auto* other = dynamic_cast<TZervaFontStyle*>(source);
  if (!other || !owner_) {
    setting_ = -1;
    TFont::Assign(source);
    return;
  }
  TStyleUpdate update(owner_);
  TStyledFontProperties wanted = other->get_enabled_props();
  setting_ = -1;
  TFont::Assign(source);
  set_enabled_props(wanted);
}

// Styles.

TZervaStyle::TZervaStyle()
    : alignment_(std::make_unique<TZervaAlignmentStyle>(this, taRightJustify)),
      format_(std::make_unique<TZervaFormatStyle>(this, AnsiString())),
      bkcolor_(std::make_unique<TZervaColorStyle>(this, clWindow)),
      font_(std::make_unique<TZervaFontStyle>(this)) {
  mirror_.OnChange = [this](TObject* sender, unsigned bits) { on_notify(sender, bits); };
  // A mirrored style that dies leaves this one with a copy of its values.
  mirror_.OnDestroy = [this](TObject* sender) {
    if (sender == source_ && source_ != this) replicate(this);
  };
}

TZervaStyle::~TZervaStyle() {
  ++update_count_;
  chain_.destroy_notification();
  if (source_ != this) source_->chain_.remove(mirror_);
}

void TZervaStyle::validate_name(const AnsiString& name) const {
  if (name.empty()) throw EOLAPFieldError(ERR_FLD_EMPTYNAME);
  if (name.find('.') != AnsiString::npos) {
    TVarRec args[] = {name};
    throw EOLAPFieldError(ERR_STYLE_BAD_TITLE, args, 0);
  }
}

void TZervaStyle::set_title(const AnsiString& name) {
  if (name == name_) return;
  validate_name(name);
  name_ = name;
  name_changed();
}

void TZervaStyle::name_changed() {
  if (!FixupReplica()) replicate(this);
}

void TZervaStyle::set_enabled_properties(TStyledProperties props) {
  if (props == source_->enabled_) return;
  source_->enabled_ = props;
  source_->changed();
}

void TZervaStyle::Assign(const TZervaStyle* source) {
  if (!source || source->source_ == source_) return;
  TStyleUpdate update(this);
  TZervaStyle* from = source->source_;
  set_enabled_properties(from->enabled_);
  source_->alignment_->Assign(*from->alignment_);
  source_->bkcolor_->Assign(*from->bkcolor_);
  source_->font_->Assign(from->font_.get());
  source_->format_->Assign(*from->format_);
}

void TZervaStyle::BeginUpdate() { ++source_->update_count_; }

void TZervaStyle::EndUpdate() {
  TZervaStyle* s = source_;
  if (--s->update_count_ == 0) s->changed();
}

void TZervaStyle::changed() {
  if (source_->update_count_ > 0 || muted_ > 0) return;
  chain_.notify(NOTIFY_STYLE_CHANGED);
}

void TZervaStyle::on_notify(TObject* sender, unsigned bits) {
  if (sender == source_ && (bits & NOTIFY_STYLE_CHANGED)) changed();
}

bool TZervaStyle::FixupReplica() {
  if (muted_ > 0) return false;
  TZervaStyle* builtin = TZervaBuiltinStyles::Self()->find(name_);
  if (!builtin) return false;
  replicate(builtin);
  return true;
}

TZervaStyle* TZervaStyle::replicate(TZervaStyle* target) {
  if (target == source_) return target;
  if (source_ != this) {
    TZervaStyle* old = source_;
    old->chain_.remove(mirror_);
    source_ = this;
    Assign(old);
  }
  if (target != this) {
    if (!pure_) target->Assign(this);
    target->chain_.add(mirror_);
  }
  source_ = target;
  return target;
}
