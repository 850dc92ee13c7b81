// SPDX-License-Identifier: GPL-3.0-or-later
// Start and stop of the video and audio export sub-library of the media services.
#pragma once

void KNLInit();
void KNLDone();
