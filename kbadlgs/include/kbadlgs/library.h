// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs library's own entry points: the interface record, the message callback and
// filter, the application name, the library's theme object and the media context.
#pragma once

#include "kbadlgs/export.h"
#include "kbadlgs/interface_record.h"
#include "platform/win/types.h"

struct tagKdaContext;
struct MSG;

// A host's message callback: nonzero when it handled the message.
using KbaDlgsMessageCallback = int (*)(MSG*);

extern "C" {

// Null: 0. Otherwise fills the four entry points when the request word is 1 or more, and
// answers 1 either way.
KBADLGS_API int KbaDlgsGetInterface(tagKbaDlgsInterface* table);
// Installs the message callback that the filter asks after the library's windows (null removes it).
KBADLGS_API void KbaDlgsSetCallBack(KbaDlgsMessageCallback callback);
// The library's application name becomes a copy of name; null keeps the current one.
KBADLGS_API void KbaDlgsSetAppName(const wchar_t* name);
// Offers a queued message to the library's windows (on the library's resources), then to the
// callback (on the caller's): nonzero when it was handled and must not be translated or
// dispatched.
KBADLGS_API BOOL KbaDlgsFilterDllMsg(MSG* msg);
// Starts (first call) or counts the library's theme object; -1 keeps a value. Nonzero on success.
KBADLGS_API int KBADlgsInitTheme(int scheme, int toolbarBackground);
// Sets the theme's colour scheme and toolbar background as given (-1 included).
KBADLGS_API void KBADlgsSetColorTheme(int scheme, int toolbarBackground);
// Releases one start of the theme object; the last frees its resources. Answers 0.
KBADLGS_API int KBADlgsDestroyTheme();
// The media context of the user-interface thread, stored for the library's dialogs.
KBADLGS_API void OsdSetKdaContext(tagKdaContext* context);
KBADLGS_API tagKdaContext* OsdGetKdaContext();

}  // extern "C"
