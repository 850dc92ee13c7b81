// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/shell_folder_source.h"

#include <atomic>
#include <new>
#include <vector>

#include <cwchar>

#include "kba/album.h"
#include "kba/folder_filter.h"
#include "kba/media/media_context.h"
#include "kba/media/prepared_listing.h"
#include "kba/media/removable_media.h"
#include "kba/media/shell_path.h"
#include "kba/media/util.h"
#include "platform/shell/namespace.h"
#include "platform/win/files.h"
#include "platform/win/volumes.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kDefaultKinds = 0x3F;
constexpr uint32_t kKindFolders = 0x01;
constexpr uint32_t kKindFiles = 0x3E;

bool RescanDisabledAt(const wchar_t* folder) {
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_RESCAN_DISABLED;
  return KdaAlbumGetAlbumAttrW(folder, &attributes) && attributes.rescanDisabled;
}

// Tells the removable-media watcher that the volume holding the folder is in use.
void MarkDriveInUse(const std::wstring& folder) {
  wchar_t root[MAX_PATH] = {};
  if (!GetVolumePathNameW(folder.c_str(), root, MAX_PATH)) return;
  if (const wchar_t letter = KdaMediumDriveFromRoot(root)) KdaMediumWatchDrive(letter);
}

}  // namespace

CKluFolderSource_Shell_Sync::CKluFolderSource_Shell_Sync(tagKdaContext* context, std::wstring folder,
                                                         PIDLIST_ABSOLUTE list)
    : context_(context), folder_(std::move(folder)), list_(list) {
  KdaContextAddRef(context_);
}

CKluFolderSource_Shell_Sync::~CKluFolderSource_Shell_Sync() {
  ILFree(list_);
  KdaContextRelease(context_);
}

HRESULT CKluFolderSource_Shell_Sync::Create(tagKdaContext* context, const std::wstring& folder,
                                            PCIDLIST_ABSOLUTE list, IKluFolderSource** out) {
  *out = nullptr;
  PIDLIST_ABSOLUTE kept = list ? ILClone(list) : nullptr;
  if (list && !kept) return E_OUTOFMEMORY;
  auto* source = new (std::nothrow) CKluFolderSource_Shell_Sync(context, folder, kept);
  if (!source) {
    ILFree(kept);
    return E_OUTOFMEMORY;
  }
  kp::ComPtr<IKluFolderSource> held(source);
  // The computer folder follows the volume roots that the journal reports.
  const bool computer = folder.empty() && kp::shell::IsComputerFolder(list);
  const HRESULT opened = computer ? source->OpenMonitor(L"file://", KLU_SOURCE_CHANGE_FINDS | KLU_SOURCE_VOLUME_ROOTS)
                         : folder.empty() ? S_OK
                                          : source->OpenMonitor(folder.c_str(), KLU_SOURCE_CHANGE_FINDS);
  if (FAILED(opened)) return opened;
  if (!folder.empty()) {
    MarkDriveInUse(folder);
    source->inAlbum_ = KdaAlbumIsAlbumPathW(folder.c_str()) != FALSE;
  }
  *out = held.Detach();
  return S_OK;
}

HRESULT CKluFolderSource_Shell_Sync::Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t) {
  if (const HRESULT hr = KdaContextCheckThread(context_); FAILED(hr)) return hr;
  if (!updater) return E_INVALIDARG;
  if (RescanDisabled()) return S_OK;
  KluUpdateBatch* batch = nullptr;
  if (FAILED(updater->BeginUpdate(&batch))) return S_OK;
  // Listings and change reports share one owner, the source, so a listing also settles the
  // items that a change report added.
  updater->MarkAllRemoved(batch, this, 0);
  if (const HRESULT state = FolderState(); state != S_OK) {
    updater->EndUpdate(batch, 0);
    return state;
  }
  uint32_t kinds = kDefaultKinds;
  if (filter) filter->GetImageTypeMask(&kinds);
  const bool folders = (kinds & kKindFolders) != 0;
  const bool files = (kinds & kKindFiles) != 0;
  if (folders || files) {
    if (!folder_.empty() && !(list_ && ILIsEmpty(list_))) {
      ListFileSystem(updater, batch, folders, files);
    } else {
      ListShell(updater, batch, folders, files);
    }
  }
  updater->EndUpdate(batch, 0);
  return S_OK;
}

