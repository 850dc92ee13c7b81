// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a helper program quietly: its input and errors on /dev/null, its standard output on
// a descriptor of the caller's or on /dev/null, and no other descriptor of ours.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win/export.h"

namespace kp {

// Starts the program at `arguments[0]` with the arguments; standard output goes to `output`,
// or to /dev/null when it is negative. The child's id, or nothing when it could not start.
KPLATFORM_API std::optional<pid_t> SpawnQuiet(const std::vector<std::string>& arguments, int output = -1);

}  // namespace kp
