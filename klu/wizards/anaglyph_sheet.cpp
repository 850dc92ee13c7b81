// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph_sheet.h"

#include "kba/folder_api.h"
#include "kba/registry.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/dialogs/command_table/command_table.h"

namespace {

// Runs the anaglyph wizard as a modal sheet whose four pages work on one shared AnaglyphData
// record. Static initialisation registers a runner for the anaglyph command, which leads to
// RunAnaglyphWizard. The constructor prepares the record and adds the pages, OnInitDialog hands
// them their pointers to it, and the destructor frees its images.
constexpr wchar_t kSkipValue[] = L"bSkipImageSelectPage";
constexpr UINT kCaptionText = 100;
constexpr int kHeaderIcon = 123;
constexpr int kAnaglyphCommand = 10015;

const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kAnaglyphCommand, [](const TaskWizardLaunch& launch) {
    return RunAnaglyphWizard(launch.parent, launch.registryKey.c_str(), launch.flags, launch.context, launch.folder);
  });
  return true;
}();

}  // namespace

CAnaglyphSheet::CAnaglyphSheet(CWnd* parent, UINT startPage, const wchar_t* key, UINT options, tagKdaContext* context,
                               IKdaFolder* folder)
    : CExtWizard(kCaptionText, parent, startPage, key, options) {
  m_pContext = context;
  m_pSourceFolder = folder;
  // The folder is borrowed from the caller; the destructor closes it only if this flag has been
  // set since.
  m_bFolderOwned = FALSE;
  registryKey = key;
  imagePage.SetRegistryKey(key);
  imagePage.SetHelpTopic(kAnaglyphCommand);
  data.Init();
  AddPage(&imagePage);
  AddPage(&pointsPage);
  AddPage(&anaglyphPage);
  AddPage(&finishPage);
}

CAnaglyphSheet::~CAnaglyphSheet() {
  if (m_bFolderOwned && m_pSourceFolder != nullptr) KdaFolderClose(m_pSourceFolder);
  data.FreeImages();
}

BOOL CAnaglyphSheet::OnInitDialog() {
  // The pages get their pointers before the base class initialises the dialog, so page code that
  // runs there can use them.
  imagePage.data = pointsPage.data = anaglyphPage.data = finishPage.data = &data;
  pointsPage.sheet = anaglyphPage.sheet = finishPage.sheet = this;
  pointsPage.registryKey = anaglyphPage.registryKey = finishPage.registryKey = registryKey;
  m_bSkipImagePage = KbaLoadRegIntW(registryKey.GetString(), kSkipValue, 0, 0, 1, 0);
  CExtWizard::OnInitDialog();
  if (m_bSkipImagePage) {
    // Skipping still runs the image page's own Next handler; a result other than these two leaves
    // the active page as it is.
    const LRESULT next = imagePage.OnWizardNext();
    if (next == 0) SetActivePage(&pointsPage);
    if (next == static_cast<LRESULT>(kAnaglyphBuildTemplate)) SetActivePage(&anaglyphPage);
  }
  SetHeaderState(kHeaderIcon);
  const wchar_t* title = CCommandTable::GetName(kAnaglyphCommand);
  if (title != nullptr && title[0] != 0) SetWindowText(title);
  return TRUE;
}

INT_PTR RunAnaglyphWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder) {
  CWnd owner;
  owner.Attach(parent);
  CAnaglyphSheet sheet(parent != nullptr ? &owner : nullptr, 0, key, options, context, folder);
  const INT_PTR result = sheet.DoModal();
  // The handle belongs to the caller, so it is released before the CWnd wrapper is destroyed.
  owner.Detach();
  return result;
}
