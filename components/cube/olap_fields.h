// TOLAPFields and TOLAPFieldItem: the named field collections of the
// component layer (cube dimensions and facts, slice and view fields, styles,
// calculation constants ...).
//
// Every item of a collection has a unique FieldName (compared byte-wise);
// an item that joins without a name gets one from the collection's name
// template. Every change is announced to the owner before it happens (the
// owner's callback with Before true; it refuses by raising, and then nothing
// has changed) and reported after it (Before false), as a change code:
//   0x001 facts, 0x002 dimensions, 0x008 order, 0x010 cube definition,
//   0x020 all items removed, 0x040 an item gained a name, 0x080 an item lost
//   its name or left, 0x100 presentation only, 0x400 visibility;
//   83 join, 147 leave, 179 clear, 211 rename, 0x0FFFFFFF whole copy.
// Reports made inside an update bracket are collected and delivered once
// when the outermost bracket closes, together with the bracket bit
// 0x40000000 (never reported alone). A silent section stops announcements.
// While the owner component is loading, nothing is announced or reported.
//
// The collection owns its items. An item constructor takes the collection
// to join (null: none) and passes null to its base class's constructor, so
// that only the most derived constructor joins, once the item is complete.
// An item destroyed with delete (or by a std::unique_ptr) leaves as with
// Free(), announcing and reporting the same; only the owner's refusal of
// an announcement cannot keep it there (delete raises nothing).
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <type_traits>

#include "components/foundation/wref_objects.h"
#include "components/foundation/zerva_base_collection.h"
#include "platform/rtl/closure.h"

class TComponent;
class TServedOperation;
class TStrings;
class TOLAPFields;

// The owner's handler: (collection, change code, before).
using TFieldsChangeEvent = TClosure<void(TObject* Sender, unsigned Code, bool Before)>;

// Change codes.
inline constexpr unsigned fcc_Facts = 0x001;
inline constexpr unsigned fcc_Dims = 0x002;
inline constexpr unsigned fcc_Order = 0x008;
inline constexpr unsigned fcc_Definition = 0x010;
inline constexpr unsigned fcc_AllRemoved = 0x020;
inline constexpr unsigned fcc_Named = 0x040;
inline constexpr unsigned fcc_Unnamed = 0x080;
inline constexpr unsigned fcc_Presentation = 0x100;
inline constexpr unsigned fcc_Visibility = 0x400;
inline constexpr unsigned fcc_Bracket = 0x40000000;
inline constexpr unsigned fcc_Join = 83;
inline constexpr unsigned fcc_FactDestroyed = 129;
inline constexpr unsigned fcc_DimDestroyed = 130;
inline constexpr unsigned fcc_Leave = 147;
inline constexpr unsigned fcc_Clear = 179;
inline constexpr unsigned fcc_Rename = 211;
inline constexpr unsigned fcc_All = 0x0FFFFFFF;

class TOLAPFieldItem : public TWRefCollectionItem {
  ZERVA_CLASS(TOLAPFieldItem, TWRefCollectionItem)

  // Joins collection (if any) with a generated name.
  explicit TOLAPFieldItem(TCollection* collection);
  // The item and its collection.
  void RestsOn(TRestsOn& rests) const override;

  const AnsiString& FieldName() const { return name_; }
  // Trims the name; the same name does nothing. Otherwise validate_name,
  // then the rename protocol of the collection (EOLAPFieldError 31 for a
  // name another item has). A failure changes nothing. The owner's handler
  // that frees the item or the collection ends the rename with
  // EOLAPFieldError 40; one that frees, opens or closes what the collection
  // serves (serve_site) ends it with that one's error.
  void set_name(const AnsiString& name);
  AnsiString GetDisplayName() override { return name_; }

  // Moves the item to collection (null: out of any). EInvalidOperation for a
  // collection that is not a field collection; EOLAPFieldError 31 when the
  // new collection has an item of the name; EOLAPFieldError 40 when an
  // owner's handler frees the item or either collection. A failure changes
  // nothing.
  void set_collection(TCollection* collection);
  void SetCollection(TCollection* value) override { set_collection(value); }

  // Unless source is this item: announces 211, then assign() inside an
  // update bracket of the collection.
  void Assign(TPersistent* source) override;
  // From a field item its name; anything else goes to TPersistent::Assign.
  virtual void assign(TPersistent* source);
  // EOLAPFieldError 33 for an empty name; cube fields are stricter.
  virtual void validate_name(const AnsiString& name) const;

  // The field collection the item is in, or null.
  TOLAPFields* fields() const;

  // The owner of the item's collection as the site class of collection
  // class C. GetSafeSite raises EOLAPFieldError 40 for an item in no C or a
  // collection without such an owner; GetUnsafeSite gives null.
  template <class C>
  typename C::site_type* GetSafeSite() const;
  template <class C>
  typename C::site_type* GetUnsafeSite() const;

 protected:
  // After a rename; nothing here.
  virtual void name_changed() {}
  // Announces code to fields before a change; the owner's refusal raises,
  // unless delete takes the item down.
  void announce(TOLAPFields* fields, unsigned code);
  // Joins collection at the end of the most derived constructor.
  void join(TCollection* collection) {
    if (collection) set_collection(collection);
  }

 private:
  friend class TOLAPFields;
  AnsiString name_;
};

class TOLAPFields : public TWRefOwnedCollection {
  ZERVA_CLASS(TOLAPFields, TWRefOwnedCollection)

