// SPDX-License-Identifier: GPL-3.0-or-later
// Named steps at which a process can be made to die on purpose, so that tests can check what
// a kill at that moment leaves on disk: when the environment variable KELVO_CRASH_AT names
// the step, the process ends with SIGKILL there.
#pragma once

// The environment variable that names the step.
inline constexpr char kKimCrashAtVariable[] = "KELVO_CRASH_AT";

void KimCrashPoint(const char* step);
