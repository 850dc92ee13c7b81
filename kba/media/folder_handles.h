// SPDX-License-Identifier: GPL-3.0-or-later
// The folder object behind a folder handle of the flat folder functions.
#pragma once

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

// The handle's folder object, or null when the handle is null or not a folder (the flat
// functions then answer their failure value: no exception leaves them).
kp::ComPtr<IKdaFolder> KdaFolderOf(IUnknown* handle);
