// Styles: named sets of up to nine cell properties (six font attributes, a
// number format, a background colour, an alignment), each either enabled
// (the style gives a value) or not.
//
// A style owns its four parts. A style may mirror another one (a replica of
// a built-in style): then every read and write of its properties goes to
// that value source, and it hears the source's changes through its mirror
// listener. Changes are reported once per update bracket on the style's own
// chain (0x100); rules collections and replicas listen there.
#pragma once

#include <memory>

#include "components/foundation/notify_chain.h"
#include "components/foundation/weak_reference.h"
#include "platform/classes/type_info.h"
#include "platform/controls/control_enums.h"
#include "platform/graphics/font.h"

ZERVA_ENUM(TStyledProperty, uint8_t, spropFontColor, spropFontFamily, spropFontStyle,
           spropFontSize, spropFontPitch, spropFontCharset, spropFormat, spropBkColor,
           spropAlignment);
ZERVA_ENUM(TStyledFontProperty, uint8_t, spropFColor, spropFFamily, spropFStyle, spropFSize,
           spropFPitch, spropFCharset);

using TStyledProperties = Set<TStyledProperty, spropFontColor, spropAlignment>;
using TStyledFontProperties = Set<TStyledFontProperty, spropFColor, spropFCharset>;

inline constexpr TStyledProperties AllStyledProperties = TStyledProperties::FromBits(0x1FF);
inline constexpr TStyledProperties StyledFontProperties = TStyledProperties::FromBits(0x3F);
inline constexpr TStyledFontProperties AllStyledFontProperties =
    TStyledFontProperties::FromBits(0x3F);

inline constexpr unsigned NOTIFY_STYLE_CHANGED = 0x100;

class TZervaStyle;

// A value part of a style: one property, its value, and whether it is enabled.
template <class T, TStyledProperty P>
class TZervaPropValueStyle {
 public:
  TZervaPropValueStyle(TZervaStyle* owner, T initial) : owner_(owner), value_(initial) {}

  const T& get_value() const { return value_; }
  // Always enables the property (outside muted changes); one change when the
  // value or the enabled set changed.
  void set_value(const T& v);
  bool get_enabled() const;
  void set_enabled(bool enabled);
  // Enabled flag and value of another part of the same kind.
  void Assign(const TZervaPropValueStyle& source);
  static constexpr TStyledProperty style_property() { return P; }

 private:
  TZervaStyle* owner_;
  T value_;
};

using TZervaFormatStyle = TZervaPropValueStyle<AnsiString, spropFormat>;
using TZervaColorStyle = TZervaPropValueStyle<TColor, spropBkColor>;
using TZervaAlignmentStyle = TZervaPropValueStyle<TAlignment, spropAlignment>;

// The font part. The setters enable their attribute when it really changes
// the font and also when it is attempted with the current value (then no
// change is reported); a change from elsewhere (Assign of a plain font)
// enables all six attributes.
class TZervaFontStyle : public TFont {
  ZERVA_CLASS(TZervaFontStyle, TFont)

  explicit TZervaFontStyle(TZervaStyle* owner = nullptr) : owner_(owner) {}

  void set_color(TColor v);
  void set_name(const AnsiString& v);
  void set_style(TFontStyles v);
  void set_size(int v);
  void set_height(int v);
  void set_pitch(TFontPitch v);
  void SetCharset(TFontCharset v) override;

  TStyledFontProperties get_enabled_props() const;
  void set_enabled_props(TStyledFontProperties props);
  // From another font style: values and its enabled font set, one change.
  // From a plain font: every attribute (all six get enabled).
  void Assign(TPersistent* source) override;

 protected:
  void Changed() override;

 private:
  template <class F>
  void set_attribute(short property, F&& platform_setter);
  void PropertyChanged(short property);
  void PropertyAttempted(short property);

  TZervaStyle* owner_;
  short setting_ = -1;
  bool changed_ = false;
};

class TZervaStyle : public TObject {
  ZERVA_CLASS(TZervaStyle, TObject)

  using wref_root = TZervaStyle;

  TZervaStyle();
  ~TZervaStyle() override;

  const AnsiString& get_title() const { return name_; }
  // Validates, stores and runs name_changed (replicas follow the name).
  void set_title(const AnsiString& name);
  virtual void validate_name(const AnsiString& name) const;

  bool get_pure() const { return pure_; }
  void set_pure(bool pure) { pure_ = pure; }

  TZervaAlignmentStyle& get_alignment() { return *source_->alignment_; }
  TZervaColorStyle& get_bkcolor() { return *source_->bkcolor_; }
  TZervaFontStyle& get_font() { return *source_->font_; }
  TZervaFormatStyle& get_format() { return *source_->format_; }
  const TZervaAlignmentStyle& get_alignment() const { return *source_->alignment_; }
  const TZervaColorStyle& get_bkcolor() const { return *source_->bkcolor_; }
  const TZervaFontStyle& get_font() const { return *source_->font_; }
  const TZervaFormatStyle& get_format() const { return *source_->format_; }

  TStyledProperties get_enabled_properties() const { return source_->enabled_; }
  virtual void set_enabled_properties(TStyledProperties props);

  // The enabled set and the four parts of source (through both value
  // sources), in one change; name and Pure stay.
  void Assign(const TZervaStyle* source);

  void BeginUpdate();
  void EndUpdate();
  // Reports 0x100 on the chain unless an update is open or changes are muted.
  virtual void changed();
  // While muted (a loading holder), parts keep values without enabling them
  // and nothing is reported.
  bool is_muted() const { return muted_ > 0; }
  void set_muted(bool muted) { muted_ += muted ? 1 : -1; }

  notify_chain_t& chain() { return chain_; }
  // The style whose values this one shows: itself, or a mirrored style.
  TZervaStyle* value_source() const { return source_; }
  // True for a replica and for a built-in style.
  virtual bool IsBuiltin() const { return source_ != this; }
  // False only for a Pure replica (its values are not stored with it).
  bool is_dirty() const { return !(pure_ && source_ != this); }

  // Becomes a replica of the built-in style of its name; false when there
  // is none or changes are muted.
  bool FixupReplica();
  // Mirrors target from now on (itself: mirrors nothing, keeping a copy).
  TZervaStyle* replicate(TZervaStyle* target);

  WRefPassive::TWeakRefHolder<TZervaStyle> wref_holder{this};

 protected:
  virtual void name_changed();

 private:
  void on_notify(TObject* sender, unsigned bits);

  AnsiString name_;
  TZervaStyle* source_ = this;
  std::unique_ptr<TZervaAlignmentStyle> alignment_;
  std::unique_ptr<TZervaFormatStyle> format_;
  std::unique_ptr<TZervaColorStyle> bkcolor_;
  std::unique_ptr<TZervaFontStyle> font_;
  TStyledProperties enabled_;
  notify_chain_t chain_{this};
  notify_client_t mirror_;
  int update_count_ = 0;
  int muted_ = 0;
  bool pure_ = true;
};

// Opens an update bracket of a style for a scope.
class TStyleUpdate {
 public:
  explicit TStyleUpdate(TZervaStyle* style) : style_(style) { style_->BeginUpdate(); }
  ~TStyleUpdate() { style_->EndUpdate(); }
  TStyleUpdate(const TStyleUpdate&) = delete;
  TStyleUpdate& operator=(const TStyleUpdate&) = delete;

 private:
  TZervaStyle* style_;
};
