// Styles: named sets of up to nine cell properties (six font attributes, a
// number format, a background colour, an alignment), each either enabled
// (the style gives a value) or not.
//
// A style owns its four parts and lives in a holder's Styles collection or
// stands alone. A style may mirror another one (a replica of
// a built-in style): then every read and write of its properties goes to
// that value source, and it hears the source's changes through its mirror
// listener. Changes are reported once per update bracket on the style's own
// chain (0x100); rules collections and replicas listen there.
#pragma once

#include <memory>

#include "components/cube/olap_fields.h"
#include "components/foundation/notify_chain.h"
#include "components/foundation/wref_objects.h"
#include "platform/classes/held.h"
#include "platform/classes/type_info.h"
#include "platform/controls/control_enums.h"
#include "components/foundation/zerva_custom_font.h"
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

// A part of a style that stands for one property: whether the owner style
// enables it, and (in the value parts) its value. Parts are owned by their
// style and streamed inline with it ("Format.Value").
class TZervaPropStyle : public TWRefPersistent {
  ZERVA_CLASS(TZervaPropStyle, TWRefPersistent)

  explicit TZervaPropStyle(TZervaStyle* owner) : owner_(owner) {}

  virtual TStyledProperty style_property() const = 0;
  // Whether the owner's (value source's) enabled set holds the property.
  bool get_enabled() const;
  // Nothing while the owner style is muted (its holder loading).
  void set_enabled(bool enabled);
  // From another part: enabled flag (and value), in one change of the owner.
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() override;
  TZervaStyle* owner_style() const { return owner_; }

 protected:
  virtual void assign(TZervaPropStyle* source) { set_enabled(source->get_enabled()); }

  TZervaStyle* owner_;
};

// A value part: one property and its value.
template <class T, TStyledProperty P>
class TZervaPropValueStyle : public TZervaPropStyle {
 public:
  TZervaPropValueStyle(TZervaStyle* owner, T initial) : TZervaPropStyle(owner), value_(initial) {}

  const T& get_value() const { return value_; }
  // Always enables the property (outside muted changes); one change when the
  // value or the enabled set changed.
  void set_value(const T& v);
  using TZervaPropStyle::Assign;
  // Enabled flag and value of another part of the same kind.
  void Assign(const TZervaPropValueStyle& source) { TZervaPropStyle::Assign(const_cast<TZervaPropValueStyle*>(&source)); }
  TStyledProperty style_property() const override { return P; }

 protected:
  void assign(TZervaPropStyle* source) override;

 private:
  T value_;
};

using TZervaFormatStyleBase = TZervaPropValueStyle<AnsiString, spropFormat>;
using TZervaColorStyleBase = TZervaPropValueStyle<TColor, spropBkColor>;
using TZervaAlignmentStyleBase = TZervaPropValueStyle<TAlignment, spropAlignment>;

class TZervaFormatStyle : public TZervaFormatStyleBase {
  ZERVA_CLASS(TZervaFormatStyle, TZervaFormatStyleBase)
  TZervaFormatStyle(TZervaStyle* owner, const AnsiString& initial) : TZervaFormatStyleBase(owner, initial) {}
};

class TZervaColorStyle : public TZervaColorStyleBase {
  ZERVA_CLASS(TZervaColorStyle, TZervaColorStyleBase)
  TZervaColorStyle(TZervaStyle* owner, TColor initial) : TZervaColorStyleBase(owner, initial) {}
};

class TZervaAlignmentStyle : public TZervaAlignmentStyleBase {
  ZERVA_CLASS(TZervaAlignmentStyle, TZervaAlignmentStyleBase)
  TZervaAlignmentStyle(TZervaStyle* owner, TAlignment initial) : TZervaAlignmentStyleBase(owner, initial) {}
};

// A font whose setters tell which attribute a change came from: the
// attribute's number (0 colour, 1 name, 2 style, 3 size and height, 4 pitch,
// 5 character set) reaches PropertyChanged when the font really changes, and
// PropertyAttempted follows; a change from elsewhere (Assign) reaches
// PropertyChanged with -1. The stored attributes are read back through these
// setters.
class TZervaFont : public Zervacube::TZervaCustomFont {
  ZERVA_CLASS(TZervaFont, Zervacube::TZervaCustomFont)

  using wref_root = TZervaFont;
  TZervaFont() = default;

  void set_color(TColor v);
  void set_name(const AnsiString& v);
  void set_style(TFontStyles v);
  void set_size(int v);
  void set_height(int v);
  void set_pitch(TFontPitch v);
  void SetCharset(TFontCharset v) override;
  // Nothing for itself; otherwise the platform's copy (reported with -1).
  void Assign(TPersistent* source) override;

  WRefPassive::TWeakRefHolder<TZervaFont> wref_holder{this};

 protected:
  void Changed() override;
  virtual void PropertyChanged(short) {}
  virtual void PropertyAttempted(short) {}

 private:
  template <class F>
  void set_attribute(short property, F&& platform_setter);

  short setting_ = -1;
  bool changed_ = false;
};

