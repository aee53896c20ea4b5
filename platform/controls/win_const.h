// Win32 constants of the headless window system that are not message
// numbers: virtual keys, window styles and positions, system metrics,
// message box flags and answers, modal results. The values are the Win32
// ones, because components store and compare them.
#pragma once

#include <cstdint>

// ---- virtual keys
inline constexpr uint16_t VK_LBUTTON = 0x01;
inline constexpr uint16_t VK_RBUTTON = 0x02;
inline constexpr uint16_t VK_CANCEL = 0x03;
inline constexpr uint16_t VK_MBUTTON = 0x04;
inline constexpr uint16_t VK_BACK = 0x08;
// TWinControl::dialog_key pairs this with DLGC_WANTTAB; a control that does not claim it leaves it
// to move the focus.
inline constexpr uint16_t VK_TAB = 0x09;
// Handled in dialog_key together with VK_EXECUTE, VK_ESCAPE and VK_CANCEL, under DLGC_WANTALLKEYS.
inline constexpr uint16_t VK_RETURN = 0x0D;
// Passed to GetKeyState when Tab arrives: a negative answer means the key is down and the focus
// moves backwards.
inline constexpr uint16_t VK_SHIFT = 0x10;
inline constexpr uint16_t VK_CONTROL = 0x11;
inline constexpr uint16_t VK_MENU = 0x12;
inline constexpr uint16_t VK_CAPITAL = 0x14;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;
inline constexpr uint16_t VK_NEXT = 0x22;
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
// The four arrows are consecutive, in the order left, up, right, down.
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_EXECUTE = 0x2B;
inline constexpr uint16_t VK_INSERT = 0x2D;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr uint16_t VK_LWIN = 0x5B;
inline constexpr uint16_t VK_RWIN = 0x5C;
inline constexpr uint16_t VK_APPS = 0x5D;
// The numeric pad digits run on from here, so digit 5 is 0x60 + 5 = 0x65.
inline constexpr uint16_t VK_NUMPAD0 = 0x60;
inline constexpr uint16_t VK_MULTIPLY = 0x6A;
inline constexpr uint16_t VK_ADD = 0x6B;
inline constexpr uint16_t VK_SUBTRACT = 0x6D;
inline constexpr uint16_t VK_DECIMAL = 0x6E;
inline constexpr uint16_t VK_DIVIDE = 0x6F;
// Function keys are consecutive up to VK_F12: F5 is 0x70 + 4 = 0x74.
inline constexpr uint16_t VK_F1 = 0x70;
inline constexpr uint16_t VK_F12 = 0x7B;
// The sided codes differ from VK_SHIFT, VK_CONTROL and VK_MENU, so a comparison with one form does
// not match the other.
inline constexpr uint16_t VK_LSHIFT = 0xA0;
inline constexpr uint16_t VK_RSHIFT = 0xA1;
inline constexpr uint16_t VK_LCONTROL = 0xA2;
inline constexpr uint16_t VK_RCONTROL = 0xA3;
inline constexpr uint16_t VK_LMENU = 0xA4;
inline constexpr uint16_t VK_RMENU = 0xA5;

// ---- window styles
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
// Set from TabStop when the window is made; FindNextControl asks the property, not this bit.
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
// CreateParams adds this, with WS_CLIPSIBLINGS, to a control that has a parent.
inline constexpr uint32_t WS_CHILD = 0x40000000;
// The top bit, which is why the styles are unsigned: a style holding it turns negative when cast
// to a 32-bit LONG for SetWindowLong.
inline constexpr uint32_t WS_POPUP = 0x80000000;
// Extended styles are a separate set stored under GWL_EXSTYLE, and their bits overlap the plain
// ones: WS_EX_CONTROLPARENT and WS_TABSTOP are both 0x00010000. Do not mix the two in one value.
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t WS_EX_CONTROLPARENT = 0x00010000;
// A top-level window that a mouse press does not activate (a drop-down list).
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;
// Class styles are a third set, which CreateWnd stores under GCL_STYLE.
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
// CreateParams adds it for controls whose ControlStyle contains csDoubleClicks.
inline constexpr uint32_t CS_DBLCLKS = 0x0008;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GCL_STYLE = -26;

// ---- SetWindowPos flags
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
// The NO flags work by absence: TWinControl::Dispatch takes a missing SWP_NOSIZE as a change of
// size and sends WM_SIZE.
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// ---- scroll bars
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
// Sends the functions of scroll_info.cpp to the scroll bar's own window instead of to an edge bar.
inline constexpr int SB_CTL = 2;
// Names two bars at once, so TWindowScrollBars::Handle, which serves one bar per message, refuses
// it.
inline constexpr int SB_BOTH = 3;

// ---- system metrics (GetSystemMetrics)
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_MOUSEWHEELPRESENT = 75;
// Measures the area of the whole virtual screen, where SM_CXSCREEN measures the primary monitor.
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

// ---- SystemParametersInfo
inline constexpr uint32_t SPI_GETWORKAREA = 0x0030;
inline constexpr uint32_t SPI_GETWHEELSCROLLLINES = 0x0068;

// ---- message boxes
inline constexpr uint32_t MB_OK = 0x0000;
// Button sets are numbers, not bits: 1 | 2 gives 3, which is MB_YESNOCANCEL. Use one set per box.
inline constexpr uint32_t MB_OKCANCEL = 0x0001;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr uint32_t MB_YESNOCANCEL = 0x0003;
inline constexpr uint32_t MB_YESNO = 0x0004;
inline constexpr uint32_t MB_RETRYCANCEL = 0x0005;
// Icons fill the next hexadecimal digit, so one icon combines with one button set: 0x0020 | 0x0004
// = 0x0024.
inline constexpr uint32_t MB_ICONHAND = 0x0010;
inline constexpr uint32_t MB_ICONERROR = 0x0010;
inline constexpr uint32_t MB_ICONQUESTION = 0x0020;
// Equal to MB_ICONHAND | MB_ICONQUESTION, so test the whole digit and not a single bit.
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x0030;
inline constexpr uint32_t MB_ICONWARNING = 0x0030;
inline constexpr uint32_t MB_ICONINFORMATION = 0x0040;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// ---- modal results of forms and buttons
using TModalResult = int;
// None of the ID answers is 0, so this stays distinct from them.
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = IDOK;
inline constexpr TModalResult mrCancel = IDCANCEL;
inline constexpr TModalResult mrAbort = IDABORT;
inline constexpr TModalResult mrRetry = IDRETRY;
inline constexpr TModalResult mrIgnore = IDIGNORE;
inline constexpr TModalResult mrYes = IDYES;
inline constexpr TModalResult mrNo = IDNO;
// Has no ID counterpart; it takes the next free value, 7 + 1 = 8.
inline constexpr TModalResult mrAll = mrNo + 1;
