// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of the sort wizard while it sorts photos into folders: a bar, the step
// counter, the photo being sorted and the time taken and left. It is modeless and takes no focus;
// each step dispatches the waiting messages so the window answers, and Cancel only marks it for
// the wizard to stop at its next step.
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/types.h"

// Whole seconds, rounded to the nearest, as "hh:mm:ss".
std::wstring FormatDuration(double seconds);

class CSortImagesProgress : public CDialog {
 public:
  static constexpr UINT kTemplate = 3348;
  static constexpr int kCounterId = 22580;
  static constexpr int kElapsedId = 22581;
  static constexpr int kItemId = 22582;
  static constexpr int kBarId = 22583;
  static constexpr int kRemainingId = 22584;

  CSortImagesProgress();

  // Makes the window and centres it over the parent's client area.
  BOOL Create(CWnd* parent);
  // Keeps the title and shows it once the window exists.
  void SetTitle(const wchar_t* title);
  // The number of steps; the current step goes back to 0.
  void SetRange(int steps);
  // Advances one step with its texts; nothing once every step is done.
  void Step(const wchar_t* item, double elapsedSeconds, double remainingSeconds);
  BOOL IsCancelled() const { return m_bCancel; }

  BOOL OnInitDialog() override;
  // Marks the window cancelled; it stays open.
  void OnCancel() override;

 private:
  int m_nSteps = 1;
  int m_nStep = 0;
  BOOL m_bCancel = FALSE;
  std::wstring m_title;
};
