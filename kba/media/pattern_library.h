// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the pattern library, an outside module in the program's folder whose entry
// "RxGetApi1" fills a table of its functions (kba/pattern_api.h).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "kba/pattern_api.h"

// The pattern library's table, loading the library on first use; null when neither library
// file is there or it lacks the entry (tried again at the next use).
const KdaPatternApi* KdaGetPatternApi();
// Forgets the table and unloads the library (the media layer's shutdown).
void KdaUnbindPatternLibrary();

// The lock of the process-wide bindings: the pattern library and the template engine's cache
// of included files.
std::mutex& KdaBindingsLock();
// The folder of the program's executable file, without a trailing separator; empty when
// unknown.
std::wstring KdaProgramFolder();
