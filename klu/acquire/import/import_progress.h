// SPDX-License-Identifier: GPL-3.0-or-later
// The progress windows of an import's listing and steps.
#pragma once

#include <memory>

#include "klu/dialogs/progress/browse_progress.h"

// A progress window over the owner with the caption and status texts and the number of steps
// (0: counting), shown; null without an owner or when the window cannot be made.
std::unique_ptr<CBrowseProgress> OpenImportProgress(HWND owner, UINT caption, UINT status, int range);
