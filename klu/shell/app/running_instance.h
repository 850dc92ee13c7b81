// SPDX-License-Identifier: GPL-3.0-or-later
// The running instance: a start in editor or viewer mode hands its file to an instance that
// already runs, through that instance's hidden communication window, and ends when it is taken.
#pragma once

#include "klu/shell/app/command_line.h"
#include "platform/win/types.h"

// Offers the start's file to the instance that owns `window`: true when it took the file.
bool FindRunningInstance(HWND window, const KluStartFields& fields);
// In editor and viewer mode, offers the file to every running instance in turn: true when one
// took it (the process then ends with exit code 0), false when the start goes on as a further
// instance. Any other mode is never handed off.
bool HandOffToRunningInstance(const KluStartFields& fields);
