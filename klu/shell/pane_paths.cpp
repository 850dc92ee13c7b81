// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/pane_paths.h"

#include <algorithm>

#include "kba/folder_items.h"

namespace {

// Holds referenced folders, newest in front, and stays usable when releasing one leads back into
// the list. The carrier is a plain pointer that is not owned.
IPanePathCarrier* carrier = nullptr;

}  // namespace

void CPanePathList::Add(IKluPath* path) {
  if (path == nullptr) return;
  path->AddRef();
  m_entries.push_front({path, false});
}

void CPanePathList::Take(IKluPath** out) {
  *out = nullptr;
  const auto live = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.removed; });
  if (live == m_entries.end()) return;
  *out = live->path;
  if (m_bWalking) {
    // The walk in ReleaseAll may stand on this entry, so it is only marked; the mark also stops
    // the walk from releasing a folder now owned by the caller.
    live->removed = true;
  } else {
    m_entries.erase(live);
  }
}

void CPanePathList::ReleaseAll() {
  // A folder's release may reach a pane that takes from or adds to the list meanwhile.
  m_bWalking = true;
  for (Entry& entry : m_entries) {
    if (entry.removed) continue;
    // Marked before the release, so a nested Take cannot hand this folder out.
    entry.removed = true;
    entry.path->Release();
  }
  m_bWalking = false;
  m_entries.remove_if([](const Entry& entry) { return entry.removed; });
}

BOOL CPanePathList::IsEmpty() const {
  return std::none_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.removed; });
}

void SetPanePathCarrier(IPanePathCarrier* value) { carrier = value; }

IPanePathCarrier* GetPanePathCarrier() { return carrier; }
