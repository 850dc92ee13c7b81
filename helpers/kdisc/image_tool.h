// SPDX-License-Identifier: GPL-3.0-or-later
// The image writer for the UDF and DVD-Video volumes, run as a program of its own by argument
// vector (no shell): its progress becomes the engine's progress, its messages log lines, a
// cancel of the engine stops it.
#pragma once

#include <string>
#include <vector>

#include "helpers/kdisc/burn_error.h"

class CKRE;

// The system error of errno as a result.
HRESULT LastSystemResult();
// A new private file "<stem>_XXXXXX" in the temporary folder; -1 with errno when none can be made.
int MakeTemporaryFile(const std::string& stem, std::string& path);

// The program the volumes are written with.
constexpr char kImageToolProgram[] = "genisoimage";

// The program and the arguments every volume passes: names read as UTF-8, the label and the
// identification beside it.
std::vector<std::string> ImageToolArguments(const std::string& label);
// Runs the program with the arguments (the first is the program, found on the search path) and
// waits for it. A start failure, an exit other than 0 or a cancel is left in the record.
void RunImageTool(const std::vector<std::string>& arguments, CKRE* engine, SKREError& error);
