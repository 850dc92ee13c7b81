// SPDX-License-Identifier: GPL-3.0-or-later
// Start and stop of the JPEG 2000 library, run by the bitmap core's start and stop.
#pragma once

void KimJP2Init();
void KimJP2Done();
