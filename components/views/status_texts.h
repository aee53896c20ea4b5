// Status texts: what a cell shows instead of a value that carries a
// calculation status (not available, null, infinities, errors, abort codes).
//
// Each stylesheet owns one. By default it uses its base stylesheet's texts,
// so the built-in stylesheet's defaults reach every cell; own texts always
// start as a copy of the built-in stylesheet's current ones.
#pragma once

#include <array>
#include <memory>

#include "components/foundation/wref_objects.h"

class TZervaStylesheet;

// Published: one text property per status (InvalidDim .. GeneralErr,
// UserAbort; cscNotAvailable has none), each stored when the own texts are
// in use and it differs from the built-in text, then UseParentStatusText.
class TZervaStatusTexts : public TWRefPersistent {
  ZERVA_CLASS(TZervaStatusTexts, TWRefPersistent)

  static constexpr int kSlots = 14;

  // EOLAPValueError 21 for a null owner. Without use_parent the defaults
  // are made at once.
  TZervaStatusTexts(TZervaStylesheet* owner, bool use_parent);

  // The slot of a status code: abort codes share the last one; 0 and codes
  // outside -12 .. 2000000000 raise EOLAPOutOfRange 287.
  static int code2index(int code);

  // The parent's text while the parent's are in use; an abort text with
  // '%' is formatted with the code (unformatted when it does not fit).
  AnsiString get_status_text(int code) const;
  // The text as set, an abort text unformatted: what the stream stores.
  AnsiString get_raw_status_text(int code) const;
  // Stored in the own texts; reported only while those are in use.
  void set_status_text(int code, const AnsiString& text);
  // Own texts in use and the code's text differs from the built-in one.
  bool store_status_text(int code) const;

  // Never true for the built-in stylesheet's texts.
  bool get_use_parent() const;
  void set_use_parent(bool use_parent);

  const TZervaStatusTexts* get_parent_texts() const;
  // Copies flag and texts; reports nothing (the stylesheet does).
  void Assign(const TZervaStatusTexts* source);
  // From status texts as above, then the owner's change; anything else:
  // the platform's conversion error.
  void Assign(TPersistent* source) override;
  TZervaStylesheet* GetOwner() const { return owner_; }
  TPersistent* GetOwner() override;
  bool has_texts() const { return texts_ != nullptr; }

 private:
  using texts_t = std::array<AnsiString, kSlots>;

  void ensure_texts() const;
  void assign_texts_from(const TZervaStatusTexts* other) const;
  void make_defaults();
  void changed();

  TZervaStylesheet* owner_;
  mutable std::unique_ptr<texts_t> texts_;
  bool use_parent_;
};
