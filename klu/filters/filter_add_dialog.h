// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of one filter of the registry, grouped with separators: to add an element to a
// filter dialog's chain (with its queue: an output element the chain has already is not
// offered again), or for the editor, which opens the chosen filter live (without a queue: only
// the filters offered there). The filter chosen last is selected when it opens again.
#pragma once

#include "klu/filters/filter_list_ctrl.h"
#include "platform/ui/afx/afxdlg.h"

class CFilterQueue;

class CFilterAddDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3099;
  static constexpr int kListId = 20827;
  static constexpr UINT kPathText = 30913;

  CFilterAddDialog(CWnd* parent, CFilterQueue* queue);

  // After IDOK: the chosen filter's command (0 when none).
  int GetChosenCommand() const { return chosen_; }
  CFilterListCtrl& List() { return list_; }

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void Fill();

  CFilterListCtrl list_;
  CFilterQueue* queue_ = nullptr;
  int chosen_ = 0;
};
