// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the Canon camera library, run by the bitmap core's start and stop.
#pragma once

// Clears the binding before its first use.
void CanonEDPreInit();
// Releases the binding.
void CanonFinishSDK();
