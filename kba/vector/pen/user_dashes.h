// SPDX-License-Identifier: GPL-3.0-or-later
// The two dash words of a pen style made from a user dash style (the dash and gap lengths of
// an extended pen). Each entry becomes max(1, entry / width) pattern positions, a width of 0
// counting as 254; entries at even places are dashes (bits set), odd ones gaps. Positions 0 to
// 30 are bits 0 to 30 of the first word, positions 31 on bits 0 to 25 of the second, whose top
// six bits hold the number of positions. There are at most 50: a limit reached within the first
// two entries makes the style solid (both words -1), as does a style without entries.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

void penMakeUserDashes(uint32_t (&dashes)[2], const DWORD* entries, uint32_t count, uint32_t width);
