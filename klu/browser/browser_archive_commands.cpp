// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands on the offline archive, the catalogue and its plug-in commands:
// copying archived items back to disk, removing the archive's large previews or one of its
// media, scheduling the compaction of its database, choosing folders to prepare for the
// catalogue, and handing the shown items to a plug-in program (archived items are copied to
// disk first).
#include "kba/archive.h"
#include "kba/folder_filter.h"
#include "kba/registry.h"
#include "klu/browser/archive/add_medium_sheet.h"
#include "klu/browser/archive/browser_materialize.h"
#include "klu/browser/archive/preview_removal_dialog.h"
#include "klu/browser/catalogue/index_folders_dialog.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
#include "klu/dialogs/search/search_sheet.h"
#include "klu/browser/plugins/plugin_hand_over.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/plugin_menu_items.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"

namespace {

constexpr UINT kMaterializeCommand = 10059;
constexpr UINT kRemovePreviewsCommand = 10557;
constexpr UINT kCompactArchiveCommand = 10556;
constexpr UINT kRemoveMediumCommand = 10078;
constexpr UINT kCatalogueFoldersCommand = 10371;
constexpr UINT kAddMediumCommand = 10066;

constexpr UINT kAddMediumCaption = 30013;
constexpr UINT kCompactQuestion = 30930;
constexpr UINT kArchiveSearchCaption = 30270;
constexpr UINT kRemoveMediumQuestion = 30087;
constexpr UINT kMediumNotRemovedText = 47500;
// Read at the next start, which then offers the compaction.
constexpr char kCompactionKey[] = "OfflineArchiveDefragment";

// A string the archive handed out, freed with CoTaskMemFree.
std::wstring TakeArchiveText(wchar_t* text) {
  std::wstring taken = text != nullptr ? text : L"";
  CoTaskMemFree(text);
  return taken;
}
constexpr UINT kLastPluginCommand = kFirstPluginCommand + 99;

}  // namespace

const std::vector<CKLUPlugins_MenuItem>* CKluBrowser::PluginMenuItems() { return GetAppPluginMenuItems(); }

BOOL CKluBrowser::BindShownArchive(IKdaArchive** archive) {
  // The single selected item, else the folder itself.
  KDAITEM item = nullptr;
  if (m_folder.IsSingleSelection()) {
    const std::vector<KDAITEM> selected = m_folder.GetItemArray(KDA_LIST_SELECTION);
    if (!selected.empty()) item = selected.front();
  }
  void* object = nullptr;
  if (FAILED(m_folder.GetFolder()->BindItemToObject(item, IID_IKdaArchive, &object, FALSE)) || object == nullptr) {
    return FALSE;
  }
  *archive = static_cast<IKdaArchive*>(object);
  return TRUE;
}

BOOL CKluBrowser::GetArchiveObject(IKdaArchive** archive) {
  if (archive == nullptr) return FALSE;
  *archive = nullptr;
  WaitCursor wait;
  if (!m_folder.HasFolder()) return FALSE;
  if (BindShownArchive(archive)) return TRUE;
  // Away from the archive: the options' archive folder (made again when it went) is opened and
  // asked once more.
  CKluCoordinator* coordinator = GetCoordinator();
  const wchar_t* folder = coordinator != nullptr ? coordinator->GetOfflineArchiveFolder(true) : nullptr;
  if (folder == nullptr || *folder == L'\0' || !m_folder.OpenPathText(0, folder, nullptr) || !m_folder.HasFolder()) {
    return FALSE;
  }
  m_folder.GetFolder()->Refresh();
  return BindShownArchive(archive);
}

