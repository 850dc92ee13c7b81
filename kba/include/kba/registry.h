// SPDX-License-Identifier: GPL-3.0-or-later
// Settings below the application's registry root.
#pragma once

#include "kba/export.h"

// The root is a key path relative to the hive; the library keeps the caller's pointer.
extern "C" KBA_API void KbaSetRegRoot(const char* root);
extern "C" KBA_API const char* KbaGetRegRoot();
extern "C" KBA_API int KbaIsRegRootSet();

// Integer settings, clamped to [min, max] unless min equals max; machine != 0 selects the
// machine hive. The default comes back unclamped when no root is set.
extern "C" KBA_API int KbaLoadRegInt(const char* key, const char* name, int def, int min, int max, int machine);
extern "C" KBA_API int KbaLoadRegBOOL(const char* key, const char* name, int def, int machine);
