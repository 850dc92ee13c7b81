// SPDX-License-Identifier: GPL-3.0-or-later
// How a viewer builds its list of images: from a file with its folder, from the browser's folder
// or from one item, then shows its windows.
#include <filesystem>
#include <utility>

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/viewer/slide_show_progress.h"
#include "klu/viewer/slide_show_sheet.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/styles.h"
#include "platform/win/text.h"

namespace {

// The folder filter and the sort order a file's folder is listed with.
constexpr uint32_t kFileFolderFilter = 60;
constexpr int32_t kFileFolderSort = 2;
constexpr uint32_t kItemAccess = 5;
constexpr UINT kNoFileSelectedText = 31453;

// A file shown from the web cache is not walked with its folder.
bool IsInWebCache(const std::wstring& path) {
  return path.find(L"\\Temporary Internet Files\\") != std::wstring::npos ||
         path.find(L"/Temporary Internet Files/") != std::wstring::npos;
}

// Whether any selected node of the folder is a file.
bool HasSelectedFile(IKdaFolder* folder) {
  kp::ComPtr<IKdaFolderEnum> nodes;
  if (FAILED(folder->EnumItems(KDA_LIST_SELECTION, TRUE, nodes.Put())) || !nodes) return false;
  KDAITEM node = nullptr;
  while (nodes->HasMore() && nodes->Next(&node) == S_OK && node) {
    kp::ComPtr<IKdaItem> item;
    int32_t kind = 0;
    if (SUCCEEDED(folder->GetItem(node, item.Put(), kItemAccess)) && item && SUCCEEDED(item->GetKind(&kind)) &&
        kind == KDA_KIND_FILE) {
      return true;
    }
  }
  return false;
}

// The item the settings sheet's caption templates are shown with: the coordinator's sample
// photo, or else the folder's first.
kp::ComPtr<IKdaItem> SampleItem(IKdaFolder* folder) {
  kp::ComPtr<IKdaItem> item;
  CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator && coordinator->GetSampleMediaItem(item.Put())) return item;
  KDAITEM node = nullptr;
  KDAPOSITION position = nullptr;
  if (folder && SUCCEEDED(folder->GetNextItem(&node, &position, KDA_LIST_ITEMS)) && node) {
    folder->GetItem(node, item.Put(), kItemAccess);
  }
  return item;
}

}  // namespace

BOOL CKluViewer::OpenPath(const wchar_t* path, BOOL showSettings) {
  if (path == nullptr || *path == L'\0') {
    hasFile = FALSE;
    ShowWindows(nullptr);
    return TRUE;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(kp::WideToUtf8(path), error)) return FALSE;
  return OpenFile(path, showSettings);
}

BOOL CKluViewer::OpenFile(const wchar_t* path, BOOL showSettings) {
  // A file that cannot be opened, or a cancel, leaves the photo shown before.
  const std::wstring earlierPath = currentPath;
  const BOOL earlierHasFile = hasFile;
  const BOOL earlierSingleFile = singleFile;
  const BOOL shown = ListFileFolder(path, showSettings);
  if (!shown) {
    currentPath = earlierPath;
    hasFile = earlierHasFile;
    singleFile = earlierSingleFile;
  }
  return shown;
}

BOOL CKluViewer::ListFileFolder(const wchar_t* path, BOOL showSettings) {
  hasFile = TRUE;
  currentPath = path;
  singleFile = IsInWebCache(currentPath);
  if (singleFile) return BuildImageList(nullptr, showSettings, TRUE, nullptr, nullptr);
  const std::filesystem::path file(kp::WideToUtf8(currentPath));
  const std::wstring folderPath = kp::Utf8ToWide((file.parent_path() / "").string());
  IUnknown* folder = KdaFolderOpenFromPathW(GetAppMediaContext(), folderPath.c_str());
  if (!folder) return FALSE;
  KdaFolderSetFilter(folder, kFileFolderFilter);
  const kp::ComPtr<IKdaFolder> object = FolderObject(folder);
  if (object) object->SetSortMode(kFileFolderSort);
  KdaFolderSetChangeScanning(folder, 1);
  SettleFolder(folder);
  if (object) {
    object->DeselectAll();
    object->SelectByName(kp::Utf8ToWide(file.filename().string()).c_str());
  }
  const BOOL shown = BuildImageList(folder, showSettings, TRUE, nullptr, nullptr);
  KdaFolderClose(folder);
  return shown;
}

