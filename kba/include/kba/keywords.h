// SPDX-License-Identifier: GPL-3.0-or-later
// Keyword sets: small ordered collections of distinct keywords, compared without regard to
// case, kept in insertion order and stored in the registry as one ";"-joined string value.
#pragma once

#include <cstdint>

#include "kba/export.h"

// The address of a set; 0 means no set.
using HKEYWORDSET = uint64_t;

extern "C" KBA_API HKEYWORDSET KimCreateKeywordSet();
// Frees the set and sets the variable to 0: 1, or 0 when the variable holds 0.
extern "C" KBA_API int KimDeleteKeywordSet(HKEYWORDSET& set);
// 1 when the text is in the set afterwards (the first form added is kept).
extern "C" KBA_API int KimAddKeywordW(HKEYWORDSET set, const wchar_t* text);
extern "C" KBA_API int KimRemoveKeywordW(HKEYWORDSET set, const wchar_t* text);
extern "C" KBA_API int KimClearKeywordSet(HKEYWORDSET set);
extern "C" KBA_API int KimGetKeywordCount(HKEYWORDSET set);
// Positions are valid until their keyword is removed or the set cleared or deleted; 0 is none.
extern "C" KBA_API uintptr_t KimGetFirstKeywordPos(HKEYWORDSET set);
extern "C" KBA_API uintptr_t KimGetNextKeywordPos(HKEYWORDSET set, uintptr_t position);
extern "C" KBA_API const wchar_t* KimGetKeywordAtPosW(HKEYWORDSET set, uintptr_t position);
extern "C" KBA_API uintptr_t KimGetKeywordPosW(HKEYWORDSET set, const wchar_t* text);
// Loads the set from a registry string value (a new set is made when the variable holds 0);
// a missing value leaves an empty set. Hive 0 is the current user, else the local machine.
extern "C" KBA_API int KimLoadRegKeywordSet(const wchar_t* key, const wchar_t* name, HKEYWORDSET& set, int machine);
extern "C" KBA_API int KimSaveRegKeywordSet(const wchar_t* key, const wchar_t* name, HKEYWORDSET set, int machine);
