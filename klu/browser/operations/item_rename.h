// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming an item of an open folder: the new name is checked, names inside an album published
// as a web site are offered their web-safe form, and an existing file is never replaced.
#pragma once

#include <string>
#include <string_view>

#include "kba/folder_items.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/types.h"

// Asks with the bad-name question whether to take the web-safe suggestion instead of the typed
// name: IDYES takes it, IDCANCEL renames nothing, any other answer keeps the typed name. Once
// told not to ask again, the question answers at once with the remembered choice.
int AskWebSafeName(HWND owner, const wchar_t* name, const wchar_t* suggestion);
// The name a file gets in the folder: inside an album published as a web site a name that is
// not web-safe is asked about (AskWebSafeName) and becomes its web-safe form when the user takes
// it. False when the user cancels; elsewhere, and for a safe name, the name stays and true.
bool ChooseWebSiteName(HWND owner, const std::wstring& folder, std::wstring* name);

// Renames the item of the folder to newName: 1 when it was renamed, else 0 (the item stays as
// it was). *failed becomes 1 when a rename was tried and failed, 0 otherwise; `used` (size
// characters) receives the name finally used. The same name (compared exactly) renames
// nothing; a change of case alone is a rename. A name holding "/" or NUL, ".", ".." and a name
// that is taken are refused. The media worker is paused and the coordinator hears a batch
// operation while the file changes its name.
BOOL RenameItem(IKdaFolder* folder, KDAITEM node, const wchar_t* newName, BOOL* failed, wchar_t* used, size_t size,
                HWND owner = nullptr);
