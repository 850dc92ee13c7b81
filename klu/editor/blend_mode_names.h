// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the engine's 22 blend modes, in the order the mode numbers run (Normal first):
// entry n names mode n. The option bar's list and the layer shadow's list both show them.
#pragma once

#include "platform/win/types.h"

constexpr UINT kBlendModeNames[] = {30321, 30309, 30319, 30307, 30316, 30314, 30325, 30308, 30317, 30322, 30326,
                                    30312, 30327, 30318, 30323, 30310, 30311, 30320, 30313, 30324, 30306, 30315};
constexpr int kBlendModeCount = static_cast<int>(sizeof(kBlendModeNames) / sizeof(kBlendModeNames[0]));
