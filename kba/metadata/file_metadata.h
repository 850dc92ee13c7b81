// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata of an image file loaded without its pixels.
#pragma once

#include "kba/kim.h"

// The metadata of a file loaded into an image without pixels, with its metadata container;
// 0 when the file cannot be loaded.
HIMAGE LoadMetadata(const wchar_t* path);
