// SPDX-License-Identifier: GPL-3.0-or-later
// The compute-shader library is a Windows-only library: on this platform it is never
// present, the adjustments always take their processor path, and the binding stays empty.
#include "kba/imageops/dx_library.h"

void KimAIPResetDXLibrary() {}

void KimAIPFreeDXLibrary() {}
