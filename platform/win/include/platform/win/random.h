// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-random numbers of formulas written for the Windows C runtime: values 0 to 32767,
// one sequence per seed (a linear congruential generator), state kept per thread and seeded
// with 1 until a thread seeds it. Equal seeds give equal sequences on every run and machine.
#pragma once

#include "platform/win/export.h"

extern "C" KPLATFORM_API void SeedRandom15(unsigned int seed);
// The next number of the calling thread's sequence, 0 to 32767.
extern "C" KPLATFORM_API int Random15();
