// SPDX-License-Identifier: GPL-3.0-or-later
// Where the objects an import brought go: their box scaled into half of the target rectangle
// with its corner on the insertion point, centred on the target, or centred only when it lies
// off the target, as the import's placement flags ask.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// True with the box's new place when the flags move or scale it; false when it stays (no
// placement asked for, or a box already over the target when only that is asked).
bool KvdPlaceImportedBox(uint32_t flags, const RECT& box, const RECT& target, POINT insertion, RECT* placed);
