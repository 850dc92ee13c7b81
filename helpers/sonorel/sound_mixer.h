// SPDX-License-Identifier: GPL-3.0-or-later
// The sound track of a mix list as 16-bit stereo PCM at 48 kHz, written piece by piece: each
// sound decoded, converted to that format, played for its time (cut, or padded with silence
// when the file is shorter), faded out linearly to nothing over its last fade-out seconds;
// silence lines as silence. Every line starts at the sample frame its start time rounds to,
// so the track lasts the sum of the lines' times to the frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "helpers/sonorel/mix_list.h"

namespace sonorel {

inline constexpr unsigned kTrackRate = 48000;

struct MixResult {
  bool complete = false;            // every frame written (not stopped, the reader still there)
  std::vector<std::string> failed;  // what could not be decoded: played as silence
};

// Writes the track to `output`; `stopped` is asked between pieces and ends the writing.
MixResult WriteTrack(const std::vector<MixLine>& lines, int output, const std::function<bool()>& stopped);

}  // namespace sonorel
