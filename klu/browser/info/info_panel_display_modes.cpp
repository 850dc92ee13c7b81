// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/info/info_panel_display_modes.h"

#include "kba/registry.h"
#include "platform/win/registry.h"
#include "klu/browser/info/info_panel_fields.h"

namespace {

// Calls `visit` on every row that carries a display mode.
template <typename Visit>
void ForEachModeRow(Visit visit) {
  for (InfoPanelField* field = InfoPanelFields(); field->kind != kInfoFieldEnd; ++field) {
    if (field->kind != kInfoFieldGroup) visit(*field);
  }
}

}  // namespace

std::wstring InfoPanelModeValueName(const InfoPanelField& field) {
  if (field.kind == kInfoFieldToken) return field.name;
  return L"ID" + std::to_wstring(field.id);
}

// The rows' values lie under one key: read in one batch, its path is walked once for them all.
void LoadInfoPanelDisplayModes(const wchar_t* key) {
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  ForEachModeRow([key](InfoPanelField& field) {
    // Read unclamped: a value outside the modes is refused rather than bent to the nearest one.
    const int mode = KbaLoadRegIntW(key, InfoPanelModeValueName(field).c_str(), field.defaultMode, 0, 0, 0);
    const bool known = mode >= kInfoModeHidden && mode <= kInfoModeWhenNotEmpty;
    field.displayMode = known ? static_cast<BYTE>(mode) : field.defaultMode;
  });
}

void SaveInfoPanelDisplayModes(const wchar_t* key) {
  ForEachModeRow([key](const InfoPanelField& field) {
    KbaSaveRegIntW(key, InfoPanelModeValueName(field).c_str(), field.displayMode, 0);
  });
}

void ResetInfoPanelDisplayModes() {
  ForEachModeRow([](InfoPanelField& field) { field.displayMode = field.defaultMode; });
}
