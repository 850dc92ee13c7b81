// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures from a scanner through the scanner helper program: the helper is started and asked
// for its sources; one that cannot start or that offers none is told to close after the
// message. The choice of the source and the acquisition come with the scanner dialog.
#include "klu/editor/editor_view.h"
#include "klu/utils/twain_helper.h"

namespace {

constexpr UINT kHelperCannotStart = 31363, kNoScannerSources = 31362;

}  // namespace

void CKluEditorView::OnAcquireCommand(UINT) {
  CTwainHelper helper;
  if (!helper.Start(m_hWnd)) {
    ShowMessage(kHelperCannotStart);
  } else if (helper.QuerySourcesAvailable() == 0) {
    ShowMessage(kNoScannerSources);
  }
  helper.Close();
}
