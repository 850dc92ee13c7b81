// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/import_progress.h"

// Sets up the progress window in a fixed order, caption before creation and range before showing,
// and passes its ownership to the caller.
std::unique_ptr<CBrowseProgress> OpenImportProgress(HWND owner, UINT caption, UINT status, int range) {
  if (owner == nullptr) return nullptr;
  auto progress = std::make_unique<CBrowseProgress>();
  progress->SetTextId(caption);
  if (!progress->CreateWithTitle(CWnd::FromHandle(owner), status)) return nullptr;
  progress->SetRange(range);
  ShowWindowNormal(progress.get());
  return progress;
}
