// SPDX-License-Identifier: GPL-3.0-or-later
// Starting and stopping the support library, its class objects and the dialogs library.
#pragma once

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/win/types.h"

// Reference-counted start and stop; every program calls each once, on its main thread.
extern "C" KBA_API void KbaInit();
extern "C" KBA_API void KbaDone();

// Binds the dialogs library and hands it the bitmap core's message callback: 1 on success.
extern "C" KBA_API int KbaLoadKbaDlgs();

extern "C" KBA_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
extern "C" KBA_API HRESULT DllCanUnloadNow();
