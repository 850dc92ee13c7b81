// SPDX-License-Identifier: GPL-3.0-or-later
// The command table's user values as the registry holds them, taken when a customize page
// opens so that Cancel can put them back.
#pragma once

#include <vector>

#include "platform/win/types.h"

std::vector<BYTE> CustomHotkeysValue();
std::vector<BYTE> HiddenCommandsValue();
