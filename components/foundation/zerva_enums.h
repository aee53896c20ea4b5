// The enumerations that the components of every layer share, and small
// conversions they need.
//
// Each enumeration is one byte wide and carries run-time type information
// (ZERVA_ENUM): a stored form keeps a published property of these types as
// the identifier of its value, so the identifiers (letter for letter) and
// their order are a file format.
#pragma once

#include <cstdint>

#include "platform/classes/type_info.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/set.h"

ZERVA_ENUM(TOLAPFieldType, uint8_t, oft_None, oft_String, oft_Boolean, oft_Word, oft_Smallint,
           oft_Integer, oft_Float, oft_Currency, oft_DateTime, oft_Date, oft_Time);

ZERVA_ENUM(TDimModifier, uint8_t, mt_none, mt_y_split, mt_q_split, mt_m_split, mt_t_split,
           mt_w_split, mt_dw_split, mt_d_split, mt_date_split, mt_hour_split, mt_min_split,
           mt_sec_split, mt_time_split);

ZERVA_ENUM(TDimValMapType, uint8_t, dmt_none, dmt_standard, dmt_user, dmt_month_short,
           dmt_month_long, dmt_dw_long, dmt_dw_short);

ZERVA_ENUM(TDimAxis, uint8_t, da_vertical, da_horizontal, da_outside, da_invisible);

ZERVA_ENUM(TDimOption, uint8_t, do_ban_vertical_pos, do_ban_horizontal_pos, do_ban_outside_pos);

ZERVA_ENUM(TDatapointCategory, uint8_t, dpcLeaf, dpcNode, dpcTop, dpcRoot);

ZERVA_ENUM(TDatasetAggrID, uint8_t, dsa_SUM, dsa_MIN, dsa_MAX, dsa_COUNT);

ZERVA_ENUM(TFactAggrID, uint8_t, fa_NONE, fa_SUM, fa_MIN, fa_MAX, fa_LAST);

ZERVA_ENUM(TFactAggrModifier, uint8_t, fam_NONE, fam_COUNT, fam_SUM, fam_MIN, fam_MAX, fam_AVG,
           fam_AVEDEV, fam_VAR, fam_STDDEV, fam_VARP, fam_STDDEVP, fam_RMS, fam_RANKUP,
           fam_RANKDOWN);

ZERVA_ENUM(TFactCountLevel, uint8_t, fcnt_CHILDCOUNT, fcnt_LEAFCOUNT, fcnt_CUBECOUNT,
           fcnt_RECCOUNT);

// cdt_vcl_datasource: a source that is a data-source component. No property or
// operation of the library uses this type.
ZERVA_ENUM(TZCubeDSType, uint8_t, cdt_ADO, cdt_BDE, cdt_MicroCube, cdt_Recordset,
           cdt_vcl_datasource);

ZERVA_ENUM(TZBorderStyle, uint8_t, zbsNone, zbsSingle);

ZERVA_ENUM(TChartAxisSource, uint8_t, ca_none, ca_vertical, ca_horizontal, ca_fact);

ZERVA_ENUM(TFilterState, uint8_t, fs_Visible, fs_FilteredOut, fs_Hidden);

ZERVA_ENUM(TComparisonOperator, uint8_t, co_LT, co_LE, co_GT, co_GE, co_EQ, co_NE);

ZERVA_ENUM(TValueBound, uint8_t, vb_Lower, vb_Upper);

// Which bounds of a range condition are inclusive.
using TValueBounds = Set<TValueBound, vb_Lower, vb_Upper>;

using ZervaPDouble = double*;

class TComponent;
class TMetaClass;

// A new component of cls (a component class) with owner, made by the class's
// own constructor.
TComponent* ZCreateComponent(TMetaClass* cls, TComponent* owner);

// Converts text in the current format settings' number form (their decimal
// separator, no thousand separators). On success stores the value and
// returns true; otherwise leaves *value unchanged.
bool ZStringToDouble(const AnsiString& text, double* value);
// The converted text, or def when it does not convert.
double ZStringToDoubleDef(const AnsiString& text, double def);
