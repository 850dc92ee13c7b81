// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the kinds of stream: the name buffer, the file-sync hooks and failures.
#pragma once

#include <memory>

#include "kba/kba_error.h"
#include "kba/kim_streams.h"

// A name buffer of kKimStreamNameLength characters holding the path, cut to fit, or an empty
// name for null. Throws std::bad_alloc.
std::unique_ptr<wchar_t[]> KimNewStreamName(const wchar_t* path);

// Calls a file-sync hook (KimFileSyncReadStart, ...) unless the caller asked for none.
void KimCallSyncHook(int no_sync, void (*hook)());

// Sets the last error and answers 0, the failure result of the open calls.
int KimStreamFailure(KbaError code);
