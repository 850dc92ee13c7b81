// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/style_targets.h"

IOrvStyleManager* KvdStyleManagerOf(IUnknown* target) {
  if (!target) return nullptr;
  void* manager = nullptr;
  if (FAILED(target->QueryInterface(IID_IOrvStyleManager, &manager))) return nullptr;
  return static_cast<IOrvStyleManager*>(manager);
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
