// SPDX-License-Identifier: GPL-3.0-or-later
// The phase adaptor of operations that run several passes under one progress bar: a pass's
// (done, total) becomes (phase index x total + done, phase count x total) for the caller.
#pragma once

#include <cstdint>

#include "kba/kim_codecs.h"

struct KimPhaseProgress {
  KimProgressCallback callback = nullptr;
  void* userData = nullptr;
  int32_t phaseIndex = 0;
  int32_t phaseCount = 1;
};

// A progress callback whose user data is a KimPhaseProgress. It always answers 0, so a pass
// run through it is never stopped by the caller.
int KimPhaseProgressCallback(int done, int total, void* record);
