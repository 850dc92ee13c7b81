// SPDX-License-Identifier: GPL-3.0-or-later
// The shell verbs the browser and the folder navigator run on the items they show, and the
// shell's own context menu for a set of items.
#pragma once

#include "kba/folder_items.h"
#include "platform/win/types.h"

// Verbs by index, as the commands name them.
enum ItemVerb : int {
  kItemVerbDefault = 0,
  kItemVerbProperties = 1,
  kItemVerbOpen = 2,
  kItemVerbOpenNew = 3,
  kItemVerbOpenAs = 4,
  kItemVerbEdit = 5,
  kItemVerbPlay = 6,
  kItemVerbPrint = 7,
  kItemVerbPreview = 8,
  kItemVerbFind = 9,
  kItemVerbPrintTo = 10,
  kItemVerbRunAs = 11,
};

// The verb text handed to the shell for an index; null for the default verb and for an index
// outside the table.
const wchar_t* ItemVerbText(int verb);

// Runs the verb on the item's file through the desktop's opener. 0 on success and for an index
// outside the table (nothing runs), 1 when the verb does not apply to the item, a negative
// error otherwise (E_FAIL when the opener could not run; it shows no error of its own). With
// checkOnly it only tells whether the verb applies (0) or not (1). The desktop's opener only
// opens: every verb but the default one and "open" answers 1, and so does an item without a
// file on disk. `notify` is the caller's notification object, handed to the item's validity
// check.
HRESULT ExecuteItemVerb(HWND owner, IKdaItem* item, int verb, BOOL checkOnly, void* notify);

// The desktop has no shell context menu that other programs' handlers fill: no menu shows and
// the answer is E_NOTIMPL, so the command that would show it stays disabled.
HRESULT ShowShellContextMenu(HWND owner, const wchar_t* parentFolder, const wchar_t* const* children, int count,
                             POINT screenPoint);
