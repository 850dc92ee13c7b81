// SPDX-License-Identifier: GPL-3.0-or-later
// vidprobe: the sound of a media file decoded to a WAV stream on standard output, or the
// media's length printed.
//   vidprobe file      the WAV stream (16-bit PCM at the file's rate and channels)
//   vidprobe -t file   the media's duration in seconds, as its container states it
//   vidprobe -T file   the sound decoded without writing it, and its length in seconds
// Lengths print as "%.4f\n" with a "." whatever the locale. Argument errors and a media
// without a known duration give a message on standard error and the exit code -1 (255); a
// file that cannot be decoded gives a decoding error on standard error and still the exit
// code 0. An unknown switch does nothing.
#pragma once

#include <string>
#include <vector>

namespace vidprobe {

// Runs vidprobe on `args` (the arguments after the program's name), writing to the two
// descriptors; answers the exit code.
int RunVidprobe(const std::vector<std::string>& args, int output, int errors);

}  // namespace vidprobe
