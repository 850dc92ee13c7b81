// SPDX-License-Identifier: GPL-3.0-or-later
// Previews of files that the bitmap core cannot decode: drawings of other programs, the
// PostScript family, vector documents and metafiles. A file's own embedded picture is
// preferred; PostScript and PDF pages are otherwise rendered by an installed Ghostscript.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// A new image of the file that fits into width x height (UTF-8 path), or 0. One call runs at
// a time in the process; a call that waits more than 5 s for another gives 0.
extern "C" KBA_API HIMAGE KVLLoadImagePreviewOffset(const char* path, int reserved, int width, int height,
                                                   int reserved2);
// Switches the Ghostscript fall-back on or off for the process (on by default).
extern "C" KBA_API void KvlEnableGhostscriptSupport(BOOL enable);
// Fills `path` (room for 1024 characters) with the Ghostscript program found on the search
// path and answers TRUE; FALSE leaves `path` unchanged.
extern "C" KBA_API BOOL FindLatestGhostScriptExe(wchar_t* path);
// TRUE when the EPS file carries a preview and its creator comment contains `text` (without
// regard to case).
extern "C" KBA_API BOOL KvlEpsTestCreator(const char* path, const char* text);
