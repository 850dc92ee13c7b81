// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/advanced_page.h"

#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/button.h"

using namespace setup_controls;

// Moves two check boxes to and from the options record and vetoes a tick the host cannot honour.
// Clicks go through OnControl, which may clear the box again before the dependent 10-bit controls
// are enabled or greyed. Only values that differ from the start are written.
AdvancedValues CSetupAdvancedPage::FromRecord() {
  return {Options().GetOpenGlSupport() != 0, Options().GetOpenGl10BitColorSupport() != 0};
}

AdvancedValues CSetupAdvancedPage::FromControls() { return {Checked(m_hWnd, kOpenGLId), Checked(m_hWnd, kTenBitId)}; }

void CSetupAdvancedPage::Show(const AdvancedValues& values) {
  Check(m_hWnd, kOpenGLId, values.openGL);
  Check(m_hWnd, kTenBitId, values.tenBit);
  EnableControls();
}

void CSetupAdvancedPage::Store(const AdvancedValues& now, const AdvancedValues& start) {
  if (now.openGL != start.openGL) Options().SetOpenGlSupport(now.openGL);
  if (now.tenBit != start.tenBit) Options().SetOpenGl10BitColorSupport(now.tenBit);
}

void CSetupAdvancedPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return;
  // The box has already changed when the click arrives, so only ticking it asks for support;
  // unticking is always accepted.
  if (id == kOpenGLId && Checked(m_hWnd, kOpenGLId) && !Options().IsOpenGLAvailable()) Refuse(kOpenGLId, kNoOpenGLText);
  if (id == kTenBitId && Checked(m_hWnd, kTenBitId) && !Options().Is10BitColorAvailable()) {
    Refuse(kTenBitId, kNoTenBitText);
  }
  EnableControls();
}

void CSetupAdvancedPage::Refuse(int id, UINT text) {
  // Cleared before the message box, so the refused tick is gone while the message is open.
  Check(m_hWnd, id, false);
  AppMessageBox(m_hWnd, LoadText(text).c_str(), MB_OK | MB_ICONERROR, nullptr);
}

void CSetupAdvancedPage::EnableControls() {
  const BOOL openGL = Checked(m_hWnd, kOpenGLId) ? TRUE : FALSE;
  EnableDlgItem(m_hWnd, kTenBitId, openGL);
  EnableDlgItem(m_hWnd, kTenBitLabelId, openGL);
}
