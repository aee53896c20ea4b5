// Enumerations shared by several standard controls. Their identifiers are
// streamed by name, so each is declared once: sub-ranges (a control's
// border is bsNone or bsSingle of the form border styles) reuse the full
// type.
#pragma once

#include "platform/classes/type_info.h"

ZERVA_ENUM(TFormBorderStyle, uint8_t, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
// A control's border: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;
ZERVA_ENUM(TAlignment, uint8_t, taLeftJustify, taRightJustify, taCenter);
// taLeftJustify or taRightJustify.
using TLeftRight = TAlignment;
ZERVA_ENUM(TTextLayout, uint8_t, tlTop, tlCenter, tlBottom);
ZERVA_ENUM(TBevelCut, uint8_t, bvNone, bvLowered, bvRaised, bvSpace);
ZERVA_ENUM(TScrollStyle, uint8_t, ssNone, ssHorizontal, ssVertical, ssBoth);
ZERVA_ENUM(TEditCharCase, uint8_t, ecNormal, ecUpperCase, ecLowerCase);
ZERVA_ENUM(TOwnerDrawStateItem, uint8_t, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault,
           odHotLight, odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit);
using TOwnerDrawState = Set<TOwnerDrawStateItem, odSelected, odComboBoxEdit>;
