// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace on one photo: the metadata fields it works on, and the automatic
// replacement of every occurrence in the chosen fields, written into the photo's file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IKdaItem;

// The fields offered, in the list's order (title, author, description, copyright, the IPTC
// texts, label and keywords), ended by 0. Keywords (9) are a list of texts, the rest texts.
extern const uint32_t kFindReplaceFieldIds[21];
constexpr int kFindReplaceFieldCount = 20;
constexpr uint32_t kFindReplaceKeywordsId = 9;

// Makes the replacements of ReplaceInItem pending in the photo's item without writing them:
// 1 when a field changed, 0 when none did, -1 when a field could not be stored (the changes
// made before it stay pending for the caller to discard).
int StageReplacements(IKdaItem* item, const uint32_t* chosenIds, std::wstring_view pattern,
                      std::wstring_view replacement, int wholeWord, int caseSensitive);

// Replaces the pattern in each chosen field (ids ended by 0) of the photo that holds a
// writable, non-empty value; keywords member by member, a member replaced by nothing dropped.
// 1 when the photo changed and was written, 0 when nothing changed, -1 when a field could not
// be stored or the photo not written (its pending changes are then discarded).
int ReplaceInItem(IKdaItem* item, const uint32_t* chosenIds, std::wstring_view pattern, std::wstring_view replacement,
                  int wholeWord, int caseSensitive);

// Stores a field's new value among the photo's pending changes: a text, or a list of texts
// (no members stores no value). False when the photo refuses it.
bool StoreFieldText(IKdaItem* item, uint32_t id, const std::wstring& text);
bool StoreFieldList(IKdaItem* item, uint32_t id, const std::vector<std::wstring>& members);
