// SPDX-License-Identifier: GPL-3.0-or-later
// sonorel: the slideshow maker's sound program.
//   sonorel -p list.cfg   the mix list's track as 16-bit stereo PCM at 48 kHz on standard
//                         output; it stops early when "break" arrives on standard input
//   sonorel -T file       the sound file's length in seconds ("%.6f\n", "." as the point):
//   sonorel -t file       the length its container states, else the length of its decoded sound
// Exit codes: 0 done; 1 a sound of the list could not be decoded (its time is silence, a
// message names it on standard error), or a length that cannot be measured (nothing printed);
// 2 wrong arguments or a mix list that cannot be read; 3 stopped or the reader gone.
#pragma once

#include <string>
#include <vector>

namespace sonorel {

// Runs sonorel on `args` (those after the program's name) with the three descriptors.
int RunSonorel(const std::vector<std::string>& args, int input, int output, int errors);

}  // namespace sonorel
