// SPDX-License-Identifier: GPL-3.0-or-later
// The browser opens its items where they belong: a photo in the viewer tab or the editor, a
// folder here or in the Manager tab's other browser, any other file with the desktop's
// default application; and it merges keywords into the selected photos.
#include <map>
#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
#include "klu/browser/drop/ctrl_drop_target.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/frame/item_file_path.h"
#include "klu/browser/frame/selection_caps.h"
#include "klu/browser/operations/item_operations.h"
#include "klu/browser/operations/shell_verbs.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/user_apps.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/process.h"
#include "klu/utils/wait_cursor.h"
#include "platform/win/file_replace.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Editing the focused photo in a window that can take it, in a new tab, and opening the
// focused item through a module tab.
constexpr UINT kEditCommand = 10029;
constexpr UINT kEditInNewTabCommand = 10030;
constexpr UINT kOpenThroughTabCommand = 10031;
// The full-screen slide shows of the folder: as set, with the settings first, and with every
// kind of file (the middle click on a photo).
constexpr UINT kSlideShowCommand = 10100;
constexpr UINT kSlideShowAllKindsCommand = 10101;
constexpr UINT kSlideShowSettingsCommand = 10102;
constexpr UINT kVideoSlideshowCommand = 10028;
// The caption of the rename dialog of a new folder.
constexpr UINT kNewFolderNameCaption = 31335;
// A browser item made for a path, as a new folder the view does not show gets one.
constexpr int32_t kShellItemForPath = 5;
// The caption of the keyword progress window.
constexpr UINT kKeywordProgressCaption = 30084;
// The item object with its flags, as the keyword merge reads it.
constexpr uint32_t kItemWithFlags = 0x80000008;

// A selected item that takes keywords: its metadata can be read and its name can be written.
bool TakesKeywords(IKdaItem* item, const std::wstring& path) {
  uint32_t flags = 0;
  return item != nullptr && SUCCEEDED(item->TestFlags(KDA_ITEM_METADATA_READABLE, &flags)) &&
         (flags & KDA_ITEM_METADATA_READABLE) != 0 && IsExifCompatibleByNameForReadAndWrite(path.c_str());
}

// The loop's windows, with the progress window only for more than one photo.
class KeywordLoopPrompts : public CBrowserFileLoopPrompts {
 public:
  explicit KeywordLoopPrompts(CWnd* owner) : CBrowserFileLoopPrompts(owner, kKeywordProgressCaption, 0) {}
  void BeginProgress(size_t steps) override {
    shown_ = steps > 1;
    if (shown_) CBrowserFileLoopPrompts::BeginProgress(steps);
  }
  bool StepProgress() override { return !shown_ || CBrowserFileLoopPrompts::StepProgress(); }
  void EndProgress() override {
    if (shown_) CBrowserFileLoopPrompts::EndProgress();
  }

 private:
  bool shown_ = false;
};

}  // namespace

std::wstring CKluBrowser::GetFocusedFilePath() const {
  wchar_t path[MAX_PATH] = {};
  return m_folder.GetFocusedFilePath(path, MAX_PATH) ? path : L"";
}

BOOL CKluBrowser::OpenItem(IKdaItem* item, BOOL inThisBrowser, BOOL fileOnly, BOOL test, BOOL viaTab) {
  int32_t kind = 0;
  if (item == nullptr || FAILED(item->GetKind(&kind))) return FALSE;
  if (kind == KDA_KIND_FILE) {
    const bool showable = CanOpenInModule(FilePathOf(item).c_str()) != FALSE;
    if (!showable && fileOnly) return FALSE;
    if (test) return TRUE;
    // Without the module tabs (a browser on its own) a photo opens with the desktop's application.
    if (showable && OpenItemInModule(item, inThisBrowser ? 1 : 0, viaTab)) return TRUE;
    return ShellExecuteItem(item, kItemVerbDefault, FALSE);
  }
  if (fileOnly || kind != KDA_KIND_FOLDER) return FALSE;
  if (test) return TRUE;
  kp::ComPtr<IKluPath> location;
  if (FAILED(item->GetPath(location.Put())) || !location) return FALSE;
  if (inThisBrowser) return m_folder.OpenPath(0, location.Get(), nullptr);
  IBrowserModuleHost* host = GetBrowserModuleHost();
  // Without the module tabs there is no other browser: the folder opens here.
  if (m_hWnd == nullptr || GetCoordinator() == nullptr || host == nullptr) {
    return m_folder.OpenPath(0, location.Get(), nullptr);
  }
  // The other browser is made beside this one (it starts on this folder) or takes the focus.
  CKluBrowser* other = host->GetOrCreateBrowser();
  return other != nullptr && other->m_folder.OpenPath(0, location.Get(), nullptr);
}

