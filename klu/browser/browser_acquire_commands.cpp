// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands that bring images in: the JPEG streams found in files of any kind and
// the images of PDF files, taken from the selected files or, with nothing selected, from the
// files chosen in an open dialog, into the acquire-images dialog with the current folder; the
// clipboard's picture as a new editor image; screen capture over the current folder; and the
// scan through the main frame's scanner bridge into files of the current folder or a PDF; and
// the import from a camera or memory card, after which the browser shows where the photos went.
#include <memory>
#include <string>
#include <vector>

#include "klu/acquire/acquire_from_pdf_dialog.h"
#include "klu/acquire/capture/screen_capture_command.h"
#include "klu/acquire/import/disk_device_dialog.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
#include "klu/browser/operations/clipboard_operations.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/ole.h"

namespace {

constexpr UINT kScreenCaptureCommand = 10006, kJPEGStreamsCommand = 10009, kPDFImagesCommand = 10010;
constexpr UINT kScanCommand = 10011, kImportCommand = 10008;
constexpr UINT kFilesFilter = 30587, kPDFFilesFilter = 30593;
constexpr DWORD kChosenPathsSize = 102400;

// The filter text without the separators at its end.
std::wstring FilterEntries(UINT id) {
  std::wstring text = LoadText(id);
  while (!text.empty() && text.back() == L'|') text.pop_back();
  return text;
}

// The files chosen in a multiple-choice open dialog over the folder; empty when cancelled.
std::vector<std::wstring> ChooseSources(CWnd* owner, UINT command, const wchar_t* folder) {
  std::wstring filter = FilterEntries(kFilesFilter) + L"||";
  if (command == kPDFImagesCommand) filter = FilterEntries(kPDFFilesFilter) + L"|" + filter;
  CFileDialog dialog(TRUE, nullptr, nullptr,
                     OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER |
                         OFN_ENABLESIZING,
                     filter.c_str(), owner);
  auto chosen = std::make_unique<wchar_t[]>(kChosenPathsSize);
  dialog.m_ofn.lpstrFile = chosen.get();
  dialog.m_ofn.nMaxFile = kChosenPathsSize;
  dialog.m_ofn.lpstrInitialDir = folder;
  std::vector<std::wstring> paths;
  if (dialog.DoModal() != IDOK) return paths;
  for (POSITION at = dialog.GetStartPosition(); at != nullptr;) paths.emplace_back(dialog.GetNextPathName(at).GetString());
  return paths;
}

// The clipboard as a data object goes to the main frame, which opens it in a new editor tab.
void OpenClipboardInEditor() {
  kp::ComPtr<IDataObject> data;
  IBrowserModuleHost* host = GetBrowserModuleHost();
  if (host != nullptr && SUCCEEDED(OleGetClipboard(data.Put())) && data) host->PasteAsNewEditorImage(data.Get());
}

}  // namespace

void CKluBrowser::ImportFromDevice(const wchar_t* folder) {
  std::wstring imported;
  const auto import = [&] { OpenImportDialog(this, nullptr, folder, FALSE, &imported); };
  if (IBrowserModuleHost* host = GetBrowserModuleHost()) {
    host->WhileVolumeOffersWait(import);
  } else {
    import();
  }
  if (!imported.empty()) m_folder.OpenPathText(0, imported.c_str(), nullptr);
}

BOOL CKluBrowser::OnAcquireCommand(UINT id) {
  if (id == kNewImageFromClipboardCommand) {
    OpenClipboardInEditor();
    return TRUE;
  }
  if (id != kScreenCaptureCommand && id != kJPEGStreamsCommand && id != kPDFImagesCommand && id != kScanCommand &&
      id != kImportCommand) {
    return FALSE;
  }
  wchar_t current[MAX_PATH] = {};
  GetCurrentFolderText(current, MAX_PATH);
  if (id == kImportCommand) {
    ImportFromDevice(current);
    return TRUE;
  }
  if (id == kScanCommand) {
    if (IBrowserModuleHost* host = GetBrowserModuleHost()) host->ScanIntoFolder(this, current);
    return TRUE;
  }
  std::wstring folder = current;
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  if (id == kScreenCaptureCommand) {
    IBrowserModuleHost* host = GetBrowserModuleHost();
    CScreenCaptureController* capture = host != nullptr ? host->GetScreenCaptureController() : nullptr;
    if (capture != nullptr) RunScreenCaptureCommand(this, folder.c_str(), *capture);
    return TRUE;
  }
  ItemPathCriteria criteria;
  criteria.needSelection = true;
  criteria.anyFile = true;
  criteria.targetPaths = true;
  std::vector<std::wstring> sources;
  CollectItemPaths(sources, true, criteria);
  if (sources.empty()) sources = ChooseSources(this, id, current);
  if (sources.empty()) return TRUE;
  CAcquireFromPDF dialog(this, folder.c_str(), sources,
                         id == kJPEGStreamsCommand ? CAcquireFromPDF::kJPEGMode : CAcquireFromPDF::kPDFMode);
  dialog.DoModal();
  return TRUE;
}
