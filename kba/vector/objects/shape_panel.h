// SPDX-License-Identifier: GPL-3.0-or-later
// The shape property group of a property panel as the standard shapes use it: the group a UI
// manager holds under the document commands' identifier, its items' values read from and
// handed to their controls, and their enabled state.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/vector/engine/ui_manager.h"

// Items of the shape group.
enum : uint32_t {
  kPanelCornerKind = 18,
  kPanelCornerKindLast = 21,
  kPanelCornerRadius = 22,
  kPanelStarArms = 24,
  kPanelStarSharpness = 25,
  kPanelStartAngle = 26,
  kPanelEndAngle = 27,
  kPanelArcMode = 28,
  kPanelSwapAngles = 92,
  kPanelFullEllipse = 93,
};
// The notification kind of a changed control.
constexpr uint32_t kPanelValueChanged = 2;

struct ShapePanel {
  IOrvUIManager* manager;
  uint32_t group;

  template <typename T>
  HRESULT Get(uint32_t item, T* value) const {
    return KvdGetControlValue(manager, group, item, value);
  }
  template <typename T>
  void Set(uint32_t item, T value, int notify) const {
    KvdSetControlValue(manager, group, item, value, notify);
  }
  void Enable(uint32_t item, bool enabled) const {
    if (enabled) {
      manager->SetStateBits(group, item, kUIStateEnabled, 1);
    } else {
      manager->ClearStateBits(group, item, kUIStateEnabled, 1);
    }
  }
};

// The shape group of a manager; false when the manager has none.
inline bool FindShapePanel(IOrvUIManager* manager, ShapePanel* panel) {
  int32_t index = -1;
  if (!manager || manager->FindGroup(&GUID_UIDocument, &index) != S_OK || index < 0) return false;
  *panel = {manager, static_cast<uint32_t>(index)};
  return true;
}

// Shows an object's data in the shape group (`show(panel)`) while the selection is active and
// holds just that one item, not quietly, and the document has a UI manager with the group: S_OK
// then, S_FALSE otherwise.
template <typename Show>
HRESULT ShowInShapePanel(IOrvDocument* document, IOrvSelection* selection, int active, Show show) {
  const tagSELECTIONINFO* info = nullptr;
  if (!active || !selection || FAILED(selection->GetInfo(&info)) || !info) return S_FALSE;
  if (info->top_level != 1 || info->quiet) return S_FALSE;
  IOrvUIManager* manager = nullptr;
  if (!document || FAILED(document->GetUIManager(&manager)) || !manager) return S_FALSE;
  ShapePanel panel{};
  const bool found = FindShapePanel(manager, &panel);
  if (found) show(panel);
  manager->Release();
  return found ? S_OK : S_FALSE;
}
