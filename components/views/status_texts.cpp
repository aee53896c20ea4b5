/*
 * Resolves a calculation status code to the text a cell shows, from one array of texts per
 * stylesheet that is made only when needed. A lookup turns the code into a slot, then climbs from
 * stylesheet to base stylesheet until it meets one that uses its own texts; one without a base
 * always does, which ends the climb. Own arrays are filled by ensure_texts, from the localized
 * messages when there is no base and from the built-in stylesheet's array otherwise. Setters write
 * the own array and tell the owning stylesheet when the visible result may have changed.
 */
#include "components/views/status_texts.h"

#include "components/cube/calc_formula.h"
#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/builtin_styles.h"
#include "components/views/zerva_stylesheet.h"
#include "platform/rtl/format.h"

using Zervacube::FormatTextMessage;
using Zervacube::LocalizeTextMessage;

// UserAbort is published under code 1, though any abort code would reach the same slot. It reads
// through the raw getter so that a text with '%' is streamed as a template and not with the 1
// already formatted in.
ZERVA_PUBLISHED(
    TZervaStatusTexts,
    IndexedProperty("InvalidDim", cscInvalidDim, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("DimNdxRange", cscDimNdxRange, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("InvalidFact", cscInvalidFact, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("NodeNdxRange", cscNodeNdxRange, &TZervaStatusTexts::get_status_text,
                    &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("FPValRange", cscFPValRange, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("FPDomain", cscFPDomain, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("FPError", cscFPError, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("InfPositive", cscInfPositive, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("InfNegative", cscInfNegative, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("NullValue", cscNullValue, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("NoDataPoint", cscNoDataPoint, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("GeneralErr", cscGeneralErr, &TZervaStatusTexts::get_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    IndexedProperty("UserAbort", 1, &TZervaStatusTexts::get_raw_status_text, &TZervaStatusTexts::set_status_text)
        .Stored(&TZervaStatusTexts::store_status_text),
    Property("UseParentStatusText", &TZervaStatusTexts::get_use_parent, &TZervaStatusTexts::set_use_parent)
        .Default(true))

namespace {

// Slot 13, behind slot 0 for the general error and slots 1 to 12 for the negative codes.
constexpr int kAbortSlot = TZervaStatusTexts::kSlots - 1;

}  // namespace

TZervaStatusTexts::TZervaStatusTexts(TZervaStylesheet* owner, bool use_parent)
    : owner_(owner), use_parent_(use_parent) {
  if (!owner) RaiseNullArgument();
  if (!use_parent) make_defaults();
}

void TZervaStatusTexts::make_defaults() {
  texts_ = std::make_unique<texts_t>();
  (*texts_)[0] = LocalizeTextMessage(TXT_CALC_STATUS_GERR);
  // The codes are negative, so their message ids lie just below TXT_CALC_STATUS_CODES: code -3
  // takes the id three below it and fills slot 3.
  for (int code = -1; code >= cscInvalidDim; --code)
    (*texts_)[-code] = LocalizeTextMessage(TXT_CALC_STATUS_CODES + code);
  (*texts_)[kAbortSlot] = LocalizeTextMessage(TXT_CALC_STATUS_ABORT);
}

// Maps 2000000000 to slot 0, a negative code to its absolute value (-12 to 12) and every positive
// code below the general error to slot 13. The two positive cases must come first, since the range
// check accepts only -12 to -1.
int TZervaStatusTexts::code2index(int code) {
  if (code >= 1 && code < cscGeneralErr) return kAbortSlot;
  if (code == cscGeneralErr) return 0;
  CheckRange(code, cscInvalidDim, -1, ERR_CALC_STATUS_RANGE);
  return -code;
}

bool TZervaStatusTexts::get_use_parent() const {
  // Overrides the stored flag, which may well be true here. Without this the lookups of a baseless
  // stylesheet would go on to the built-in one, and those of the built-in one back to itself
  // without end.
  if (owner_->get_base_stylesheet() == nullptr) return false;  // the built-in texts
  return use_parent_;
}

const TZervaStatusTexts* TZervaStatusTexts::get_parent_texts() const {
  TZervaStylesheet* base = owner_->get_base_stylesheet();
  // Reached only when called directly on a baseless stylesheet; the lookups here ask
  // get_use_parent first and then have a base.
  if (!base) base = TZervaBuiltinStyles::Self()->stylesheet();
  return &base->get_status_texts();
}

AnsiString TZervaStatusTexts::get_status_text(int code) const {
  // Computed before the climb, so a bad code raises at the stylesheet that was asked.
  const int slot = code2index(code);
  if (get_use_parent()) return get_parent_texts()->get_status_text(code);
  ensure_texts();
  const AnsiString& text = (*texts_)[slot];
  // The stylesheet whose own texts are used does the formatting, with the code passed down
  // unchanged: "Aborted (%d)" and code 7 give "Aborted (7)". A text whose format does not fit an
  // integer comes back as it was set.
  if (slot == kAbortSlot && code != cscGeneralErr && text.find('%') != AnsiString::npos) {
    try {
      return Format(text, {code});
    } catch (const EConvertError&) {
      return text;
    }
  }
  return text;
}

AnsiString TZervaStatusTexts::get_raw_status_text(int code) const {
  const int slot = code2index(code);
  if (get_use_parent()) return get_parent_texts()->get_raw_status_text(code);
  ensure_texts();
  return (*texts_)[slot];
}

void TZervaStatusTexts::set_status_text(int code, const AnsiString& text) {
  const int slot = code2index(code);
  // The whole array must exist before one slot is written, so the other slots hold valid texts
  // too. A text set while the parent's are in use stays hidden until set_use_parent(false), which
  // keeps an existing array.
  ensure_texts();
  (*texts_)[slot] = text;
  if (!get_use_parent()) changed();
}

bool TZervaStatusTexts::store_status_text(int code) const {
  if (get_use_parent() || !texts_) return false;
  if (!owner_->get_base_stylesheet()) return false;  // the built-in texts themselves
  const TZervaStatusTexts& builtin = TZervaBuiltinStyles::Self()->stylesheet()->get_status_texts();
  // The built-in array is made on demand as well and is dereferenced below, so it has to be filled
  // first.
  builtin.ensure_texts();
  const int slot = code2index(code);
  return (*texts_)[slot] != (*builtin.texts_)[slot];
}

// Compares with the stored flag, not with get_use_parent, which can differ on a stylesheet without
// a base. The own array is kept when switching to the parent, so switching back restores the
// earlier texts.
void TZervaStatusTexts::set_use_parent(bool use_parent) {
  if (use_parent == use_parent_) return;
  if (!use_parent) ensure_texts();
  use_parent_ = use_parent;
  changed();
}

// Callable from const getters because texts_ is mutable. Does nothing once the array exists, so
// later changes to the built-in texts do not reach a copy already taken.
void TZervaStatusTexts::ensure_texts() const {
  if (texts_) return;
  if (!owner_->get_base_stylesheet()) {
    const_cast<TZervaStatusTexts*>(this)->make_defaults();
    return;
  }
  assign_texts_from(&TZervaBuiltinStyles::Self()->stylesheet()->get_status_texts());
}

// Fills the source first, since its array may not have been made yet, and reuses an array already
// held here.
void TZervaStatusTexts::assign_texts_from(const TZervaStatusTexts* other) const {
  other->ensure_texts();
  if (!texts_) texts_ = std::make_unique<texts_t>();
  *texts_ = *other->texts_;
}

void TZervaStatusTexts::Assign(const TZervaStatusTexts* source) {
  if (source == this) return;
  // A null source returns to the initial state: the flag is on and the array is dropped, to be
  // made afresh when next needed.
  if (!source) {
    use_parent_ = true;
    texts_.reset();
    return;
  }
  use_parent_ = source->use_parent_;
  if (source->texts_) assign_texts_from(source);
  else texts_.reset();
  // A source that uses own texts but has not made its array yet leaves none to copy, so this
  // object makes its own.
  if (!use_parent_) ensure_texts();
}

void TZervaStatusTexts::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TZervaStatusTexts*>(source);
  if (!other) {
    TWRefPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  // This overload copies silently, so the owner is told once, after flag and texts are both in
  // place.
  Assign(static_cast<const TZervaStatusTexts*>(other));
  changed();
}

TPersistent* TZervaStatusTexts::GetOwner() { return owner_; }

void TZervaStatusTexts::changed() { owner_->changed(); }
