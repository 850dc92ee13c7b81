// SPDX-License-Identifier: GPL-3.0-or-later
// The question for the name of one captured file: a combo with the names used before, the
// destination folder shown beside it; OK takes the name, Cancel skips this capture, and the
// stop button ends the run.
#pragma once

#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"

class CScreenCaptureNameDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3292;
  static constexpr int kNameId = 22137, kFolderId = 22138, kStopId = 22139;
  // The answer of the stop button.
  static constexpr INT_PTR kStopRun = 3;

  // `name` holds MAX_PATH characters; `folder` is the destination the static shows.
  CScreenCaptureNameDlg(CWnd* parent, wchar_t* name, const wchar_t* folder);

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  wchar_t* name_;
  const wchar_t* folder_;
  CHistoryComboBox names_;
};
