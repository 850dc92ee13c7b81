// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a helper program quietly: its input and its standard output on descriptors of the
// caller's or on /dev/null, its errors on /dev/null, and no other descriptor of ours; and
// waiting for it within a time limit.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win/export.h"

namespace kp {

// Starts the program at `arguments[0]` with the arguments; standard output comes from `output`
// and standard input from `input`, each /dev/null when negative. The child's id, or nothing
// when it could not start.
KPLATFORM_API std::optional<pid_t> SpawnQuiet(const std::vector<std::string>& arguments, int output = -1,
                                              int input = -1);

// Waits for the child at most `limit_ms` milliseconds; a child still running then is killed
// and reaped. Its wait status, or nothing when it was killed or could not be waited for.
KPLATFORM_API std::optional<int> WaitOrKill(pid_t pid, int64_t limit_ms);

}  // namespace kp
