// SPDX-License-Identifier: GPL-3.0-or-later
// What the shell's change reports become in the change journal. The support library hands this
// to the platform shell as its change sink when it starts and takes it back when it stops.
#pragma once

#include "platform/win/types.h"

// Posts one report at once: a created, changed or re-attributed item as changed or added; a
// folder whose content changed as to be checked again; an inserted medium or added drive as to
// be checked again with everything below it; a deleted item, a removed medium or drive as
// removed; a rename with both paths as a rename. Other events, and reports without the paths
// they need, post nothing.
void KluJournalPostShellChange(LONG event, const wchar_t* path, const wchar_t* second_path);
