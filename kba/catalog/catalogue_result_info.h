// SPDX-License-Identifier: GPL-3.0-or-later
// What a catalogue search tells of each photo it found, as the photo's own detail values: the
// words that matched (item 177), the search rank (178) and the distance from the searched
// position in metres (179). The matched words are looked up once, on the caller's thread or,
// when the caller lets the answer wait, by the indexing thread.
#pragma once

#include <string>

#include "kba/catalog/catalogue_index.h"
#include "kba/folder_items.h"

// Run-time information items of a catalogue result.
inline constexpr uint32_t kKluInfoMatchedWords = 177;
inline constexpr uint32_t kKluInfoSearchRank = 178;
inline constexpr uint32_t kKluInfoGpsDistance = 179;

// A new source for one result with one reference: the search text (empty without a full-text
// condition) and the rank and distance (negative when not known). E_INVALIDARG for a null out,
// E_OUTOFMEMORY.
HRESULT KluCreateResultInfo(IKluIndex* index, const std::wstring& search_text, int64_t image_id, float rank,
                            float distance, IKluItemRuntimeInfoSource** out);
