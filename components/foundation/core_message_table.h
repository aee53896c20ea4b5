// The core's message table and built-in language packs: the "ZervaCube"
// directory that the message catalogue registers first.
#pragma once

#include "components/foundation/zerva_message_data.h"

// Terms first, then the numbered messages, ended by the row with ID -1.
extern const TZervaMessageData ZervaCubeMessageTable[];

// Packs for DE, EN, ES, FR, IT, LT, PT, RU and SL, generated at build time
// from the translation sources in components/foundation/translations/.
extern const TInternalLocMsgSource ZervaCubeLanguageSources;
