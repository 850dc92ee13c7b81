// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "kdrk/settings/param_lib.h"

namespace kdrk {

// Reads the bytes of a develop-settings file into the record, as LoadFromFile does once the
// file is open (the caller has switched the thread to the C locale).
BOOL ReadSettingsText(CParamLib& record, std::string_view bytes, UINT mask, int no_reset);

}  // namespace kdrk
