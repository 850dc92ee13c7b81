// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog as the support library and the main application open it.
#pragma once

#include "kbadlgs/export.h"
#include "platform/win/types.h"

struct IKdaItem;
struct tagKdaContext;

extern "C" {

// Shows the metadata of the items (one after another when there are several) modally over
// the owner (null allowed). The audio editor is the voice-note page's outside editor, the
// keyword folder the keyword store's; the GPS link is the map button's address template;
// startPage -1 opens the remembered page; a nonzero readOnly makes every page read-only.
// 0 when there is no item (nothing shown), 1 when an OK wrote changes at least once, else 2.
KBADLGS_API int KbaDlgsImageProperties(HWND owner, tagKdaContext* context, IKdaItem** items, int count,
                                       const wchar_t* audioEditor, const wchar_t* keywordFolder,
                                       const wchar_t* gpsLink, int startPage, int readOnly);

}  // extern "C"
