// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of the photos chosen in the browser: how they are distributed over the values
// of one metadata field, as bars, a pie or (with all settings shown) a timeline. The dialog
// reads the photos and changes nothing in them; its choices are remembered.
#pragma once

#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/dialogs/statistics/statistics_ctrl.h"

struct IKdaItem;

class CStatisticsDlg : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3358;
  static constexpr int kCountLabelId = 22663;
  static constexpr int kGraphPlaceholderId = 22682;
  static constexpr int kGraphKindId = 22686;
  static constexpr int kDataId = 22687;
  static constexpr int kSortId = 22688;
  static constexpr int kCountId = 22689;

  explicit CStatisticsDlg(CWnd* parent);

  BOOL OnInitDialog() override;

  // The caller's photos, alive while the dialog runs; at least one.
  IKdaItem* const* items = nullptr;
  int itemCount = 0;

  int m_nData = 17;
  int m_nGraph = 1;
  int m_nCount = 10;
  int m_nSort = 0;

  CStatisticsCtrl& Graph() { return graph_; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillDataCombo();
  void LoadSettings();
  void SaveSettings();
  void Recompute();

  CStatisticsCtrl graph_;
  CExtSpinEdit countEdit_;
};
