// SPDX-License-Identifier: GPL-3.0-or-later
// A metafile object record of a metafile handle, in a 20000 x 10000 box at the origin: what the
// metafile tests and the replay fuzz target hand to the replay.
#pragma once

#include <cstdint>

#include "kba/vector/transport/transport_records.h"
#include "platform/win/types.h"

inline tagORVMETAFILE_RT MetafileRecord(HGDIOBJ metafile, uint32_t enhanced) {
  tagORVMETAFILE_RT record{};
  record.header = {sizeof record, kRecordMetafile, 0, 0, 0, 0, kNoRecordId};
  record.frame[1] = {20000, 0};
  record.frame[2] = {20000, 10000};
  record.frame[3] = {0, 10000};
  record.enhanced = enhanced;
  record.metafile = reinterpret_cast<uintptr_t>(metafile);
  return record;
}
