// SPDX-License-Identifier: GPL-3.0-or-later
// The burner's only window: it reads the project, starts the engine, shows the drive, the
// medium, the log and the progress the engine reports, and starts, cancels and closes.
#pragma once

#include <string>

#include "helpers/kdisc/burn_error.h"
#include "platform/ui/afx/afxdlg.h"

class CKRE;
class CKREVolumeConfig;

class CKdiscDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3371;
  static constexpr UINT kIcon = 100;
  static constexpr UINT kEngineMessage = 0x1343;
  static constexpr UINT_PTR kCloseTimer = 1000;
  static constexpr UINT kCloseTimerPeriod = 250;
  enum Control {
    kBurnButton = 22816, kCloseButton = 22817, kOptionCheck = 22818, kDriveList = 22819, kSpeedList = 22820,
    kInfoText = 22821, kLabelEdit = 22822, kLog = 22823, kBufferBar = 22824, kProgressBar = 22825,
    kBufferCaption = 22826, kProgressCaption = 22828, kSpeedCaption = 22829, kLabelCaption = 22830,
  };
  enum DialogState { kCancelling = 10, kClosing = 11 };
  static constexpr int kBarRange = 1000;
  static constexpr const wchar_t* kSettingsKey = L"Software\\KELVO\\Kdisc";
  static constexpr const wchar_t* kImageFolderValue = L"ISOPath";

  // Reads the project from the open file (-1: it could not be opened) and makes the settings
  // and the engine; a failure stays in the error record.
  explicit CKdiscDlg(int projectFile);
  ~CKdiscDlg() override;

  bool StartFailed() const { return m_error.Failed(); }
  int State() const { return m_nState; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static int EngineCallback(int code, const void* data, void* user);
  LRESULT OnEngineNotify(int code, const void* data);
  void OnDrives(const void* data);
  void OnMedium(const void* data);
  void OnCommandDone(const void* data);
  void OnLogLine(const char* text);
  void SetBar(int control, uint64_t total, uint64_t done);
  void OnDriveChanged();
  void OnSpeedChanged();
  void OnBurn();
  bool AskImagePath();
  bool StopBurning(bool ask);
  void OnTimer(UINT_PTR id);
  void ReleaseEngine();
  void UpdateControls();
  void UpdateInfoText();
  HWND Item(int control) const { return ::GetDlgItem(m_hWnd, control); }

  HICON m_hIcon = nullptr;
  SKREError m_error;
  CKRE* m_pEngine = nullptr;
  CKREVolumeConfig* m_pSettings = nullptr;
  int m_nState = 0;
  int m_bImageMode = 0;
  int m_bDvdVideo = 0;
  std::wstring m_strStatus;
  std::wstring m_strDrive;
  std::wstring m_strMedium;
};
