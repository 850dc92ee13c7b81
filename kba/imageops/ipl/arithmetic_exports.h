// SPDX-License-Identifier: GPL-3.0-or-later
// The per-pixel arithmetic on pictures: each export wraps its pictures in layer headers over
// their own rows and runs one layer operation. The rules of pictures and results, and the
// operations that the programs call, are in kba/ipl_arithmetic.h.
#pragma once

#include "kba/ipl_arithmetic.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Two sources and a destination, each with an optional rectangle (picture coordinates, every
// edge included; null: the whole picture); the three regions must have one size.
int IPLAdd(HIMAGE srcA, HIMAGE srcB, HIMAGE dst, const RECT* rectA, const RECT* rectB, const RECT* rectDst);
// a x b / full scale.
int IPLMultiply(HIMAGE srcA, HIMAGE srcB, HIMAGE dst, const RECT* rectA, const RECT* rectB, const RECT* rectDst);
// Whole pictures of one size and format.
int IPLAnd(HIMAGE srcA, HIMAGE srcB, HIMAGE dst);
int IPLAddS(HIMAGE src, HIMAGE dst, int value);
// src x value / full scale.
int IPLMultiplySScale(HIMAGE src, HIMAGE dst, int value);
int IPLMultiplyS(HIMAGE src, HIMAGE dst, int value);
int IPLThreshold(HIMAGE src, HIMAGE dst, int level);
int IPLSubtractS(HIMAGE src, HIMAGE dst, int value, int fromValue);