BOOL CKluViewer::OpenFromBrowser(CKluBrowser* browser, BOOL showSettings, BOOL allKinds, CWnd* parent) {
  if (!browser) return FALSE;
  hasFile = TRUE;
  sourceWindow = browser->GetSafeHwnd();
  return BuildImageList(browser->Folder().GetFolderHandle(), showSettings, allKinds, parent,
                        browser->Folder().GetFocusItem());
}

BOOL CKluViewer::OpenItem(IKdaItem* item) {
  kp::ComPtr<IKluPath> path;
  wchar_t text[MAX_PATH] = {};
  if (!item || FAILED(item->GetPath(path.Put())) || !path ||
      FAILED(KluGetPathStringFromShellPathObjHack(path.Get(), text, MAX_PATH))) {
    return FALSE;
  }
  singleFile = TRUE;
  hasFile = TRUE;
  currentPath = text;
  return BuildImageList(nullptr, FALSE, TRUE, nullptr, nullptr);
}

BOOL CKluViewer::ShowItemFile(IUnknown* folder, KDAITEM item) {
  const kp::ComPtr<IKdaFolder> object = folder ? FolderObject(folder) : nullptr;
  kp::ComPtr<IKdaItem> found;
  if (!object || !item || FAILED(object->GetItem(item, found.Put(), kItemAccess))) return FALSE;
  return OpenItem(found.Get());
}

BOOL CKluViewer::BuildImageList(IUnknown* folder, BOOL showSettings, BOOL allKinds, CWnd* parent, KDAITEM startNode) {
  if (singleFile) {
    // The one file takes the place of the images shown before; the strip holds their entries.
    if (slideShow.m_hWnd) slideShow.DestroyThumbStrip();
    imageList.RemoveAll();
    listWalk.listedCount = 0;
    ViewerImageEntry entry;
    if (SUCCEEDED(KluCreateShellPathFromPath(currentPath.c_str(), &entry.pathObject))) {
      wcsncpy(entry.path, currentPath.c_str(), MAX_PATH - 1);
      imageList.Append(entry);
      ++listWalk.listedCount;
    }
    settings->StartIndex = 0;
  } else {
    const kp::ComPtr<IKdaFolder> object = folder ? FolderObject(folder) : nullptr;
    if (showSettings) {
      const kp::ComPtr<IKdaItem> sample = SampleItem(object.Get());
      if (!sample) return FALSE;
      CSlideshowSheet sheet(this, sample.Get(), settings.get(), FALSE, FALSE);
      if (sheet.DoModal() != IDOK) return FALSE;
    }
    if (allKinds) {
      settings->Type = kViewerListAllFiles;
      settings->SkipBitmap = settings->SkipVector = settings->SkipAudio = settings->SkipVideo = FALSE;
    }
    if (settings->Type == kViewerListSelected && (!object || !HasSelectedFile(object.Get()))) {
      AppMessageBox(m_hWnd, LoadText(kNoFileSelectedText).c_str(), MB_OK, nullptr);
      return FALSE;
    }
    if (!CollectWithProgress(folder, startNode)) return FALSE;
  }
  if (!imageList.first) {
    if (slideShowMode) return FALSE;
    hasFile = FALSE;
  }
  ShowWindows(parent);
  return TRUE;
}

BOOL CKluViewer::CollectWithProgress(IUnknown* folder, KDAITEM startNode) {
  CSlideShowProgress progress;
  progress.CreateHidden(this);
  progress.SetViewer(this);
  settings->ProgressWindow = progress.GetSafeHwnd();
  listWalk.progressWindow = progress.GetSafeHwnd();
  settings->StartIndex = -1;
  // The walk lists into a list of its own, so that a cancelled or failed walk leaves the
  // images shown so far, and the slide show on them, as they were.
  ViewerImageList walked;
  const int listed = listWalk.CollectFolder(folder, settings.get(), &walked, startNode);
  listWalk.progressWindow = nullptr;
  settings->ProgressWindow = nullptr;
  if (progress.GetSafeHwnd()) progress.DestroyWindow();
  if (!listed) return FALSE;
  // The strip holds the old list's entries; the old nodes go with `walked`.
  if (slideShow.m_hWnd) slideShow.DestroyThumbStrip();
  std::swap(imageList.first, walked.first);
  std::swap(imageList.last, walked.last);
  std::swap(imageList.hasRemoved, walked.hasRemoved);
  return TRUE;
}
