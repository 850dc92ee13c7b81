// SPDX-License-Identifier: GPL-3.0-or-later
// The character cache as a class of the component engine, and the engine's stock cache.
#pragma once

#include "kba/font_style.h"

// A new cache, with no reference added, for the table of built-in classes.
IUnknown* KvdConstructCharCache(int unit_kind);
// Drops a font's entry in the engine's stock cache, when there is one.
void KvdFlushCachedFont(IOrvFontStyle* font);
