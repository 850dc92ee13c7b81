// SPDX-License-Identifier: GPL-3.0-or-later
// Named steps of a catalogue write at which a test can have the process killed, to show that a
// write cut off anywhere leaves a file that opens and takes the next write. The environment
// variable KELVO_CATALOGUE_KILL_AT names the step; without it nothing happens.
#pragma once

// Ends the process with SIGKILL when the variable names this step.
void KluCrashPoint(const char* step);
