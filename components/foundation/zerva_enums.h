// The enumerations that the components of every layer share, with the
// identifiers their published properties are streamed by.
//
// Each enumeration is one byte wide. A stored form keeps a property of these
// types as the identifier of its value, so the identifiers (letter for letter)
// and their order are a file format: TEnumIdentifiers<E>::names[ordinal].
#pragma once

#include <cstdint>

#include "platform/rtl/ansi_string.h"

enum TOLAPFieldType : uint8_t {
  oft_None,
  oft_String,
  oft_Boolean,
  oft_Word,
  oft_Smallint,
  oft_Integer,
  oft_Float,
  oft_Currency,
  oft_DateTime,
  oft_Date,
  oft_Time
};

enum TDimModifier : uint8_t {
  mt_none,
  mt_y_split,
  mt_q_split,
  mt_m_split,
  mt_t_split,
  mt_w_split,
  mt_dw_split,
  mt_d_split,
  mt_date_split,
  mt_hour_split,
  mt_min_split,
  mt_sec_split,
  mt_time_split
};

enum TDimValMapType : uint8_t {
  dmt_none,
  dmt_standard,
  dmt_user,
  dmt_month_short,
  dmt_month_long,
  dmt_dw_long,
  dmt_dw_short
};

enum TDimAxis : uint8_t { da_vertical, da_horizontal, da_outside, da_invisible };

enum TDimOption : uint8_t { do_ban_vertical_pos, do_ban_horizontal_pos, do_ban_outside_pos };

enum TDatapointCategory : uint8_t { dpcLeaf, dpcNode, dpcTop, dpcRoot };

enum TDatasetAggrID : uint8_t { dsa_SUM, dsa_MIN, dsa_MAX, dsa_COUNT };

enum TFactAggrID : uint8_t { fa_NONE, fa_SUM, fa_MIN, fa_MAX, fa_LAST };

enum TFactAggrModifier : uint8_t {
  fam_NONE,
  fam_COUNT,
  fam_SUM,
  fam_MIN,
  fam_MAX,
  fam_AVG,
  fam_AVEDEV,
  fam_VAR,
  fam_STDDEV,
  fam_VARP,
  fam_STDDEVP,
  fam_RMS,
  fam_RANKUP,
  fam_RANKDOWN
};

enum TFactCountLevel : uint8_t { fcnt_CHILDCOUNT, fcnt_LEAFCOUNT, fcnt_CUBECOUNT, fcnt_RECCOUNT };

// cdt_vcl_datasource: a source that is a data-source component.
enum TZCubeDSType : uint8_t { cdt_ADO, cdt_BDE, cdt_MicroCube, cdt_Recordset, cdt_vcl_datasource };

enum TZBorderStyle : uint8_t { zbsNone, zbsSingle };

enum TChartAxisSource : uint8_t { ca_none, ca_vertical, ca_horizontal, ca_fact };

enum TFilterState : uint8_t { fs_Visible, fs_FilteredOut, fs_Hidden };

enum TComparisonOperator : uint8_t { co_LT, co_LE, co_GT, co_GE, co_EQ, co_NE };

enum TValueBound : uint8_t { vb_Lower, vb_Upper };

// Set of TValueBound (bit 1 << bound): which bounds of a range are inclusive.
using TValueBounds = uint8_t;

using ZervaPDouble = double*;

template <class E>
struct TEnumIdentifiers;

#define ZERVA_ENUM_IDENTIFIERS(E, ...)                          \
  template <>                                                   \
  struct TEnumIdentifiers<E> {                                  \
    static constexpr const char* const names[] = {__VA_ARGS__}; \
  }

ZERVA_ENUM_IDENTIFIERS(TOLAPFieldType, "oft_None", "oft_String", "oft_Boolean", "oft_Word",
                       "oft_Smallint", "oft_Integer", "oft_Float", "oft_Currency", "oft_DateTime",
                       "oft_Date", "oft_Time");
ZERVA_ENUM_IDENTIFIERS(TDimModifier, "mt_none", "mt_y_split", "mt_q_split", "mt_m_split",
                       "mt_t_split", "mt_w_split", "mt_dw_split", "mt_d_split", "mt_date_split",
                       "mt_hour_split", "mt_min_split", "mt_sec_split", "mt_time_split");
ZERVA_ENUM_IDENTIFIERS(TDimValMapType, "dmt_none", "dmt_standard", "dmt_user", "dmt_month_short",
                       "dmt_month_long", "dmt_dw_long", "dmt_dw_short");
ZERVA_ENUM_IDENTIFIERS(TDimAxis, "da_vertical", "da_horizontal", "da_outside", "da_invisible");
ZERVA_ENUM_IDENTIFIERS(TDimOption, "do_ban_vertical_pos", "do_ban_horizontal_pos",
                       "do_ban_outside_pos");
ZERVA_ENUM_IDENTIFIERS(TDatapointCategory, "dpcLeaf", "dpcNode", "dpcTop", "dpcRoot");
ZERVA_ENUM_IDENTIFIERS(TDatasetAggrID, "dsa_SUM", "dsa_MIN", "dsa_MAX", "dsa_COUNT");
ZERVA_ENUM_IDENTIFIERS(TFactAggrID, "fa_NONE", "fa_SUM", "fa_MIN", "fa_MAX", "fa_LAST");
ZERVA_ENUM_IDENTIFIERS(TFactAggrModifier, "fam_NONE", "fam_COUNT", "fam_SUM", "fam_MIN", "fam_MAX",
                       "fam_AVG", "fam_AVEDEV", "fam_VAR", "fam_STDDEV", "fam_VARP", "fam_STDDEVP",
                       "fam_RMS", "fam_RANKUP", "fam_RANKDOWN");
ZERVA_ENUM_IDENTIFIERS(TFactCountLevel, "fcnt_CHILDCOUNT", "fcnt_LEAFCOUNT", "fcnt_CUBECOUNT",
                       "fcnt_RECCOUNT");
ZERVA_ENUM_IDENTIFIERS(TZCubeDSType, "cdt_ADO", "cdt_BDE", "cdt_MicroCube", "cdt_Recordset",
                       "cdt_vcl_datasource");
ZERVA_ENUM_IDENTIFIERS(TZBorderStyle, "zbsNone", "zbsSingle");
ZERVA_ENUM_IDENTIFIERS(TChartAxisSource, "ca_none", "ca_vertical", "ca_horizontal", "ca_fact");
ZERVA_ENUM_IDENTIFIERS(TFilterState, "fs_Visible", "fs_FilteredOut", "fs_Hidden");
ZERVA_ENUM_IDENTIFIERS(TComparisonOperator, "co_LT", "co_LE", "co_GT", "co_GE", "co_EQ", "co_NE");
ZERVA_ENUM_IDENTIFIERS(TValueBound, "vb_Lower", "vb_Upper");

#undef ZERVA_ENUM_IDENTIFIERS

// Converts text in the current format settings' number form (their decimal
// separator, no thousand separators). On success stores the value and
// returns true; otherwise leaves *value unchanged.
bool ZStringToDouble(const AnsiString& text, double* value);
// The converted text, or def when it does not convert.
double ZStringToDoubleDef(const AnsiString& text, double def);
