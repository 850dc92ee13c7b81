// SPDX-License-Identifier: GPL-3.0-or-later
// The names files get inside an album published as a web site, whose names are kept web-safe:
// every way a file enters such a folder (a rename, copy or move to it, a drop or a paste) asks
// about a name that is not web-safe here.
#pragma once

#include <string>

#include "platform/win/types.h"

// Asks with the bad-name question whether to take the web-safe suggestion instead of the typed
// name: IDYES takes it, IDCANCEL renames nothing, any other answer keeps the typed name. Once
// told not to ask again, the question answers at once with the remembered choice.
int AskWebSafeName(HWND owner, const wchar_t* name, const wchar_t* suggestion);
// The name a file gets in the folder: inside an album published as a web site a name that is
// not web-safe is asked about (AskWebSafeName) and becomes its web-safe form when the user takes
// it. False when the user cancels; elsewhere, and for a safe name, the name stays and true.
bool ChooseWebSiteName(HWND owner, const std::wstring& folder, std::wstring* name);
// Each file's destination in the target folder, as a double-zero-terminated list, when the folder
// lies in an album published as a web site: each name that is not web-safe is asked about and
// takes its safe form by the answer. Empty elsewhere (the files keep their names); false when the
// user cancels a question. files is a double-zero-terminated list.
bool WebSiteDestinations(HWND owner, const wchar_t* files, const std::wstring& target, std::wstring* list);