BOOL CKluBrowser::OpenFocusedItem(BOOL inThisBrowser, BOOL fileOnly, BOOL test) {
  const kp::ComPtr<IKdaItem> item = ItemOf(m_folder, m_folder.GetFocusItem());
  return item ? OpenItem(item.Get(), inThisBrowser, fileOnly, test, FALSE) : FALSE;
}

BOOL CKluBrowser::OpenFocusedInModule(int module, BOOL test) {
  const std::wstring path = GetFocusedFilePath();
  if (path.empty() || !CanOpenInModule(path.c_str())) return FALSE;
  IBrowserModuleHost* host = GetBrowserModuleHost();
  if (!test && m_hWnd != nullptr && ::IsWindow(m_hWnd) && host != nullptr) host->OpenDocument(path.c_str(), module, this);
  return TRUE;
}

BOOL CKluBrowser::OpenItemInModule(IKdaItem* item, int module, BOOL viaTab) {
  const CKluCoordinator* coordinator = GetCoordinator();
  IBrowserModuleHost* host = GetBrowserModuleHost();
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd) || coordinator == nullptr || host == nullptr) return FALSE;
  if (viaTab && coordinator->GetBrowseViewerType() == 0) {
    host->ShowActiveInViewer(module);
    return TRUE;
  }
  const std::wstring path = FilePathOf(item);
  return !path.empty() && host->OpenDocument(path.c_str(), module, this);
}

BOOL CKluBrowser::AddKeywordsToSelection(BOOL test, const wchar_t* keywords) {
  constexpr uint32_t kNeeded = item_caps::kMetadataReadable | item_caps::kMetadataWritableName;
  if (!m_folder.HasFolder() || (m_folder.GetSelectionCaps().capsSelected & kNeeded) != kNeeded) return FALSE;
  if (test) return TRUE;
  if (keywords == nullptr || *keywords == L'\0') return FALSE;
  const WaitCursor wait;
  std::vector<std::wstring> paths;
  std::map<std::wstring, kp::ComPtr<IKdaItem>> items;
  for (KDAITEM node : m_folder.GetItemArray(KDA_LIST_SELECTION_ORDERED)) {
    kp::ComPtr<IKdaItem> item;
    if (FAILED(m_folder.GetFolder()->GetItem(node, item.Put(), kItemWithFlags)) || !item) continue;
    const std::wstring path = FilePathOf(item.Get());
    if (!TakesKeywords(item.Get(), path)) continue;
    if (items.emplace(path, item).second) paths.push_back(path);
  }
  KeywordLoopPrompts prompts(this);
  // A photo that does not take them is asked about with abort, retry and ignore; retry merges again.
  RunPerFileLoop(paths, {.askOnFailure = true}, prompts, [&](const std::wstring& path) {
    IKdaItem* item = items.at(path).Get();
    return MergeItemKeywords(keywords, item, [](const std::wstring&) { return IDIGNORE; }) != FALSE;
  });
  return TRUE;
}

std::vector<FileApplication> CKluBrowser::UserApplicationsOfSelection() const {
  const CKluCoordinator* coordinator = GetCoordinator();
  const std::vector<KDAITEM> selected = m_folder.GetItemArray(KDA_LIST_SELECTION_ORDERED);
  if (coordinator == nullptr || m_folder.GetFolder() == nullptr || selected.empty()) return {};
  CUserAppList list;
  coordinator->GetUserApps(list);
  const UserApp* found[kUserAppsPerExtension] = {};
  int count = static_cast<int>(kUserAppsPerExtension);
  // Only the first selected file is asked about.
  if (!list.GetAppsForItems(m_folder.GetFolder(), selected.data(), 1, found, &count)) return {};
  std::vector<FileApplication> applications;
  for (int i = 0; i < count; ++i) applications.push_back({found[i]->name, found[i]->path});
  return applications;
}

