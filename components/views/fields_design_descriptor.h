// TOLAPFieldsDesignDescriptor: the drop-down lists that property editors
// offer for the FieldName and SrcName properties of field items (the
// data-set fields a cube dimension may come from, the numeric fields a base
// fact may sum, the cube dimensions a slice dimension may show, ...).
//
// GetValues picks the descriptor by the item's class. Descriptors hold no
// data; the caller owns the list.
#pragma once

#include "components/cube/olap_fields.h"
#include "platform/classes/strings.h"

class TOLAPFieldsDesignDescriptor {
 public:
  virtual ~TOLAPFieldsDesignDescriptor() = default;

  // Fills list for property ("SrcName" or "FieldName"; any other name gives
  // an empty list) of item. With exclude_used the values other items of the
  // item's collection already use are left out. EOLAPValueError 21 for a
  // null list.
  static void GetValues(const AnsiString& property, TOLAPFieldItem* item, bool exclude_used, TStrings* list);

  virtual void GetPossibleValues(const AnsiString& property, TOLAPFieldItem* item, bool exclude_used,
                                 TStrings* list);
  virtual void GetPossibleFieldNames(TOLAPFieldItem*, TStrings*) {}
  virtual void GetPossibleSrcNames(TOLAPFieldItem*, TStrings*) {}
};

// The lists for items of class T.
template <class T>
class TOLAPFieldsDsnDescriptor : public TOLAPFieldsDesignDescriptor {
 public:
  void GetPossibleFieldNames(TOLAPFieldItem* item, TStrings* list) override;
  void GetPossibleSrcNames(TOLAPFieldItem* item, TStrings* list) override;
};
