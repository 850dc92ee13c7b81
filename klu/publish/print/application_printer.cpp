// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/print/application_printer.h"

#include <cstring>

#include "platform/ui/afx/afxprintdlg.h"
#include "platform/win/global_memory.h"

namespace {

// A movable block holding a copy of the block's bytes; null for none.
HGLOBAL CopyOf(HGLOBAL block) {
  if (block == nullptr) return nullptr;
  const size_t size = GlobalSize(block);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  const void* from = GlobalLock(block);
  void* to = copy != nullptr ? GlobalLock(copy) : nullptr;
  if (from != nullptr && to != nullptr) std::memcpy(to, from, size);
  if (to != nullptr) GlobalUnlock(copy);
  if (from != nullptr) GlobalUnlock(block);
  if (copy != nullptr && (from == nullptr || to == nullptr)) {
    GlobalFree(copy);
    return nullptr;
  }
  return copy;
}

void Replace(HGLOBAL& kept, HGLOBAL with) {
  if (kept != nullptr) GlobalFree(kept);
  kept = with;
}

// The settings (DEVMODEW) and the printer's names (DEVNAMES) of the application's printer;
// none until a dialog was confirmed, so that the first one starts on the default printer. The
// blocks live until the end of the process, whose table of blocks frees them.
class ApplicationPrinter {
 public:

  INT_PTR Run(CPrintDialog& dialog) {
    Replace(dialog.m_pd.hDevMode, CopyOf(mode_));
    Replace(dialog.m_pd.hDevNames, CopyOf(names_));
    const INT_PTR answer = dialog.DoModal();
    if (answer == IDOK) {
      Replace(mode_, CopyOf(dialog.m_pd.hDevMode));
      Replace(names_, CopyOf(dialog.m_pd.hDevNames));
    }
    return answer;
  }

 private:
  HGLOBAL mode_ = nullptr;
  HGLOBAL names_ = nullptr;
};

ApplicationPrinter& ThePrinter() {
  static ApplicationPrinter printer;
  return printer;
}

}  // namespace

INT_PTR RunPrintSetup(CWnd* owner) {
  CPrintDialog dialog(TRUE, PD_ALLPAGES, owner);
  return ThePrinter().Run(dialog);
}

INT_PTR RunApplicationPrintDialog(CPrintDialog& dialog) { return ThePrinter().Run(dialog); }
