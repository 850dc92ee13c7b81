// SPDX-License-Identifier: GPL-3.0-or-later
// Scaling of integer sizes: number * numerator / denominator with a 64-bit product, rounded
// half away from zero.
#pragma once

#include "platform/win/export.h"

// -1 when the denominator is 0 or the result does not fit in an int.
extern "C" KPLATFORM_API int MulDiv(int number, int numerator, int denominator);
