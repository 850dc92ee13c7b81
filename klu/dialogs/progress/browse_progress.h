// SPDX-License-Identifier: GPL-3.0-or-later
// The small progress window of work that runs on the user-interface thread in steps: a status
// line with a "position/steps" counter, a bar and Cancel. Every step dispatches the window's
// own messages and the paint messages of the thread, so the window answers while the caller's
// loop runs; Cancel only marks the window, and the caller asks after each step.
#pragma once

#include <string>

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxprogress.h"

class CBrowseProgress : public CDialog {
 public:
  static constexpr UINT kTemplate = 3264;
  static constexpr int kBarId = 3265, kStatusId = 22679;

  CBrowseProgress();
  // Makes the window over the parent, centred on its client area, and keeps the status
  // template, whose first "%s" takes the counter (and the second a step's own text).
  BOOL Create(CWnd* parent, const wchar_t* statusTemplate);
  BOOL CreateWithTitle(CWnd* parent, UINT templateId);
  // The caption, kept for a window made later.
  void SetText(const wchar_t* caption);
  void SetTextId(UINT id);
  // The number of steps (0: counting without a known total); the position starts again.
  void SetRange(int count);
  void Step();
  void StepWithTextW(const wchar_t* text);
  // The status becomes the text as it stands.
  void StepWithStatus(const wchar_t* text);
  bool IsCancelled() const { return cancelled_; }
  int Position() const { return position_; }

  BOOL OnInitDialog() override;
  void OnCancel() override;

 private:
  void Advance();
  void SetStatus(const std::wstring& status);
  void DispatchMessages();

  CStatic status_;
  CProgressCtrl bar_;
  bool cancelled_ = false;
  std::wstring caption_;
  int range_ = 1, position_ = 0;
  std::wstring template_;
};

// Shows a window made hidden (the progress once its caption and range are set).
void ShowWindowNormal(CWnd* window);
