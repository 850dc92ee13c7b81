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
#include "klu/browser/plugins/per_file_loop.h"
#include "platform/com/unknown.h"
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

// The item objects of one list of the folder (KDA_LIST_...), in its order.
std::vector<kp::ComPtr<IKdaItem>> KluItemsOfList(IKdaFolder* folder, int32_t list);

// The items whose kind is file and whose image type is raster, in their order.
std::vector<IKdaItem*> KluKeepRasterFiles(const std::vector<IKdaItem*>& items);

// Sets the rating (0 to 5) of every item whose stored rating differs (a failed read counts as
// different) and commits it to the file, asking on each failed commit; abort ends the loop,
// items already written keep their new value.
void KluWriteRating(const std::vector<IKdaItem*>& items, int rating, const KluCommitFailureQuestion& ask);

// The same for the colour label (empty for none); stored labels that differ only in case
// count as equal.
void KluWriteLabel(const std::vector<IKdaItem*>& items, const std::wstring& label, const KluCommitFailureQuestion& ask);

// What the commands on the browser's selection ask and tell the user.
struct KluSelectionEditPrompts {
  std::function<bool()> confirmAllItems;      // nothing selected: change every item of the folder?
  std::function<void()> showNothingToChange;  // no photo among the items concerned
  // The item preparation, which refreshes the items and may drop those the user skips.
  std::function<std::vector<IKdaItem*>(const std::vector<IKdaItem*>&)> prepare;
  KluCommitFailureQuestion askFailure;
};

// The browser's questions: messages 30085 (Yes, No) and 30082 over the owner window; the item
// preparation refreshes each item and asks the loop's question about a file that cannot be
// read (skip it, skip the rest, retry, abort); a failed commit asks the loop's abort, retry or
// ignore question.
KluSelectionEditPrompts KluBrowserSelectionEditPrompts(IPerFileLoopPrompts& loop, HWND owner);

// Sets the rating of the selected photos of the folder, in display order; with nothing
// selected, of all photos of the folder once the user agrees. Nothing without a folder.
void KluSetRatingOfSelection(IKdaFolder* folder, int rating, const KluSelectionEditPrompts& prompts);

// Sets the colour label of the selected photos; with nothing selected only tells that there
// is nothing to change (when the folder lists anything).
void KluSetLabelOfSelection(IKdaFolder* folder, const std::wstring& label, const KluSelectionEditPrompts& prompts);
