// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/src/afx_msgmap.h"

namespace kp::afx {

namespace {

bool EntryMatches(const AFX_MSGMAP_ENTRY& entry, UINT message, UINT code, UINT id) {
  // The id range includes both ends: an entry from 100 to 110 matches 100, 105 and 110.
  return entry.nMessage == message && entry.nCode == code && id >= entry.nID && id <= entry.nLastID;
}

}  // namespace

const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
  // A map without a base function, or whose function returns null, ends the chain.
  for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    // Each table must close with an AfxSig_end entry, since nothing else stops this loop.
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry) {
      if (EntryMatches(*entry, message, code, id)) return entry;
    }
  }
  return nullptr;
}

}  // namespace kp::afx
