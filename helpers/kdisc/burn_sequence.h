// SPDX-License-Identifier: GPL-3.0-or-later
// The burn of one project: the volume made from the burn settings, finished and written into
// the image file (no drive given) or onto the drive's medium, every step logged.
#pragma once

#include <ctime>

#include "helpers/kdisc/burn_error.h"

class CKRE;
class CKREBurner;
class CKREVolumeConfig;

// The volume and its files are recorded at `recordingTime`. The outcome is left in the record,
// reported to the log once.
void RunBurn(CKRE* engine, const CKREVolumeConfig& settings, CKREBurner* burner, time_t recordingTime,
             SKREError& error);
