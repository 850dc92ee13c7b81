// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/phase_progress.h"

int KimPhaseProgressCallback(int done, int total, void* record) {
  const auto* phase = static_cast<const KimPhaseProgress*>(record);
  if (!phase || !phase->callback) return 0;
  // The counts wrap in 32 bits as the caller's integers do, without overflowing in C++.
  const auto position = static_cast<int32_t>(static_cast<uint32_t>(phase->phaseIndex) * static_cast<uint32_t>(total) +
                                             static_cast<uint32_t>(done));
  const auto range = static_cast<int32_t>(static_cast<uint32_t>(phase->phaseCount) * static_cast<uint32_t>(total));
  phase->callback(position, range, phase->userData);
  return 0;
}
