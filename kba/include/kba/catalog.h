// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's full-text tokenizers as the preferences offer them.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// The number of tokenizers offered to the user: 17.
extern "C" KBA_API int KluGetTokenizerCount();
// The name of the offered tokenizer at an index from 0 to 16; null for any other index.
extern "C" KBA_API const char* KluGetTokenizerFromIndex(int index);
// The Windows locale id of a tokenizer name (exact, case-sensitive; SQLite's "simple" and
// "porter" included); 0 for a language-neutral tokenizer and for an unknown name.
extern "C" KBA_API LCID KluGetLCIDFromTokenizer(const char* name);
