// SPDX-License-Identifier: GPL-3.0-or-later
// The mix list the slideshow maker writes for one slideshow's sound: UTF-16LE text after a
// byte-order mark, lines ended by CR LF. A sound's line holds four numbers and the file's path
// in double quotes, "0.00 3.00 0.00 20.00 "/music/a.mp3"": the second number is the fade-out
// at its end, the fourth the time it plays; the first and third are not used. The path is the
// rest of the line between its first and its last quotation mark, taken as it stands (no
// escapes). A line of one number is that many seconds of silence. Numbers take "." as the
// decimal point whatever the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonorel {

struct MixLine {
  double fade_out = 0;  // seconds at the end of the sound over which it fades to nothing
  double length = 0;    // seconds it plays (silence: seconds of silence)
  std::string path;     // UTF-8; empty for silence
  bool silence = false;
};

// The lines of a mix list file's bytes; nullopt when a line is neither form, or a time is not
// a finite number of seconds from 0 that a count of sample frames holds. Empty lines are
// skipped; the byte-order mark may be missing.
std::optional<std::vector<MixLine>> ParseMixList(std::string_view bytes);

}  // namespace sonorel
