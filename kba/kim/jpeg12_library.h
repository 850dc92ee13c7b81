// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the outside library that decodes 12-bit and lossless JPEG data.
#pragma once

#include "platform/win/types.h"

// The library's handle, or null when it is not present. No such library exists on this
// platform, so the answer is always null and its users take their "not present" path;
// there is nothing to release at the bitmap core's stop.
HMODULE KimGetJpeg12Library();
