// SPDX-License-Identifier: GPL-3.0-or-later
// Memory copy and fill of the hot paths: block-wise for large blocks when the support library
// reports processor acceleration, else the C library's own; byte for byte the same result.
#pragma once

#include <cstddef>

void* FastMemCpy(void* dst, const void* src, size_t length);
void* FastMemSet(void* dst, int value, size_t length);
