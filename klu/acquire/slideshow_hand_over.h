// SPDX-License-Identifier: GPL-3.0-or-later
// Hands photos to the slideshow program: a list file of their paths (UTF-16LE, each ended by
// a zero character, one more zero after the last), private to the user, named on the program's
// command line. The program reads the list and deletes it; the caller does not wait for it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

constexpr UINT kSlideshowListFailedText = 31449;   // the list file cannot be written
constexpr UINT kSlideshowStartFailedText = 31450;  // the slideshow program cannot be started

// The list file's bytes for the paths.
std::string SlideshowListBytes(const std::vector<std::wstring>& paths);
// Writes the list into a new file of the temporary folder and starts the slideshow program of
// the program folder with it. 0 when started; otherwise the text that says what failed, and no
// list file is left behind.
UINT StartVideoSlideshow(const std::vector<std::wstring>& paths);
