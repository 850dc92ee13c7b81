// SPDX-License-Identifier: GPL-3.0-or-later
// The rating and colour-label commands on a list of items: which command sets which value,
// which items they concern, and the writing of the value into each file whose stored value
// differs, with the user's choice of abort, retry or ignore when a file cannot be written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "platform/win/types.h"

// Commands 10426 to 10430 set the rating 1 to 5, 10432 clears it.
constexpr UINT kKluCommandRatingFirst = 10426;
constexpr UINT kKluCommandRatingLast = 10430;
constexpr UINT kKluCommandRatingClear = 10432;
// Command 1924 removes the colour label, 1925 + k sets label k of the label table.
constexpr UINT kKluCommandLabelNone = 1924;
constexpr UINT kKluCommandLabelLast = 1943;

// The rating a command sets, or -1 for another command.
int KluRatingOfCommand(UINT command);

// The label a label command sets: true with the label's name (empty for 1924) when the
// command sets one; false for another command, or a label the table does not hold or whose
// name is empty (the command then does nothing).
bool KluLabelOfCommand(UINT command, const sLabelInfo* table, int count, std::wstring& name);

// IDABORT, IDRETRY or IDIGNORE, given the path of a file whose change could not be written.
using KluCommitFailureQuestion = std::function<int(const wchar_t* path)>;

// Message 30437 with the path, the error icon and the buttons Abort, Retry and Ignore.
int KluAskCommitFailure(HWND owner, const wchar_t* path);

// The items whose kind is file and whose image type is raster, in their order.
std::vector<IKdaItem*> KluKeepRasterFiles(const std::vector<IKdaItem*>& items);

// Sets the rating (0 to 5) of every item whose stored rating differs (a failed read counts as
// different) and commits it to the file, asking on each failed commit; abort ends the loop,
// items already written keep their new value.
void KluWriteRating(const std::vector<IKdaItem*>& items, int rating, const KluCommitFailureQuestion& ask);

// The same for the colour label (empty for none); stored labels that differ only in case
// count as equal.
void KluWriteLabel(const std::vector<IKdaItem*>& items, const std::wstring& label, const KluCommitFailureQuestion& ask);
