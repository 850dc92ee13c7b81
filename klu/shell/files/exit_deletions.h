// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders the application deletes when it exits: temporary files it handed to the
// user through the clipboard, which may still be pasted while the application runs. The list
// lives in the settings key kDeleteAtExitKey as string values named "0", "1", ...; it is never
// written into or read from a settings file, since an entry names a path to delete.
#pragma once

#include "klu/shell/settings_files/registry_file.h"
#include "platform/win/types.h"

// Lists the path under the smallest free number (the key is made on first use); FALSE when the
// key cannot be opened.
BOOL AddFileToDeleteAtExit(const wchar_t* path);
// Deletes every listed file, and every listed folder that is empty, unless it is on the
// clipboard; the entries of what is gone are removed and the others kept for the next exit.
void DeleteFilesListedForExit();
