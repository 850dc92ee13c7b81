// SPDX-License-Identifier: GPL-3.0-or-later
// What an import does with its copies once they are written: turns them upright by their
// orientation flag, writes the author and copyright texts, embeds the camera's colour profile
// and queues their thumbnails for the disk cache.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

struct DiskDeviceTransfer;

// Whether any step that changes the copies is asked for (the thumbnail prefetch always runs).
BOOL PostCopyStepsWanted(const DiskDeviceTransfer& request);
// Runs the enabled steps over the copies, one after the other; with an owner each step shows a
// progress window whose Cancel ends that step only. Read-only copies are made writable for the
// steps and read-only again afterwards. A failure of one file does not stop the step.
void RunPostCopySteps(HWND owner, const std::vector<std::wstring>& files, const DiskDeviceTransfer& request);