void CKluBrowser::ScheduleArchiveCompaction() {
  kp::ComPtr<IKdaArchive> archive;
  if (!GetArchiveObject(archive.Put())) return;
  if (AppMessageBoxId(GetSafeHwnd(), kCompactQuestion, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) return;
  wchar_t* database = nullptr;
  if (FAILED(archive->GetDatabasePath(&database))) return;
  const std::wstring path = TakeArchiveText(database);
  if (path.empty()) return;
  // The whole path is kept: a shortened one would name another file.
  KbaSaveRegBOOL(kCompactionKey, "DefragmentEnable", TRUE, 0);
  KbaSaveRegString(kCompactionKey, "DefragmentFile", kp::WideToUtf8(path).c_str(), 0);
}

int32_t CKluBrowser::FindShownMedium(IKdaArchive** archive) {
  if (archive != nullptr) *archive = nullptr;
  if (!m_folder.HasFolder()) return -1;
  KDAITEM item = nullptr;
  if (m_folder.HasSelection()) {
    if (!m_folder.IsSingleSelection()) return -1;
    const std::vector<KDAITEM> selected = m_folder.GetItemArray(KDA_LIST_SELECTION);
    if (selected.empty()) return -1;
    item = selected.front();
  }
  IKdaFolder* folder = m_folder.GetFolder();
  kp::ComPtr<IKluPath> location;
  kp::ComPtr<IKdaArchive> service;
  if (FAILED(folder->GetItemPath(item, location.Put())) || !location ||
      FAILED(folder->GetSearchEngine(IID_IKdaArchive, service.PutVoid())) || !service) {
    return -1;
  }
  int32_t medium = -1;
  if (FAILED(service->FindMediumOfPath(location.Get(), &medium))) return -1;
  if (medium != -1 && archive != nullptr) *archive = service.Detach();
  return medium;
}

void CKluBrowser::RemoveShownMedium() {
  kp::ComPtr<IKdaArchive> archive;
  const int32_t medium = FindShownMedium(archive.Put());
  if (medium == -1) return;
  wchar_t* taken = nullptr;
  archive->GetMediumName(medium, &taken);
  const std::wstring name = TakeArchiveText(taken);
  const std::wstring question = LoadTextFilled(kRemoveMediumQuestion, {name});
  if (AppMessageBox(GetSafeHwnd(), question.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) != IDYES) return;
  kp::ComPtr<IKluPath> root;
  if (FAILED(archive->GetRootPath(root.Put())) || !root) return;
  HRESULT removed = S_OK;
  {
    WaitCursor wait;
    // The browser leaves the medium before it goes; one it cannot leave stays.
    if (!m_folder.OpenPath(0, root.Get(), nullptr)) return;
    removed = archive->RemoveMedium(medium);
  }
  // A medium the archive kept (its database busy or read-only) is not passed over in silence.
  if (FAILED(removed)) {
    const std::wstring failure = LoadTextFilled(kMediumNotRemovedText, {name});
    AppMessageBox(GetSafeHwnd(), failure.c_str(), MB_OK | MB_ICONERROR, nullptr);
  }
}

void CKluBrowser::ShowCatalogueFolders() {
  kp::ComPtr<IKluPath> location;
  if (m_folder.HasFolder()) {
    const KDAITEM marked = m_folder.GetMarkedItem();
    const KDAITEM node = marked != nullptr ? marked : m_folder.GetFocusItem();
    kp::ComPtr<IKdaItem> item;
    int32_t kind = 0;
    if (node != nullptr && SUCCEEDED(m_folder.GetFolder()->GetItem(node, item.Put(), 0)) && item &&
        SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FOLDER) {
      item->GetPath(location.Put());
    }
    if (!location) location = m_folder.GetFolderPathObject();
  }
  CCatalogueIndexFoldersDlg dialog(this, location.Get());
  dialog.DoModal();
}

uint32_t CKluBrowser::CollectItemPaths(std::vector<std::wstring>& paths, bool materialize,
                                       const ItemPathCriteria& criteria) {
  ItemPathCriteria taken = criteria;
  taken.materialize = materialize ? ArchivedItemsMaterializer(*this) : MaterializeItems{};
  return ::CollectItemPaths({m_folder.GetPath(), m_folder.GetFolder()}, paths, taken);
}

void CKluBrowser::RunArchiveSearchDialog(IKdaArchive* archive) {
  kp::ComPtr<IKdaFilter> condition;
  condition.Attach(KdaCreateFilter(GetAppMediaContext()));
  if (!condition) return;
  if (IKdaFilter* browser = BrowserFilter()) browser->CopyTo(KDA_FILTER_ALL, condition.Get());
  SetFocus();
  CSearchSheet sheet(kArchiveSearchCaption, this, condition.Get(), nullptr, nullptr, 0, archive);
  if (sheet.DoModal() != IDOK) return;
  // The query shows in the other browser of the Manager; this one stays in the archive.
  IBrowserModuleHost* host = GetBrowserModuleHost();
  CKluBrowser* other = host != nullptr ? host->GetOrCreateBrowser() : nullptr;
  kp::ComPtr<IKluPath> images;
  if (other == nullptr || FAILED(archive->GetAllImagesPath(images.Put())) || !images) return;
  other->SetFocus();
  other->OpenQuery(images.Get(), condition.Get());
}

BOOL CKluBrowser::OnArchiveCommand(UINT id) {
  if (id == kMaterializeCommand) {
    MaterializeView();
    return TRUE;
  }
  if (id == kCompactArchiveCommand) {
    ScheduleArchiveCompaction();
    return TRUE;
  }
  if (id == kRemoveMediumCommand) {
    RemoveShownMedium();
    return TRUE;
  }
  if (id == kCatalogueFoldersCommand) {
    ShowCatalogueFolders();
    return TRUE;
  }
  if (id == kAddMediumCommand) {
    kp::ComPtr<IKdaArchive> archive;
    if (GetArchiveObject(archive.Put())) {
      CAddMediumSheet sheet(kAddMediumCaption, archive.Get(), this, 0);
      sheet.DoModal();
    }
    return TRUE;
  }
  if (id == kRemovePreviewsCommand) {
    kp::ComPtr<IKdaArchive> archive;
    if (GetArchiveObject(archive.Put())) {
      CRemovePreviewDialog dialog(this, archive.Get());
      dialog.DoModal();
    }
    return TRUE;
  }
  if (id < kFirstPluginCommand || id > kLastPluginCommand) return FALSE;
  const std::vector<CKLUPlugins_MenuItem>* plugins = PluginMenuItems();
  if (plugins == nullptr || !m_folder.HasFolder()) return TRUE;
  // The hand-over asks nothing per file; the wait cursor shows while it writes and starts.
  const WaitCursor wait;
  // Items that are not plain files (archived media) are copied to disk first.
  RunPluginCommand(*plugins, id - kFirstPluginCommand, {m_folder.GetPath(), m_folder.GetFolder()},
                   ArchivedItemsMaterializer(*this));
  return TRUE;
}
