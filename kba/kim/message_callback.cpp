// SPDX-License-Identifier: GPL-3.0-or-later
// The message callback that the bitmap core keeps for the dialogs library.
#include "kba/kim/message_callback.h"

#include "kba/kim_settings.h"
#include "kba/runtime/dialogs_library.h"
#include "platform/win/module.h"

namespace {
KimMessageCallback g_message_callback = nullptr;
}

void KimSetMessageCallback(KimMessageCallback callback) {
  g_message_callback = callback;
  // The dialogs library is not loaded for this; when it is loaded later, its loader hands
  // the callback over.
  if (HMODULE library = GetModuleHandleA("KBADLGS.DLL")) KbaHandMessageCallbackToDlgs(library);
}

KimMessageCallback KimGetMessageCallback() { return g_message_callback; }

void KimClearMessageCallback() { g_message_callback = nullptr; }
