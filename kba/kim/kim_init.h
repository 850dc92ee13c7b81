// SPDX-License-Identifier: GPL-3.0-or-later
// Start and stop of the bitmap core, called by the support library's start and stop.
#pragma once

void KIMInit();
void KIMDone();
