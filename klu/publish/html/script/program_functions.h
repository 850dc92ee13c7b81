// SPDX-License-Identifier: GPL-3.0-or-later
// The program's functions that the gallery API calls, as the program handed them over when the
// module started: the module holds none of the program's code.
#pragma once

#include "klu/publish/html/script_host.h"

// The table handed over; calling through it before it is handed over is a fault.
const ScriptProgramFunctions& Program();
// Keeps the table for the rest of the process.
void SetProgram(const ScriptProgramFunctions* functions);
