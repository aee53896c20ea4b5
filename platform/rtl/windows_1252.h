// The Windows-1252 code page: the code page of the byte strings that stored
// forms of the original platform hold.
#pragma once

// The character of byte b. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the control character of the same
// number, as the platform's own conversion does.
char32_t Windows1252ToUnicode(unsigned char b);
