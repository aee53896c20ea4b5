// The field classes of every cube-related collection.
//
// TCubeField: a field with a caption, a weak link to the field of the same
// name one level up (slice dimension -> cube dimension, view fact -> cube
// fact; empty for the cube's own fields) and the number under which the
// engine knows it (-1 while not active). Its two branches: TDimField
// (dimension fields, with a display Format) and TFactField (fact fields).
// Cube-field names follow CheckFieldName.
//
// TOLAPFieldsBase and TOLAPCubeFieldsBase type a field collection by its
// item class and its owner (the site that GetSafeSite gives).
#pragma once

#include "components/cube/olap_fields.h"
#include "components/foundation/weak_reference.h"
#include "components/foundation/zerva_enums.h"
#include "platform/db/field_type.h"
#include "platform/rtl/variant.h"

class TCubeField : public TOLAPFieldItem {
  ZERVA_CLASS(TCubeField, TOLAPFieldItem)

  explicit TCubeField(TCollection* collection);

  // Name, and from a cube field its own caption.
  void assign(TPersistent* source) override;
  // CheckFieldName.
  void validate_name(const AnsiString& name) const override;

  virtual bool IsBase() const { return false; }
  // The engine number; -1 while not active.
  int no() const { return no_; }
  void set_no(int no) { no_ = no; }
  virtual AnsiString get_sourcename() const { return AnsiString(); }
  virtual TFieldType get_db_field_type() const = 0;
  TOLAPFieldType get_field_type() const;
  // The parent field while it exists, else null.
  TCubeField* get_parent_item() const { return parent_.peek(); }
  void set_parent_item(TCubeField* parent) { parent_ = parent; }

  // The own caption, else the first one up the chain of parents, else "".
  AnsiString get_caption() const;
  // Reports 256 when the text differs.
  void set_caption(const AnsiString& caption);
  bool store_caption() const { return !caption_.empty(); }
  // get_caption(), or FieldName when that is empty.
  AnsiString get_display_label() const;
  // EInvalidOperation "Field has no parent."
  [[noreturn]] static void bad_parent();

 protected:
  // Drops the parent link and the engine number.
  void name_changed() override;
  // Announces code to the collection (if any): the field is about to go.
  void announce_destruction(unsigned code);

 private:
  WRefPassive::TWeakRefBase<TCubeField> parent_;
  int no_ = -1;
  AnsiString caption_;
};

class TDimField : public TCubeField {
  ZERVA_CLASS(TDimField, TCubeField)

  explicit TDimField(TCollection* collection) : TCubeField(nullptr) { join(collection); }
  // Announces 130 before anything else.
  void BeforeDestruction() override;

  // Cube-field assign, and from a dimension field Format and its flag.
  void assign(TPersistent* source) override;

  const AnsiString& Format() const { return format_; }
  // Reports 256 when the text differs.
  void set_format(const AnsiString& format);

  // The value as text; cube dimensions map it.
  virtual AnsiString GetMapped(const Variant& value) const;
  // The value as the user sees it: mapped, then formatted by Format (a text
  // format takes the mapped text; a date or time field formats the value as
  // a date-time; any other the value as a format argument of its type).
  // Errors of the format pass on.
  virtual AnsiString GetDisplayText(const Variant& value) const;
  // Whether Format formats the mapped text ("%s").
  virtual bool format_as_string() const { return text_format_; }

 private:
  AnsiString format_;
  bool text_format_ = false;
};

class TFactField : public TCubeField {
  ZERVA_CLASS(TFactField, TCubeField)

  explicit TFactField(TCollection* collection) : TCubeField(nullptr) { join(collection); }
  // Announces 129 before anything else.
  void BeforeDestruction() override;
  TFieldType get_db_field_type() const override { return ftCurrency; }
};

// A field collection typed by item class and owner (site). The second
// constructor takes a subclass of Item (EInvalidOperation "The collection
// cannot contain items of this type" for any other class).
template <class Item, class Owner, class Base>
class TOLAPFieldsBase : public Base {
 public:
  using item_type = Item;
  using site_type = Owner;

  TOLAPFieldsBase(Owner* owner, const AnsiString& name_template, const TFieldsChangeEvent& callback)
      : Base(owner, Item::StaticClass(), name_template, callback) {}
  TOLAPFieldsBase(Owner* owner, TMetaClass* item_class, const AnsiString& name_template,
                  const TFieldsChangeEvent& callback)
      : Base(owner, item_class, name_template, callback) {
    check_fieldtype(item_class);
  }

  Item* Items(int index) const { return static_cast<Item*>(TCollection::Items(index)); }
  Item* Find(const AnsiString& name, bool raise = false) const {
    return static_cast<Item*>(TOLAPFields::Find(name, raise));
  }
  Item* add(const AnsiString* name) { return static_cast<Item*>(TOLAPFields::add(name)); }
  // The owner; EOLAPFieldError 40 when there is none.
  Owner* site() const {
    auto* owner = dynamic_cast<Owner*>(const_cast<TOLAPFieldsBase*>(this)->GetOwner());
    if (!owner) bad_owner();
    return owner;
  }

  // For collections of cube fields: every item, last to first, links to the
  // item of its name in parent (none when parent lacks it or is null).
  void set_parent(TOLAPFields* parent) {
    for (int i = this->Count() - 1; i >= 0; --i) {
      Item* item = Items(i);
      item->set_parent_item(parent ? dynamic_cast<TCubeField*>(parent->Find(item->FieldName())) : nullptr);
    }
  }

  static void check_fieldtype(TMetaClass* item_class) {
    if (!item_class || !item_class->InheritsFrom(Item::StaticClass()))
      throw EInvalidOperation("The collection cannot contain items of this type");
  }
  [[noreturn]] static void bad_owner() { RaiseUnboundField(); }
};

template <class Item, class Owner>
using TOLAPCubeFieldsBase = TOLAPFieldsBase<Item, Owner, TOLAPFieldsBase<TCubeField, TPersistent, TOLAPFields>>;

// Sets the engine number of every cube field of collection to -1.
void ResetFieldNumbers(TCollection* collection);
