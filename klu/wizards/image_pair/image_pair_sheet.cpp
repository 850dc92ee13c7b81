// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/image_pair/image_pair_sheet.h"

#include "kba/folder_api.h"
#include "klu/browser/task_wizard_launch.h"

namespace {

// Puts the wizard together and connects it to the browser's command. A runner registered during
// static initialization opens the sheet modally; the sheet owns the five pages and the one record
// they share, and frees the record's images when it is destroyed.
constexpr UINT kCaptionText = 100;
constexpr wchar_t kKey[] = L"Dialogs\\RQD";
constexpr UINT kOptions = kExtWizardHeader | kExtWizardResizable | kExtWizardProgress;
constexpr int kImagePairCommand = 10056;

// The initializer runs for its side effect, the registration; the value itself carries no
// information.
const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kImagePairCommand, [](const TaskWizardLaunch& launch) {
    return RunImagePairWizard(launch.parent, launch.context, launch.folder);
  });
  return true;
}();

}  // namespace

CRQDSheet::CRQDSheet(CWnd* parent, tagKdaContext* context, IKdaFolder* folder)
    : CExtWizard(kCaptionText, parent, 0, kKey, kOptions) {
  m_pContext = context;
  m_pSourceFolder = folder;
  // The folder stays the caller's, so the destructor closes it only if this flag has been set
  // since.
  m_bFolderOwned = FALSE;
  imagePage.SetRegistryKey(kKey);
  imagePage.SetHelpTopic(kImagePairCommand);
  finishPage.registryKey = kKey;
  data.Init();
  // The order of these calls is the order of the wizard's steps.
  AddPage(&startPage);
  AddPage(&imagePage);
  AddPage(&pointsPage);
  AddPage(&pairPage);
  AddPage(&finishPage);
}

CRQDSheet::~CRQDSheet() {
  if (m_bFolderOwned && m_pSourceFolder != nullptr) KdaFolderClose(m_pSourceFolder);
  data.Free();
}

BOOL CRQDSheet::OnInitDialog() {
  // The pointers are set before the base class starts the pages, because the start page uses its
  // sheet as soon as it becomes active.
  imagePage.data = pointsPage.data = pairPage.data = finishPage.data = &data;
  startPage.sheet = pointsPage.sheet = pairPage.sheet = finishPage.sheet = this;
  return CExtWizard::OnInitDialog();
}

INT_PTR RunImagePairWizard(HWND parent, tagKdaContext* context, IKdaFolder* folder) {
  CWnd owner;
  owner.Attach(parent);
  CRQDSheet sheet(parent != nullptr ? &owner : nullptr, context, folder);
  const INT_PTR result = sheet.DoModal();
  // The wrapper only borrows the browser's window and lets go of it before leaving scope.
  owner.Detach();
  return result;
}