  // item_class must derive from TOLAPFieldItem (EInvalidOperation "The
  // collection cannot contain items of this type"). The template is trimmed;
  // empty means "FIELD%.03d", anything else must pass CheckNameTemplate.
  TOLAPFields(TPersistent* owner, TMetaClass* item_class, const AnsiString& name_template,
              const TFieldsChangeEvent& callback);
  ~TOLAPFields() override;
  void RestsOn(TRestsOn& rests) const override;
  // Stops every announcement and report for good, then frees the items.
  void BeforeDestruction() override;

  // The item of that name; null for an empty or unknown name, or with raise
  // EOLAPFieldError 38 naming it.
  TOLAPFieldItem* Find(const AnsiString& name, bool raise = false) const;
  // A new item at the end, named name (null: the generated name). On any
  // failure the new item is destroyed and the error passes on.
  TOLAPFieldItem* add(const AnsiString* name);
  // -1 for an item of another collection (or null).
  int IndexOf(const TOLAPFieldItem* item) const;
  // Removes every item: announces 179, then one report of the removals.
  void Clear();
  // Nothing for itself; otherwise announces 0x0FFFFFFF and copies source
  // (assign) inside one update bracket.
  void Assign(TPersistent* source) override;
  // Inside an update bracket: Items(index)->Assign(item).
  void set_item(int index, TOLAPFieldItem* item);
  // Appends every name, in collection order (the list is not cleared).
  void GetFieldNames(TStrings* list) const;
  // true moves every item into name order and keeps it so.
  void set_sorted(bool sorted);
  bool sorted() const { return sorted_; }
  const AnsiString& name_template() const { return name_template_; }
  const TFieldsChangeEvent& callback() const { return callback_; }
  void set_callback(const TFieldsChangeEvent& callback) { callback_ = callback; }

  void BeginUpdate() override;
  void EndUpdate() override;
  int update_nesting() const { return nesting_; }
  // True inside a silent section.
  bool silent() const { return silent_ > 0; }

  // Announces code (before a change) unless a silent section is open or the
  // owner component is loading. A collection that the owner's handler frees
  // ends the change with EOLAPFieldError 40.
  void changing(unsigned code);
  // Reports code (after a change); collected inside a bracket, where 0
  // stands for what was collected.
  virtual void on_changed(unsigned code);
  // Calls the callback before a change, for a code with a bit other than
  // the bracket bit.
  virtual void on_changing(unsigned code);

  // The owner if it is a component; for an owner that is a field
  // collection, that collection's owner component; else null.
  TComponent* get_owner_component() const;
  // Adds to op what a rename approved by the owner rests on, beyond the item
  // and the collection: nothing here.
  virtual void serve_site(TServedOperation&) const {}

  // The two halves of a rename; items call them. renaming raises 31 for a
  // name another item has, then drops the item's entry (and reports 147
  // for an empty new name); renamed enters the item under its name.
  void renaming(TOLAPFieldItem* item, const AnsiString& new_name);
  void renamed(TOLAPFieldItem* item);

  // The bits collected in the open bracket; owners may reduce them before
  // the bracket closes.
  unsigned pending_bits() const { return pending_; }
  void set_pending_bits(unsigned bits) { pending_ = bits; }

  // An update bracket, and with silent also a silent section, for a scope.
  // A collection freed while it is open closes nothing. The closing tells
  // of the change as a destructor does: what the code it runs frees ends
  // nothing there; the code around takes that ending right after the
  // bracket closed (FieldsUpdate, or a checkpoint of its closing).
  class Updating {
   public:
    explicit Updating(TOLAPFields* fields, bool silent = false);
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;
    ~Updating() noexcept(false);

   private:
    TOLAPFields* fields_;
    TGoingFlag going_;
    bool was_going_;
    bool silent_;
    int in_flight_;  // errors unwinding when the bracket opened
  };

 protected:
  // Removes every item (the VCL clear, last item first).
  virtual void do_clear();
  // The plain copy: Clear, then one new item per source item assigned from it.
  virtual void assign(TPersistent* source);

 private:
  friend class TOLAPFieldItem;
  // A name from the template that no item has.
  AnsiString generate_name() const;
  bool owner_loading() const;
  bool in_bracket() const { return nesting_ > 0 || UpdateCount() > 0; }

  std::unique_ptr<std::map<AnsiString, TOLAPFieldItem*>> names_;
  TFieldsChangeEvent callback_;
  AnsiString name_template_;
  unsigned pending_ = 0;
  int nesting_ = 0;
  int silent_ = 0;
  bool sorted_ = false;
};

// Runs body inside an update bracket of fields (silent: a silent section
// too) and answers what body answers; what the code the bracket's closing
// runs freed ends the caller right after the bracket closed.
template <class Body>
auto FieldsUpdate(TOLAPFields* fields, Body&& body, bool silent = false) {
  if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
    {
      const TOLAPFields::Updating bracket(fields, silent);
      body();
    }
    TInDestructor::TakeEnding();
  } else {
    auto result = [&] {
      const TOLAPFields::Updating bracket(fields, silent);
      return body();
    }();
    TInDestructor::TakeEnding();
    return result;
  }
}

// EOLAPFieldError 40, "The field or collection is not bound to any site."
[[noreturn]] void RaiseUnboundField();

template <class C>
typename C::site_type* TOLAPFieldItem::GetUnsafeSite() const {
  auto* collection = dynamic_cast<C*>(Collection());
  if (!collection) return nullptr;
  return dynamic_cast<typename C::site_type*>(collection->GetOwner());
}

template <class C>
typename C::site_type* TOLAPFieldItem::GetSafeSite() const {
  auto* site = GetUnsafeSite<C>();
  if (!site) RaiseUnboundField();
  return site;
}
