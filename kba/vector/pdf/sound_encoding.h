// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's sound re-encoded to MP3 by an outside encoder (lame, else ffmpeg), each
// started from an argument vector without a shell and waited for with a deadline.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Words of a parameter setting, split at white space as a shell would split unquoted text, but
// without any of its expansions.
std::vector<std::string> SplitParameters(const std::string& text);

struct SoundEncoders {
  std::vector<std::filesystem::path> folders;  // searched in order for "lame" and "ffmpeg"
  std::string lame_parameters = "--preset medium";
  std::string ffmpeg_parameters = "-aq 4";
  std::chrono::milliseconds deadline{61000};
};

// The encoders as the program finds them: beside the program first, then the system's, with the
// parameters of the settings.
SoundEncoders InstalledSoundEncoders();

// A temporary MP3 file made from the sound, or none when no encoder made one in time. An
// encoder still running at its deadline is ended with its process group; a failed encoder's
// file is removed.
std::optional<std::filesystem::path> ConvertSoundToMp3(const std::filesystem::path& sound,
                                                       const SoundEncoders& encoders);
