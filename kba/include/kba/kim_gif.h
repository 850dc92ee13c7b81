// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a whole animation as one GIF file.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Writes every frame of the animation (the image and the frames chained behind it) into one
// GIF file at the UTF-8 path: the logical screen and loop count of the first frame, and each
// frame's placement, delay, disposal, transparent index, comment, title and blocks. A frame
// whose colour table differs from the first frame's carries a local table; frames deeper than
// 8 bits per pixel are reduced first. Answers 0, or the writer's older code on failure (no
// file is left behind then).
extern "C" KBA_API WORD KimSaveGIFAnimation(HIMAGE animation, const char* path);
