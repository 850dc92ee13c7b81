// SPDX-License-Identifier: GPL-3.0-or-later
// String ids of the open and save dialogs, shared by their resource script and their code.
#pragma once

// The file types offered when no format is, and the row of every supported format (its
// patterns, then the other rows).
#define IDS_OPEN_NO_FORMATS 1495
#define IDS_OPEN_ALL_FORMATS 2073
