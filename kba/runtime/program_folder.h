// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of the running program, where the files and libraries shipped with it lie.
#pragma once

#include <string>

// The folder of the process's executable with its closing slash; empty when it cannot be told.
std::wstring KbaProgramFolder();
