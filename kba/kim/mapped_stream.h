// SPDX-License-Identifier: GPL-3.0-or-later
// Mapped-view streams: a file opened read-only and mapped whole into memory.
#pragma once

#include "kba/kim_streams.h"

// Unmaps the view of a mapped stream, closes its mapping and file and frees its record.
void KimReleaseMappedView(tagSTREAMCB& stream);
