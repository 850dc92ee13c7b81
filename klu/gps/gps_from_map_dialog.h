// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog in which the user enters or picks one GPS position: typed as degrees, minutes and
// seconds, pasted, or clicked on one of the web maps of the map host. The caller sets the
// position, runs the dialog and reads the position back after IDOK. Hemisphere flags: 0 north
// or east, 1 south or west.
#pragma once

#include <string>

#include "klu/controls/float_spin.h"
#include "klu/gps/map_host.h"

class CGPSGetFromMapDlg : public CGPSExtDialog {
 public:
  static constexpr UINT kTemplate = 3184;
  static constexpr int kMapKindId = 21328, kLatitudeHemisphereId = 21070, kLongitudeHemisphereId = 21071;
  static constexpr int kCopyId = 21072, kPasteId = 21073, kFirstSpinId = 21074;

  explicit CGPSGetFromMapDlg(CWnd* parent);
  ~CGPSGetFromMapDlg() override;

  void SetLatitude(double degrees, double minutes, double seconds, int south);
  void SetLongitude(double degrees, double minutes, double seconds, int west);
  void GetLatitude(double* degrees, double* minutes, double* seconds, int* south) const;
  void GetLongitude(double* degrees, double* minutes, double* seconds, int* west) const;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void UpdateMap() override;
  void SetPositionFromMap(double latitude, double longitude) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnBrowserTitleChange(const wchar_t* title) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void SetupControls();
  // A change of the position's controls: the show button waits for the user.
  void OnPositionEdited();

  CSpinEdit m_spins[6];
  HWND m_nextViewer = nullptr;
  // Set once the controls are filled: edits before that are the dialog's own.
  bool m_bControlsReady = false;
};
