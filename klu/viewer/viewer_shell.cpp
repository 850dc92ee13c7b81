// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_shell.h"

namespace {
// Keeps one program-wide shell pointer, null until registered, which it neither owns nor deletes.
IKluViewerShell* registeredShell = nullptr;
}  // namespace

IKluViewerShell* ViewerShell() { return registeredShell; }

void SetViewerShell(IKluViewerShell* shell) { registeredShell = shell; }
