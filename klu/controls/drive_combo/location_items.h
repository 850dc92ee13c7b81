// SPDX-License-Identifier: GPL-3.0-or-later
// The folder-model items behind the location chooser's entries: made in the application's
// media context, and their location and texts read back.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

// The item of a location with one reference, or null when it cannot be made.
IKdaItem* MakeLocationItem(IKluPath* path);
// The location of an item, null for none.
kp::ComPtr<IKluPath> LocationOf(IKdaItem* item);
// The item's file-system path, its target or display name; empty when it has none.
std::wstring ItemFilePath(IKdaItem* item);
std::wstring ItemTargetPath(IKdaItem* item);
std::wstring ItemDisplayName(IKdaItem* item);
