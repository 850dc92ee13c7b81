// SPDX-License-Identifier: GPL-3.0-or-later
// The Canon camera library is a Windows-only vendor library: on this platform it is never
// present, so its binding stays empty and there is nothing to clear or release. Canon RAW
// files are decoded through LibRaw instead.
#include "kba/formats/canon_library.h"

void CanonEDPreInit() {}

void CanonFinishSDK() {}
