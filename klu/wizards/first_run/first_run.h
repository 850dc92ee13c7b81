// SPDX-License-Identifier: GPL-3.0-or-later
// The first start for a user: the first-run wizard and what its choices do, and the one-time
// take-over of the newest older version's settings. Both run once; the values
// "PreventFirstRunWizard" and "PreventImportFromPreviousVersions" of "Preferences" keep them
// from running again.
#pragma once

#include "klu/shell/carry_over/carry_over.h"
#include "klu/shell/settings_files/registry_file.h"
#include "platform/win/types.h"

// Shows the wizard unless it ran before (or `force`) and applies its choices after Finish:
// the settings take-over, the carry-over choices, the pictures folder and viewer, the file
// types. TRUE when no wizard showed or it was finished, FALSE when it was cancelled (the
// take-over is then still offered).
BOOL RunFirstRunWizard(HWND parent, BOOL force);
// Copies the newest older version's settings into the current tree once, asking first when
// `ask`. TRUE when there was nothing to do, the user declined or the copy succeeded.
BOOL ImportPreviousVersionSettings(BOOL ask);
// Copies root\sourceKey with its values and subkeys into parent\destinationKey, leaving out
// the keys whose path in the destination ends with an excluded text and the excluded values;
// `path` (may be null) carries the destination path through the recursion. Values of the
// destination that the source lacks stay.
BOOL CopyRegistryTree(HKEY sourceRoot, const wchar_t* sourceKey, HKEY destinationParent, const wchar_t* destinationKey,
                      std::wstring* path, const wchar_t* const* excludedKeys, const SRegExcludedValue* excludedValues);
