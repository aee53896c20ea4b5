// TFieldType: the kinds of data-set fields, in the platform's ordinal order
// (ordinals and identifiers appear in messages, so the order is fixed), and
// TDataSetState, the state a data set reports to its data sources.
#pragma once

#include "platform/classes/type_info.h"

ZERVA_ENUM(TFieldType, uint8_t, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
           ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo,
           ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
           ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface,
           ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd);

ZERVA_ENUM(TDataSetState, uint8_t, dsInactive, dsBrowse);
