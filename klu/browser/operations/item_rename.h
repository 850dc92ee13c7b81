// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming an item of an open folder: the new name is checked, names inside an album published
// as a web site are offered their web-safe form, and an existing file is never replaced.
#pragma once

#include <string>
#include <string_view>

#include "kba/folder_items.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/types.h"

// Renames the item of the folder to newName: 1 when it was renamed, else 0 (the item stays as
// it was). *failed becomes 1 when a rename was tried and failed, 0 otherwise; `used` (size
// characters) receives the name finally used. The same name (compared exactly) renames
// nothing; a change of case alone is a rename. A name holding "/" or NUL, ".", ".." and a name
// that is taken are refused. The media worker is paused and the coordinator hears a batch
// operation while the file changes its name.
BOOL RenameItem(IKdaFolder* folder, KDAITEM node, const wchar_t* newName, BOOL* failed, wchar_t* used, size_t size,
                HWND owner = nullptr);
