// NormalizePath: makes a cube path absolute, against the URL of the document
// that hosts the control when there is one, else against the current
// directory.
#pragma once

#include "platform/rtl/ansi_string.h"

// A path that is already absolute (a URL with a scheme, or a path from "/")
// comes back as it is, with "." and ".." segments resolved. A relative path
// is resolved against document_url when that is a URL with a scheme, else
// against the current directory. A path that cannot be resolved (empty, or
// no current directory) comes back unchanged.
AnsiString NormalizePath(const AnsiString& path, const AnsiString& document_url = AnsiString());
