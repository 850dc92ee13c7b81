// SPDX-License-Identifier: GPL-3.0-or-later
// Styles made in a document from the packs the drawing objects and the blend generator hand
// around: a fill style of a pack's solid colour, gradient or bitmap, and a pen style of a pack's
// pen data with arrow styles of its arrows. Each gives the new style's id with its creation use,
// which the caller gives back once it holds its own.
#pragma once

#include <cstdint>

#include "kba/vector/objects/style_packs.h"
#include "platform/com/unknown.h"

// kNoStyle for a null pack or one of no kind.
HRESULT CreateFillStyleFromPack(IUnknown* document, const tagFillStylePack* pack, uint32_t* id);
// kNoStyle for a null pack.
HRESULT CreatePenStyleFromPack(IUnknown* document, const tagPenStylePack* pack, uint32_t* id);
