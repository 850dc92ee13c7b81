// SPDX-License-Identifier: GPL-3.0-or-later
// Encodes compiled resources as a resource module file (layout: platform/win/src/resource_format.h).
#pragma once

#include <cstddef>
#include <vector>

#include "tools/rc/script_parser.h"

namespace rc {

std::vector<std::byte> BuildResourceModule(const ResourceScript& script);

}  // namespace rc