// S_OK when the folder can be listed; KDA_E_LOCATION_GONE when it no longer exists (or a file
// took its name); the system's reason, such as E_ACCESSDENIED, when it cannot be read.
HRESULT CKluFolderSource_Shell_Sync::FolderState() const {
  if (folder_.empty()) return S_OK;
  const DWORD attributes = GetFileAttributesW(folder_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return KluIsMissingError(error) ? KDA_E_LOCATION_GONE : HRESULT_FROM_WIN32(error);
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return KDA_E_LOCATION_GONE;
  return KluFolderReadError(folder_);
}

bool CKluFolderSource_Shell_Sync::RescanDisabled() const {
  if (!inAlbum_) return false;
  std::wstring root = folder_;
  root.resize(root.size() + MAX_PATH);
  if (KdaAlbumIsolateRootW(root.data())) {
    root.resize(std::wcslen(root.c_str()));
    if (RescanDisabledAt(root.c_str())) return true;
  }
  return RescanDisabledAt(folder_.c_str());
}

void CKluFolderSource_Shell_Sync::ListFileSystem(IKluFolderUpdater* updater, KluUpdateBatch* batch, bool folders,
                                                 bool files) {
  // A listing made ahead of time is taken when nothing changed in the folder since it began. It
  // is left for the listing with files: a tree's listing of folders alone, which asks no file's
  // status, would wait for the whole of it and take it from the browser that it was made for.
  // Such a tree gets the folder's sub-folders from it instead, which it lists first.
  std::vector<KluListedEntry> entries;
  if (files ? !KluTakePreparedListing(folder_, &entries) : !KluPreparedListingFolders(folder_, &entries)) {
    KluListFolderEntries(folder_, files, std::atomic<bool>{false}, &entries);
  }
  // Whether the folder lies in an album is asked once for the listing: an entry lies in one
  // when the folder does or when it is an album root itself.
  const bool inAlbum = KdaAlbumIsAlbumPathW(folder_.c_str()) != FALSE;
  KluExpectFound(updater, batch, entries.size());
  // The paths and their items were made on the listing's worker: asked for some entries ahead,
  // their memory comes over from that thread's cache while the entries before are taken. A
  // path's own memory is asked for first, as finding its text and its item reads it.
  constexpr size_t kPathsAhead = 32;
  constexpr size_t kListedAhead = 16;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + kPathsAhead < entries.size()) {
      KdaUtilPrefetchForWrite(entries[i + kPathsAhead].path.Get(), sizeof(CKluPath_Shell));
    }
    if (i + kListedAhead < entries.size()) KluShellPathOf(entries[i + kListedAhead].path.Get())->PrefetchListed();
    const KluListedEntry& entry = entries[i];
    if (entry.IsFolder() ? !folders : !files) continue;
    KluShellPathOf(entry.path.Get())->SetListedAttributes(entry.data, inAlbum);
    updater->ItemFound(batch, entry.path.Get(), this, 0);
  }
}

void CKluFolderSource_Shell_Sync::ListShell(IKluFolderUpdater* updater, KluUpdateBatch* batch, bool folders,
                                            bool files) {
  for (PIDLIST_ABSOLUTE child : kp::shell::ShellChildren(list_, folders, files)) {
    kp::ComPtr<IKluPath> path;
    if (SUCCEEDED(KluCreateShellPathFromPidl(child, 0, path.Put()))) updater->ItemFound(batch, path.Get(), this, 0);
  }
}
