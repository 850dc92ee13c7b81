// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that changes the browser's selection by a file-name pattern, colour labels and a
// rating: it collects and remembers the choices, and the browser applies them to its folder.
#pragma once

#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CWildcardDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3366;
  static constexpr int kResetId = 22790;
  static constexpr int kPatternId = 22791;
  static constexpr int kLabelsId = 22792;
  static constexpr int kRatingId = 22795;
  static constexpr int kActionGroup = 22803;
  // The rating-mode buttons, in the order of the modes: any, exactly, at most, at least.
  static constexpr int kModeIds[4] = {22799, 22796, 22798, 22797};
  static constexpr int kLabelCount = 10;

  // The action: 0 select only the matching items, 1 add them, 2 deselect the matching ones,
  // 3 deselect the selected ones that do not match.
  CWildcardDialog(int action, CWnd* parent);
  ~CWildcardDialog() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // After IDOK, valid while the dialog object lives.
  int GetAction() const { return m_nAction; }
  const wchar_t* GetPattern() const { return m_strPattern.GetString(); }
  // The checked labels' names as a double-zero list, or null when none is checked.
  const wchar_t* GetLabels() const { return m_pLabels; }
  int GetRatingMode() const { return m_nRatingMode; }
  int GetRating() const { return m_nRating; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void CreateModeButtons();
  void Reset();

  int m_nAction;
  int m_labelChecks[kLabelCount] = {};
  int m_nRating = 0;
  int m_nRatingMode = 0;
  CString m_strPattern;
  wchar_t* m_pLabels = nullptr;
  CHistoryComboBox m_pattern;
  CExtColorLabelCtrl m_labels;
  CExtRatingCtrl m_rating;
  CThemeToolBarButton m_modes[4];
  CToolTipCtrl m_tips;
};
