// SPDX-License-Identifier: GPL-3.0-or-later
// The small progress windows of work that runs on the user-interface thread in steps: a status
// line with a "position/steps" counter (or a percentage over several phases), a bar and Cancel. Every step dispatches the window's
// own messages and the paint messages of the thread, so the window answers while the caller's
// loop runs; Cancel only marks the window, and the caller asks after each step.
#pragma once

#include <initializer_list>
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
  // The same with a narrow (UTF-8) text; null counts as empty.
  void StepWithTextA(const char* text);
  // The status becomes the text as it stands.
  void StepWithStatus(const wchar_t* text);
  // A new status template, shown at once with its "%s" places empty.
  void SetStatusTemplate(const wchar_t* statusTemplate);
  // Lets the window answer while a step waits on other work.
  void Answer() { DispatchMessages(); }
  bool IsCancelled() const { return cancelled_; }
  int Position() const { return position_; }

  BOOL OnInitDialog() override;
  void OnCancel() override;

 protected:
  // The status template with its "%s" places filled by the values in order.
  std::wstring FilledStatus(std::initializer_list<std::wstring> values) const;
  void SetStatus(const std::wstring& status);
  void SetBarPosition(int position);
  void DispatchMessages();

 private:
  void Advance();

  CStatic status_;
  CProgressCtrl bar_;
  bool cancelled_ = false;
  std::wstring caption_;
  int range_ = 1, position_ = 0;
  std::wstring template_;
};

// The same window for work in several phases (items, at most 16) of different numbers of
// steps: the phases share one bar of 1000 units, and the status shows the percentage done.
class CMultiProgress : public CBrowseProgress {
 public:
  static constexpr int kMaxItems = 16, kBarUnits = 1000;

  // The number of phases; the bar's range becomes its 1000 units.
  void SetItemCount(int count);
  void SetItemSteps(int index, int steps);
  void SetCurrentItem(int index);
  // One step of the current phase: the bar and the text change only when the rounded position
  // does, so that thousands of small steps cost no redrawing.
  void Step();
  // Where the bar stands, in units: each phase's share times the part of it done.
  double BarPosition() const;

 private:
  int itemCount_ = 1, current_ = 0;
  int steps_[kMaxItems] = {}, done_[kMaxItems] = {};
};

// Shows a window made hidden (the progress once its caption and range are set).
void ShowWindowNormal(CWnd* window);

// The progress callback of support-library work over a list of files, handed the progress
// window (or null): each call advances the window one step; -1 (stop) once the user cancelled,
// else 0.
int OnCopyProgress(int done, int total, void* progressWindow);
