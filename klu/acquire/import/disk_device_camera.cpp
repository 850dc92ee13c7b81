// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/disk_device_camera.h"

#include <vector>

#include "klu/acquire/import/disk_device_engine.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

// Fills a combo box with the names the engine lists and hands back the one selected at OK. Opening
// the dialog and the refresh button both go through FillCameras; OnOK copies the selection to
// chosen_ before the dialog ends, so the caller reads it after DoModal.
CDiskDeviceCamera::CDiskDeviceCamera(CWnd* parent, CDiskDeviceEngine* engine)
    : CDialog(kTemplate, parent), engine_(engine) {}

BOOL CDiskDeviceCamera::OnInitDialog() {
  CDialog::OnInitDialog();
  cameras_.SubclassDlgItem(kCamerasId, this);
  FillCameras();
  return TRUE;
}

void CDiskDeviceCamera::FillCameras() {
  cameras_.ResetContent();
  std::vector<std::wstring> names;
  if (engine_) engine_->ListCameras(&names, nullptr);
  for (const std::wstring& name : names) cameras_.AddString(name.c_str());
  // The note stands where a name would, so OK is disabled with it; otherwise OnOK would return the
  // note as a camera.
  if (names.empty()) cameras_.AddString(LoadText(kNoCameraText).c_str());
  cameras_.SetCurSel(0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !names.empty());
}

BOOL CDiskDeviceCamera::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kRefreshId && HIWORD(wParam) == BN_CLICKED) {
    FillCameras();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDiskDeviceCamera::OnOK() {
  CString text;
  const int selected = cameras_.GetCurSel();
  if (selected >= 0) cameras_.GetLBText(selected, text);
  chosen_ = text.GetString();
  EndDialog(IDOK);
}
