// SPDX-License-Identifier: GPL-3.0-or-later
// PostScript and PDF pages rendered by an installed Ghostscript: the program gets its
// arguments as a vector (no shell, no quoting), runs with -dSAFER, writes to a new file of
// its own in the user's private runtime folder, and is ended when it takes too long.
#pragma once

#include <optional>
#include <string>

#include "kba/kim.h"

// How long the program may take before it is ended.
constexpr int kKdaGhostscriptLimitMs = 10000;

// The Ghostscript program "gs" on the search path; nothing when there is none.
std::optional<std::string> KdaFindGhostscript();

// The file's first page as an image, rendered by the program; 0 when it cannot be started,
// fails, writes nothing readable or is still running after `limitMs` (it is then killed).
HIMAGE KdaRenderWithGhostscript(const std::string& program, const std::string& file, int limitMs);
