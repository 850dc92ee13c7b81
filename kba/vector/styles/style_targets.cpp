// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/style_targets.h"

#include "kba/orv_document.h"

// Finds the style manager behind a target by asking for that interface first and, failing that,
// for a document whose manager is then fetched. KvdStyleOf builds on this: it holds the manager
// for one lookup and releases it, so the caller owns just the style's reference.
IOrvStyleManager* KvdStyleManagerOf(IUnknown* target) {
  if (!target) return nullptr;
  void* found = nullptr;
  if (SUCCEEDED(target->QueryInterface(IID_IOrvStyleManager, &found))) return static_cast<IOrvStyleManager*>(found);
  if (FAILED(target->QueryInterface(IID_IOrvDocument, &found))) return nullptr;
  auto* document = static_cast<IOrvDocument*>(found);
  IOrvStyleManager* manager = nullptr;
  if (FAILED(document->GetStyleManager(&manager))) manager = nullptr;
  // The document's reference ends here whether or not it gave a manager.
  document->Release();
  return manager;
}

IOrvStyle* KvdStyleOf(IUnknown* target, uint32_t id) {
  if (id == kNoStyle) return nullptr;
  IOrvStyleManager* manager = KvdStyleManagerOf(target);
  if (!manager) return nullptr;
  void* style = nullptr;
  const HRESULT found = manager->GetStyle(id, &style, IID_IOrvStyle);
  manager->Release();
  return SUCCEEDED(found) ? static_cast<IOrvStyle*>(style) : nullptr;
}
