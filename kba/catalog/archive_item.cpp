// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/archive_item.h"

#include <cwchar>
#include <mutex>
#include <new>
#include <string>

#include "kba/catalog/archive_entry.h"
#include "kba/catalog/archive_folders.h"
#include "kba/catalog/archive_manager.h"
#include "kba/media/item_base.h"

namespace {

constexpr int32_t kItemKindImage = 1;
constexpr int32_t kItemKindFolder = 2;
constexpr int32_t kSourceKindArchive = 8;

class CKluArchiveItem final : public CKluItem_Base {
 public:
  CKluArchiveItem(tagKdaContext* context, int32_t flags) : CKluItem_Base(context), flags_(flags) {}

  HRESULT Initialize(CKdaArchiveManager* manager, PCUIDLIST_RELATIVE list, ArchiveFolder* folder,
                     IKluPath* location);

  BOOL IsAlive() override { return entry_ != nullptr; }
  HRESULT GetPath(IKluPath** path) override;
  HRESULT GetKind(int32_t* kind) override;
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override;
  HRESULT GetFilePath(wchar_t* buffer, size_t length) override;
  HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) override;
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override;
  HRESULT GetTypeName(wchar_t* buffer, size_t length) override;
  HRESULT GetFileSize(uint32_t* low, uint32_t* high) override;
  HRESULT CommitChanges() override;
  HRESULT DiscardChanges() override;
  HRESULT GetDriveType(int32_t* driveType) override;
  HRESULT RefreshInfo() override;
  HRESULT Rename(const wchar_t* newName, BOOL checkOnly) override;

 private:
  using Lock = std::lock_guard<std::recursive_mutex>;
  bool ReadOnly() const { return (flags_ & kArchiveItemReadOnly) != 0; }

  std::recursive_mutex lock_;
  int32_t flags_;
  kp::ComPtr<CKdaArchiveManager> manager_;
  std::unique_ptr<KdaArchiveEntry> entry_;
  kp::ComPtr<ArchiveFolder> folder_;  // of a folder entry
};

HRESULT CKluArchiveItem::Initialize(CKdaArchiveManager* manager, PCUIDLIST_RELATIVE list, ArchiveFolder* folder,
                                    IKluPath* location) {
  Lock hold(lock_);
  entry_.reset();
  folder_.Reset();
  manager_.Reset();
  if (!manager || !list || !location) return E_INVALIDARG;
  if (!folder) folder = manager->browseRoot();
  ArchiveFolder* resolved = nullptr;
  const HRESULT resolution = CKdaArchiveManager::ResolveFolder(folder, list, &resolved);
  auto entry = std::make_unique<KdaArchiveEntry>();
  if (resolution != S_OK) {
    int32_t imageId = -1;
    if (CKdaArchiveManager::GetIdFromIdList(list, &imageId) != S_OK || imageId == -1) return E_FAIL;
    ADOBImageRecord row;
    if (FAILED(manager->GetImageRecord(imageId, row))) return E_FAIL;
    if (FAILED(KdaArchiveFillImageEntry(*entry, manager, row, location))) return E_FAIL;
  } else {
    if (!resolved) return E_UNEXPECTED;
    if (const HRESULT filled = KdaArchiveFillFolderEntry(*entry, resolved, location); FAILED(filled)) return filled;
    folder_ = kp::ComPtr<ArchiveFolder>(resolved);
  }
  entry_ = std::move(entry);
  manager_ = kp::ComPtr<CKdaArchiveManager>(manager);
  return S_OK;
}

HRESULT CKluArchiveItem::GetPath(IKluPath** path) {
  Lock hold(lock_);
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  if (!entry_ || !entry_->location) return E_UNEXPECTED;
  *path = entry_->location.Get();
  (*path)->AddRef();
  return S_OK;
}

HRESULT CKluArchiveItem::GetKind(int32_t* kind) {
  Lock hold(lock_);
  if (!kind) return E_INVALIDARG;
  if (!entry_) return E_UNEXPECTED;
  *kind = entry_->IsFolder() ? kItemKindFolder : kItemKindImage;
  return S_OK;
}

HRESULT CKluArchiveItem::TestFlags(uint32_t mask, uint32_t* flags) {
  Lock hold(lock_);
  if (!flags) return E_INVALIDARG;
  *flags = 0;
  if (!entry_) return E_UNEXPECTED;
  if ((mask & kArchiveItemHasKeywords) && !(mask & 0x80000000u)) {
    KdaArchiveEntryCheckKeywords(*entry_, manager_.Get());
  }
  *flags = entry_->itemFlags & mask;
  return S_OK;
}

