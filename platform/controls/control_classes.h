// Registration of the standard control classes, so that stored forms can
// name them. ReadFormStream registers them before its first read; a host
// that reads forms another way calls RegisterControlClasses itself.
#pragma once

// Idempotent; safe to call from any thread.
void RegisterControlClasses();
