// SPDX-License-Identifier: GPL-3.0-or-later
// The player of an audio or video object (IKdaMediaPlayer) on the platform's media player.
#pragma once

#include <string>

#include "kba/media_files.h"

// A player of the file with one reference, opened stopped at its start; null when the file
// does not open.
IKdaMediaPlayer* KdaCreateMediaPlayer(const std::string& path);