HRESULT CKluArchiveItem::GetFilePath(wchar_t* buffer, size_t length) {
  Lock hold(lock_);
  if (!entry_) return E_UNEXPECTED;
  if (buffer && length) buffer[0] = L'\0';
  return S_FALSE;  // archive items have no file-system name
}

HRESULT CKluArchiveItem::GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) {
  Lock hold(lock_);
  if (isFile) *isFile = FALSE;
  if (!entry_) return E_UNEXPECTED;
  const int32_t pathId = entry_->IsFolder() ? (folder_ ? folder_->GetPathId() : -1) : entry_->pathId;
  std::wstring path;
  const HRESULT found = manager_->GetFolderPathOfPathId(path, pathId);
  if (!entry_->IsFolder()) {
    if (path.empty() || path.back() != L'/') path += L'/';
    path += entry_->name;
  }
  if (isFile) *isFile = (entry_->itemFlags & kArchiveItemMounted) != 0;
  KdaCopyItemText(path.c_str(), buffer, length);
  return found;
}

HRESULT CKluArchiveItem::GetDisplayName(wchar_t* buffer, size_t length) {
  Lock hold(lock_);
  if (!entry_) return E_UNEXPECTED;
  return KdaCopyItemText(entry_->name.c_str(), buffer, length) == E_INVALIDARG ? E_INVALIDARG : S_OK;
}

HRESULT CKluArchiveItem::GetTypeName(wchar_t* buffer, size_t length) {
  Lock hold(lock_);
  if (!entry_) return E_UNEXPECTED;
  if (buffer && length) buffer[0] = L'\0';
  return S_OK;
}

HRESULT CKluArchiveItem::GetFileSize(uint32_t* low, uint32_t* high) {
  Lock hold(lock_);
  if (low) *low = 0;
  if (high) *high = 0;
  if (!entry_) return E_UNEXPECTED;
  if (entry_->IsFolder()) return S_FALSE;
  if (low) *low = static_cast<uint32_t>(entry_->fileSize);
  return S_OK;
}

HRESULT CKluArchiveItem::CommitChanges() {
  Lock hold(lock_);
  if (!entry_ || ReadOnly()) return E_UNEXPECTED;
  return S_FALSE;  // keywords are written at once
}

HRESULT CKluArchiveItem::DiscardChanges() {
  Lock hold(lock_);
  if (!entry_ || ReadOnly()) return E_UNEXPECTED;
  return E_FAIL;
}

HRESULT CKluArchiveItem::GetDriveType(int32_t* driveType) {
  Lock hold(lock_);
  if (!driveType) return E_INVALIDARG;
  *driveType = kSourceKindArchive;
  return entry_ ? S_OK : E_UNEXPECTED;
}

HRESULT CKluArchiveItem::RefreshInfo() {
  Lock hold(lock_);
  return entry_ ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluArchiveItem::Rename(const wchar_t* newName, BOOL checkOnly) {
  Lock hold(lock_);
  if (!checkOnly && (!newName || !*newName)) return E_INVALIDARG;
  if (!manager_ || !entry_) return E_UNEXPECTED;
  if (!entry_->IsFolder()) return S_FALSE;  // only mediums can be renamed
  if (!folder_) return E_FAIL;
  const ArchiveFolder* parent = folder_->parent();
  if (!parent || parent->parent() || folder_->GetMediumId() == -1) return S_FALSE;
  if (checkOnly) return S_OK;
  return manager_->RenameMedium(folder_.Get(), newName);
}

}  // namespace

HRESULT KdaArchiveCreateItem(tagKdaContext* context, CKdaArchiveManager* manager, PCUIDLIST_RELATIVE list,
                             ArchiveFolder* folder, IKluPath* location, int32_t flags, IKdaItem** item) {
  if (!item) return E_INVALIDARG;
  *item = nullptr;
  auto* created = new (std::nothrow) CKluArchiveItem(context, flags);
  if (!created) return E_OUTOFMEMORY;
  kp::ComPtr<CKluArchiveItem> held(created);
  if (const HRESULT initialized = held->Initialize(manager, list, folder, location); FAILED(initialized)) {
    return initialized;
  }
  *item = held.Get();
  (*item)->AddRef();
  return S_OK;
}
