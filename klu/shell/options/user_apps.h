// SPDX-License-Identifier: GPL-3.0-or-later
// The list of outside programs the user has named, and per file extension the programs
// offered for it, stored in the settings: programs by number ("App%dID", "App%dName",
// "App%dPath", "AppCount"), extensions by number ("Ext%d", "ExtCount") with a value named after
// each extension holding its program ids as "id;id;".
#pragma once

#include "klu/shell/options/options_record.h"

// At most eight programs per extension; an extension text keeps 15 characters.
constexpr size_t kUserAppsPerExtension = 8;
constexpr size_t kUserAppExtensionLength = 15;

// Replaces the list by the stored one. Programs are numbered 1, 2, 3... in stored order; a
// program whose name repeats an earlier one (in any case) is dropped, and the extensions that
// named it keep only the first. Stored ids that name no program are skipped.
void LoadUserApps(const wchar_t* key, KluUserApps& apps);
// Deletes the key's values and writes the list; an extension without programs is not written.
void SaveUserApps(const wchar_t* key, const KluUserApps& apps);
