// SPDX-License-Identifier: GPL-3.0-or-later
// The current streams of the older BMP and BMI routines: a loader or saver names the OLE
// stream or the callback stream that the KimCurStream primitives serve during one call of
// such a routine; the older dispatches clear both when they start. At most one is set.
// The slots are process-wide: callers make sure that no other thread runs an older BMP or
// BMI routine meanwhile.
#pragma once

#include "kba/kim_streams.h"

// Each sets its slot and clears the other one.
void KimSetCurrentOleStream(IStream* stream);
void KimSetCurrentCallbackStream(tagSTREAMCB* stream);

void KimClearCurrentStreams();
// True while an OLE or callback stream is current.
bool KimHasCurrentStream();
