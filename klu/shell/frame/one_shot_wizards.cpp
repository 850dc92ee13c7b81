// SPDX-License-Identifier: GPL-3.0-or-later
// The wizards that a one-shot start of the program runs instead of opening a module: the
// anaglyph wizard, and the print-publishing and HTML gallery wizards on a prepared folder.
#include "kba/folder_api.h"
#include "klu/publish/publish_wizards.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/utils/wait_cursor.h"
#include "klu/utils/app_media_context.h"
#include "klu/wizards/anaglyph_sheet.h"
#include "platform/ui/user.h"

namespace {

// What the publishing wizards show of a folder: the kinds of filter 12.
constexpr uint32_t kPublishFilter = 12;
constexpr int kAnaglyphMode = 7;
constexpr int kPublishPageSet = 19;
constexpr int kHtmlPublishPageSet = 3;

// Runs the wizard on the folder of the path, opened from the folder model with the publishing
// filter and listed anew (no folder without a path); nothing when the path opens no folder.
template <typename Run>
void WithPublishFolder(const wchar_t* path, Run run) {
  if (path == nullptr || *path == L'\0') {
    run(nullptr);
    return;
  }
  IUnknown* folder = KdaFolderOpenFromPathW(GetAppMediaContext(), path);
  if (folder == nullptr) return;
  KdaFolderSetFilter(folder, kPublishFilter);
  KdaFolderForceRescan(folder);
  // The folder lists what it found when it next checks for its events, which nothing else does
  // before the wizard's first page shows the folder's photos: now.
  if (const kp::ComPtr<IKdaFolder> items = FolderObject(folder)) items->CheckForEvents();
  run(folder);
  KdaFolderClose(folder);
}

}  // namespace

int CMainFrame::RunAnaglyphWizard(HWND parent) {
  const WaitCursor wait;
  CAnaglyphSheet sheet(CWnd::FromHandle(parent), 0, L"Dialogs\\Anaglyph", kAnaglyphMode, GetAppMediaContext(), 0);
  sheet.DoModal();
  return 0;
}

int CMainFrame::RunPublishWizard(HWND parent, const wchar_t* folder, const wchar_t* output) {
  const WaitCursor wait;
  WithPublishFolder(folder, [&](IUnknown* opened) {
    CPublishWizard wizard(CWnd::FromHandle(parent), 0, L"Dialogs\\Publish", kPublishPageSet, GetAppMediaContext(),
                          opened, output, -1);
    wizard.DoModal();
  });
  return 0;
}

int CMainFrame::RunHtmlPublishWizard(HWND parent, const wchar_t* folder) {
  const WaitCursor wait;
  WithPublishFolder(folder, [&](IUnknown* opened) {
    CHtmlPublishWizard wizard(CWnd::FromHandle(parent), 0, L"Dialogs\\HTMLPublish", kHtmlPublishPageSet,
                              GetAppMediaContext(), opened, 0, 0);
    wizard.DoModal();
  });
  return 0;
}