BOOL CKluBrowser::CreateNewFolder(BOOL test, int kind) {
  if (IsAlbumKind(kind)) return CreateNewAlbum(test, kind);
  std::wstring made;
  if (!::CreateNewFolder(m_hWnd, m_folder, test, kind, &made)) return FALSE;
  if (test) return TRUE;
  NameNewFolder(made);
  return TRUE;
}

void CKluBrowser::NameNewFolder(const std::wstring& path) {
  // The thumbnails lay the new folder's cell out now, so its name can open for editing.
  m_wndThumbs.Relayout();
  if (GetFocusedFilePath() == path) {
    BeginRenameInPlace(TRUE);
  } else {
    NameHiddenNewFolder(path);
  }
}

void CKluBrowser::NameHiddenNewFolder(const std::wstring& path) {
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(GetAppMediaContext(), path.c_str(), kShellItemForPath));
  if (!item) return;
  const std::wstring files = path + L'\0';
  const std::wstring made = path.substr(path.find_last_of(L'/') + 1);
  CRenameDlg dialog(kNewFolderNameCaption, item.Get(), this);
  if (dialog.DoModal() != IDOK) {
    // Without a name the folder goes again, silently.
    RunFileOperation(nullptr, nullptr, files.c_str(), FileOperationDeletePermanently, FALSE, FALSE);
    return;
  }
  const wchar_t* name = dialog.GetNewName();
  const wchar_t* target = dialog.GetNewPath();
  if (name != nullptr && target != nullptr && made != name) {
    RunFileOperation(m_hWnd, target, files.c_str(), FileOperationRename, FALSE, FALSE);
  }
}

BOOL CKluBrowser::OnModuleCommand(UINT id) {
  switch (id) {
    case kEditCommand:
    case kEditInNewTabCommand:
      OpenFocusedInModule(id == kEditCommand ? 1 : 0, FALSE);
      return TRUE;
    case kOpenThroughTabCommand:
      if (const kp::ComPtr<IKdaItem> item = ItemOf(m_folder, m_folder.GetFocusItem())) {
        OpenItem(item.Get(), FALSE, FALSE, FALSE, TRUE);
      }
      return TRUE;
    case kSlideShowCommand:
    case kSlideShowAllKindsCommand:
    case kSlideShowSettingsCommand:
      StartSlideShow(id == kSlideShowAllKindsCommand, id == kSlideShowSettingsCommand);
      return TRUE;
    case kVideoSlideshowCommand:
      StartSlideshowMaker();
      return TRUE;
    default:
      return FALSE;
  }
}

void CKluBrowser::StartSlideshowMaker() {
  WaitCursor wait;
  ItemPathCriteria criteria;
  criteria.images = true;
  criteria.targetPaths = true;
  std::vector<std::wstring> photos;
  CollectItemPaths(photos, true, criteria);
  // The list file: each path in UTF-16 ended by a zero character, then one more; the slideshow
  // maker reads it and deletes it.
  wchar_t folder[MAX_PATH] = {}, list[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH || !GetTempFileNameW(folder, L"KmoFL", 0, list)) return;
  std::wstring text;
  for (const std::wstring& photo : photos) text += photo + L'\0';
  if (kp::ReplaceFileContent(kp::WideToUtf8(list), kp::WideToUtf16LEBytes(text, true)) != 0) return;
  CProcess maker;
  maker.strProgram = L"kmo";
  maker.dwFlags = CProcess::kProgramInFolder;
  maker.strArguments = std::wstring(L"-filelist:\"") + list + L"\"";
  if (SUCCEEDED(maker.Start())) maker.Detach();
}

BOOL CKluBrowser::StartSlideShow(BOOL allKinds, BOOL showSettings) {
  IBrowserModuleHost* host = GetBrowserModuleHost();
  if (!m_folder.HasFolder() || host == nullptr) return FALSE;
  return host->ShowFullScreenViewer(this, allKinds, showSettings);
}
