// SPDX-License-Identifier: GPL-3.0-or-later
// The memory copy and fill that the image code uses everywhere; both answer the
// destination and behave like memcpy and memset.
#pragma once

#include <cstddef>

void* KimFastMemCopy(void* destination, const void* source, size_t count);
void* KimFastMemSet(void* destination, int value, size_t count);
