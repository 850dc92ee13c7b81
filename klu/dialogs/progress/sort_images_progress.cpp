// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/progress/sort_images_progress.h"

#include <cmath>

#include "klu/dialogs/progress/window_placement.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

// Drives a modeless progress dialog one step at a time. SetRange resets the count, then each Step
// advances it, refreshes the bar and texts, and dispatches waiting messages. A Cancel click
// handled there only sets a flag, so the caller must check IsCancelled between steps.
std::wstring FormatDuration(double seconds) {
  // Rounding comes before the split, so 59.5 gives 00:01:00 and not 00:00:60; negative times
  // become zero.
  const long long whole = std::llround(std::max(0.0, seconds));
  return kp::FormatW(L"%02i:%02i:%02i", static_cast<int>(whole / 3600), static_cast<int>(whole / 60 % 60),
                     static_cast<int>(whole % 60));
}

CSortImagesProgress::CSortImagesProgress() : CDialog(kTemplate) {}

BOOL CSortImagesProgress::Create(CWnd* parent) {
  if (!CDialog::Create(kTemplate, parent)) return FALSE;
  CentreOverClientArea(m_hWnd, parent ? parent->m_hWnd : nullptr);
  return TRUE;
}

BOOL CSortImagesProgress::OnInitDialog() {
  CDialog::OnInitDialog();
  // Applies a title that was set before the window existed.
  if (!m_title.empty()) ::SetWindowTextW(m_hWnd, m_title.c_str());
  // FALSE tells the dialog manager not to set the focus.
  return FALSE;
}

void CSortImagesProgress::SetTitle(const wchar_t* title) {
  m_title = title ? title : L"";
  if (m_hWnd) ::SetWindowTextW(m_hWnd, m_title.c_str());
}

void CSortImagesProgress::SetRange(int steps) {
  m_nSteps = steps;
  m_nStep = 0;
  // Before Create only the counts are kept, and OnInitDialog does not send the range later.
  if (m_hWnd) ::SendDlgItemMessageW(m_hWnd, kBarId, PBM_SETRANGE32, 0, steps);
}

void CSortImagesProgress::Step(const wchar_t* item, double elapsedSeconds, double remainingSeconds) {
  if (m_nStep == m_nSteps || !m_hWnd) return;
  ++m_nStep;
  ::SendDlgItemMessageW(m_hWnd, kBarId, PBM_SETPOS, static_cast<WPARAM>(m_nStep), 0);
  ::SetDlgItemTextW(m_hWnd, kItemId, item ? item : L"");
  ::SetDlgItemTextW(m_hWnd, kElapsedId, FormatDuration(elapsedSeconds).c_str());
  ::SetDlgItemTextW(m_hWnd, kRemainingId, FormatDuration(remainingSeconds).c_str());
  ::SetDlgItemTextW(m_hWnd, kCounterId, kp::FormatW(L"%i / %i", m_nStep, m_nSteps).c_str());
  ::UpdateWindow(m_hWnd);
  PumpMessages(m_hWnd, 0, 0);
  PumpMessages(nullptr, WM_PAINT, WM_PAINT);
}

// The base handler is not called, since it would end the dialog while steps are still running.
void CSortImagesProgress::OnCancel() { m_bCancel = TRUE; }
