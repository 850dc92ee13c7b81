// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the compute-shader library of the automatic adjustments, run by the
// bitmap core's start and stop.
#pragma once

// Clears the binding to its defaults.
void KimAIPResetDXLibrary();
// Releases the library when bound and clears the binding.
void KimAIPFreeDXLibrary();
