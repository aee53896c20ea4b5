// The enumerations of the page settings (page_settings.h): font scale,
// paper bin and paper type. Ordinals are the values stored in the settings
// record: font scale + 2 is the scale step + 2, a bin's ordinal is the bin
// number and a paper type's ordinal the printer driver's paper number (0: a
// user size). The names are stored in forms, odd ones included.
#pragma once

#include <cstdint>

#include "platform/classes/type_info.h"

namespace Zervaprintenums {

ZERVA_ENUM(TReportFontScale, uint8_t, fsSmallestFont, fsSmallerFont, fsNormalFont, fsLargerFont,
           fsLargestFont);

ZERVA_ENUM(TPaperBin, uint8_t, pbUnknown, pbUpper, pbLower, pbMiddle, pbManualFeed, pbEnvelope,
           pbManualFeedEnvelope, pbAuto, pbTractorFeed, pbSmallFormat, pbLargeFormat,
           pbLargeCapacity, pbCassette, pbFormSource);

ZERVA_ENUM(TPaperType, uint8_t, ptUser, ptLetter, ptLetterSmall, ptTabloid, ptLedger, ptLegal,
           ptStatement, psExecutive, ptA3, ptA4, ptA4Small0, ptA5, ptB4, ptB5, ptFolio, ptQuarto,
           pt10x14, pt11x17, ptNote, ptEnvelope9, ptEnvelope10, ptEnvelope11, ptEnvelope12,
           ptEnvelope14, ptC, ptD, ptE, ptEnvelopeDL, ptEnvelopeC5, ptEnvelopeC3, ptEnvelopeC4,
           ptEnvelopeC6, ptEnvelopeC65, ptEnvelopeB4, ptEnvelopeB5, ptEnvelopeB6, ptEnvelope,
           ptEnvelopeMonarch, pt6_3_4Envelope, ptUSStdFanfold, ptGermanStdFanfold,
           ptGermanLegalFanfold, ptISO_B4, ptJapanesePostcard, pt9x11, pt10x11, pt15x11,
           ptEnvelopeInvite, ptReservedDO_NOT_USE_48, ptReservedDO_NOT_USE_49, ptLetterExtra,
           ptLegalExtra, ptTabloidExtra, ptA4Extra, ptLetterTransverse, ptA4Transverse,
           ptLetterExtraTransverse, ptSuperA_A4, ptSuperB_A3, ptLetterPlus, ptA4Plus,
           ptA5Transverse, ptB5Transverse, ptA3Extra, ptA5Extra, ptB5Extra, ptA2, ptA3Transverse,
           ptA3ExtraTransverse, ptJapDoublePostcard, ptA6, ptJapEnvelopeKaku2, ptJapEnvelopeKaku3,
           ptJapEnvelopeChou3, ptJapEnvelopeChou4, ptLetterRotated, ptA3Rotated, ptA4Rotated,
           ptA5Rotated, ptB4JisRotated, ptB5JisRotated, ptJapPostcardRotated,
           ptJapDoublePostcardRotated, ptA6Rotated, ptJapEnvelopeKaku2Rotated,
           ptJapEnvelopeKaku3Rotated, ptJapEnvelopeChou3Rotated, ptJapEnvelopeChou4Rotated,
           ptB6Jis, ptB6JisRotated, pt12x11, ptJapEnvelopeYou4, ptJapEnvelopeYou4Rotated, ptPrc16K,
           ptPrc32K, ptPrc32KBIG, ptPrcEnvelope1, ptPrcEnvelope2, ptPrcEnvelope3, ptPrcEnvelope4,
           ptPrcEnvelope5, ptPrcEnvelope6, ptPrcEnvelope7, ptPrcEnvelope8, ptPrcEnvelope9,
           ptPrcEnvelope10, ptPrc16KRotated, ptPrc32KRotated, ptPrc32KBigRotated,
           ptPrcEnvelope1Rotated, ptPrcEnvelope2Rotated, ptPrcEnvelope3Rotated,
           ptPrcEnvelope4Rotated, ptPrcEnvelope5Rotated, ptPrcEnvelope6Rotated,
           ptPrcEnvelope7Rotated, ptPrcEnvelope8Rotated, ptPrcEnvelope9Rotated,
           ptPrcEnvelope10Rotated);

}  // namespace Zervaprintenums
