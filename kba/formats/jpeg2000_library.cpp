// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG 2000 codec works through OpenJPEG, which keeps no process-wide registrations:
// the JP2 and JPC formats are chosen per stream, so there is nothing to set up at start or
// release at stop.
#include "kba/formats/jpeg2000_library.h"

void KimJP2Init() {}

void KimJP2Done() {}
