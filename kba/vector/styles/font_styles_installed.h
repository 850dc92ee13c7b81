// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a TrueType face is installed in exactly a weight and slant, for writers that must
// embed the face itself rather than let it be emboldened or slanted.
#pragma once

#include "platform/gdi/font.h"

// 1 when a TrueType face of the record's name exists with exactly its weight and with its
// italic state, else 0.
int fontExactStyleExists(const LOGFONTW* font);