// The font part of a style. A setter enables its attribute when it really
// changes the font (an attempt with the current value changes and reports
// nothing); a change from elsewhere (Assign of a plain font) enables all six
// attributes.
class TZervaFontStyle : public TZervaFont {
  ZERVA_CLASS(TZervaFontStyle, TZervaFont)

  explicit TZervaFontStyle(TZervaStyle* owner = nullptr) : owner_(owner) {}

  TStyledFontProperties get_enabled_props() const;
  void set_enabled_props(TStyledFontProperties props);
  // From another font style: values and its enabled font set, one change.
  // From a plain font: every attribute (all six get enabled).
  void Assign(TPersistent* source) override;

 protected:
  void PropertyChanged(short property) override;
  void PropertyAttempted(short property) override;

 private:
  TZervaStyle* owner_;
};

class TZervaStyle : public TOLAPFieldItem {
  ZERVA_CLASS(TZervaStyle, TOLAPFieldItem)

  // Joins collection (a holder's Styles) when given.
  explicit TZervaStyle(TCollection* collection = nullptr);
  ~TZervaStyle() override;

  const AnsiString& get_title() const { return FieldName(); }
  // Validates, renames and runs name_changed (replicas follow the name).
  void set_title(const AnsiString& name) { set_name(name); }
  void validate_name(const AnsiString& name) const override;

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
  // The published parts: the value source's part / assigned into it.
  TZervaAlignmentStyle* alignment_prop() const { return source_->alignment_.get(); }
  TZervaColorStyle* bkcolor_prop() const { return source_->bkcolor_.get(); }
  TZervaFontStyle* font_prop() const { return source_->font_.get(); }
  TZervaFormatStyle* format_prop() const { return source_->format_.get(); }
  void set_alignment(TZervaAlignmentStyle* part);
  void set_bkcolor(TZervaColorStyle* part);
  void set_font(TZervaFontStyle* part);
  void set_format(TZervaFormatStyle* part);

  TStyledProperties get_enabled_properties() const { return source_->enabled_; }
  virtual void set_enabled_properties(TStyledProperties props);

  // The enabled set and the four parts of source (through both value
  // sources), in one change; name and Pure stay.
  void Assign(const TZervaStyle* source);
  using TOLAPFieldItem::Assign;
  // From a style as above; anything else: the field item's copy.
  void assign(TPersistent* source) override;

  void BeginUpdate();
  void EndUpdate();
  // Reports 0x100 on the chain unless an update is open or changes are muted.
  virtual void changed();
  // Muted while the component owning the style's collection loads: parts
  // keep values without enabling them, nothing is reported.
  bool is_muted() const;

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

 protected:
  void name_changed() override;

 private:
  void on_notify(TObject* sender, unsigned bits);
  // A mirrored style that dies leaves this one with a copy of its values.
  void on_mirrored_destroyed(TObject* sender);

  TZervaStyle* source_ = this;
  std::unique_ptr<TZervaAlignmentStyle> alignment_;
  std::unique_ptr<TZervaFormatStyle> format_;
  std::unique_ptr<TZervaColorStyle> bkcolor_;
  std::unique_ptr<TZervaFontStyle> font_;
  TStyledProperties enabled_;
  notify_chain_t chain_{this};
  notify_client_t mirror_;
  int update_count_ = 0;
  bool pure_ = true;
};

// The styles of a holder, kept in name order; generated names "STYLE001".
class TZervaStyles : public TOLAPFields {
  ZERVA_CLASS(TZervaStyles, TOLAPFields)

  explicit TZervaStyles(TPersistent* owner);
  TZervaStyle* Items(int index) const { return static_cast<TZervaStyle*>(TCollection::Items(index)); }
  // The style of that name (exact), or null.
  TZervaStyle* find(const AnsiString& name) const { return static_cast<TZervaStyle*>(Find(name)); }

 protected:
  // A style's copy keeps its own name, so the copies are named here: each
  // copy has its source's name, Pure and values.
  void assign(TPersistent* source) override;
};

// Opens an update bracket of a style for a scope. The closing tells of the
// change as a destructor does: what the code it runs frees ends nothing
// here; the code around it takes that ending at its next checkpoint
// (StyleUpdate takes it as the bracket closes). A style freed inside the
// scope is not closed.
class TStyleUpdate {
 public:
  explicit TStyleUpdate(TZervaStyle* style) : style_(style) { style->BeginUpdate(); }
  ~TStyleUpdate() {
    if (!style_) return;
    const TInDestructor in_destructor;
    style_->EndUpdate();
  }
  TStyleUpdate(const TStyleUpdate&) = delete;
  TStyleUpdate& operator=(const TStyleUpdate&) = delete;

 private:
  THeld<TZervaStyle> style_;
};

// Runs change inside an update bracket of style; what the code its closing
// runs freed ends the caller right after it closed.
template <class Change>
void StyleUpdate(TZervaStyle* style, Change&& change) {
  {
    const TStyleUpdate update(style);
    change();
  }
  TInDestructor::TakeEnding();
}
