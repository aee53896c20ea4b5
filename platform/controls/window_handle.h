// Window handles of the headless window tree.
//
// A handle names one window. It is an opaque value, never dereferenced, and
// never reused: a stale handle never names a newer window. Handles are made
// on the main thread.
#pragma once

struct HWND__;
using HWND = HWND__*;

// A handle distinct from every handle made before; never null.
HWND NewWindowHandle();
