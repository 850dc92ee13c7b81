// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of a connected camera for the import: the cameras' names in the order they were
// found, or a note that none is connected.
#pragma once

#include <string>

#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"

class CDiskDeviceEngine;

class CDiskDeviceCamera : public CDialog {
 public:
  static constexpr UINT kTemplate = 3070;
  static constexpr int kCamerasId = 20524, kRefreshId = 22066;
  static constexpr UINT kNoCameraText = 30243;

  CDiskDeviceCamera(CWnd* parent, CDiskDeviceEngine* engine);

  BOOL OnInitDialog() override;
  // After OK: the chosen camera's name (empty: no choice).
  const std::wstring& GetChosenName() const { return chosen_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void FillCameras();

  CDiskDeviceEngine* engine_;
  CComboBox cameras_;
  std::wstring chosen_;
};
