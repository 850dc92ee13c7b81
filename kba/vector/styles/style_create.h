// SPDX-License-Identifier: GPL-3.0-or-later
// The default styles a new style manager stores under fixed ids.
#pragma once

#include <cstdint>

#include "kba/styles.h"

constexpr uint32_t kDefaultStyleCount = 25;

// Creates the defaults in order, so that they take ids 0 to 24 of an empty manager.
HRESULT KvdCreateDefaultStyles(IOrvStyleManager* manager);
