// SPDX-License-Identifier: GPL-3.0-or-later
// The archive manager: the one object per database file and process, its mediums with their
// mount state, its listeners, and its changes in transactions.
#include "kba/catalog/archive_manager.h"

#include <sys/stat.h>

#include <cstring>
#include <cwchar>
#include <new>

#include "kba/media/media_context.h"
#include "kba/media/media_strings.h"
#include "kba/media/removable_media.h"
#include "kba/media_events.h"
#include "kba/removable_media.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"

namespace {

// Two spellings of one database file: the same text, or the same file on disk (paths keep
// their case, so only the file system can say that two texts name one file).
bool SameDatabase(const std::wstring& a, const std::wstring& b) {
  // Equal texts match without touching the disk, even when no such file exists.
  if (a == b) return true;
  struct stat first = {};
  struct stat second = {};
  // If either file can't be examined, the two count as different. The device is compared as well
  // because an inode number is unique only within one file system.
  return stat(kp::WideToUtf8(a).c_str(), &first) == 0 && stat(kp::WideToUtf8(b).c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Made on first use, so it is ready whenever the first manager is constructed. The pointers hold
// no reference: the constructor adds an entry and the destructor must take it out.
std::vector<CKdaArchiveManager*>& Managers() {
  static std::vector<CKdaArchiveManager*> managers;
  return managers;
}

}  // namespace

CKdaArchiveManager::CKdaArchiveManager(tagKdaContext* context) : context_(context) {
  if (context_) KdaContextAddRef(context_);
  // The manager is listed before it has a database; Find passes over it until it is open.
  Managers().push_back(this);
  if (context_) {
    // The callback receives this object as a bare pointer, so the destructor has to withdraw the
    // notify before the object is gone.
    mediumNotify_ = KdaNotifyCreateFromCallback(context_, &CKdaArchiveManager::OnMediumNotify, this);
    if (mediumNotify_) KdaMediumAddNotify(mediumNotify_);
  }
}

CKdaArchiveManager::~CKdaArchiveManager() {
  CloseAll();
  if (mediumNotify_) {
    KdaMediumRemoveNotify(mediumNotify_);
    KdaNotifyClose(mediumNotify_);
  }
  std::erase(Managers(), this);
  // Released last, because the notify closed above was created on this context.
  if (context_) KdaContextRelease(context_);
}

CKdaArchiveManager* CKdaArchiveManager::Find(const std::wstring& databasePath) {
  for (CKdaArchiveManager* manager : Managers()) {
    if (manager->IsOpen() && !manager->databasePath_.empty() && SameDatabase(manager->databasePath_, databasePath)) {
      return manager;
    }
  }
  return nullptr;
}

HRESULT CKdaArchiveManager::IsReadOnly() {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  // Both answers are success codes, so a caller has to compare with S_OK; SUCCEEDED is true for a
  // writable archive too.
  return readOnly_ ? S_OK : S_FALSE;
}

HRESULT CKdaArchiveManager::GetDatabasePath(wchar_t** path) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  if (databasePath_.empty()) return S_FALSE;
  return KdaArchiveCopyText(databasePath_.c_str(), path);
}

HRESULT KdaArchiveCopyText(const wchar_t* text, wchar_t** out) {
  // The terminator is counted: "abc" needs 4 characters, which is 16 bytes where wchar_t has 4.
  const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  // `out` isn't written on this path, so a caller that wants null after a failure sets it
  // beforehand, as GetDatabasePath does.
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, text, bytes);
  *out = copy;
  return S_OK;
}

const wchar_t* CKdaArchiveManager::GetArchiveFolderPath() const {
  return main_ && !archiveFolderPath_.empty() ? archiveFolderPath_.c_str() : nullptr;
}

// ---- Mediums ----

HRESULT CKdaArchiveManager::LoadMediums(bool reload) {
  if (mediumsLoaded_ && !reload) return S_OK;
  // The old list goes before the new one is read. A failure therefore leaves it empty and not
  // marked as loaded, and the next call tries again even without `reload`.
  mediums_.clear();
  mediumsLoaded_ = false;
  if (!main_) return E_UNEXPECTED;
  try {
    KluSqliteStatement rows;
    archive_rows::Prepare(main_, "SELECT * FROM Mediums", rows);
    while (rows.Step() == SQLITE_ROW) {
      auto* medium = new ArchiveMedium();
      // Held before the row is fetched, so an exception from Fetch doesn't leak the medium.
      kp::ComPtr<ArchiveMedium> held(medium);
      medium->row.Fetch(rows);
      // A row that can't be read completely is skipped and doesn't fail the load.
      if (medium->row.CompleteRead()) mediums_.push_back(std::move(held));
    }
  } catch (const SqliteException& failure) {
    mediums_.clear();
    return failure.code() == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL;
  } catch (const std::bad_alloc&) {
    mediums_.clear();
    return E_OUTOFMEMORY;
  }
  mediumsLoaded_ = true;
  // Newly read mediums have no mount path yet. The scan reports the volumes present through
  // OnMediumNotify, and MountBySerial fills the paths in.
  if (mediumNotify_) KdaMediumScan(mediumNotify_, FALSE);
  return S_OK;
}

ArchiveMedium* CKdaArchiveManager::FindMedium(int32_t mediumId) const {
  // -1 is the id for "no medium", so callers can pass on the result of GetMediumIdOfPathId
  // unchecked.
  if (mediumId == -1) return nullptr;
  for (const kp::ComPtr<ArchiveMedium>& medium : mediums_) {
    if (medium->row.mediumId == mediumId) return medium.Get();
  }
  return nullptr;
}

void CKdaArchiveManager::MountBySerial(const std::wstring& root, DWORD serial) {
  bool changed = false;
  for (const kp::ComPtr<ArchiveMedium>& medium : mediums_) {
    // The cast compares the bits, so a serial stored as the signed value -2 matches 0xFFFFFFFE.
    // The loop doesn't stop at a match: several mediums may carry the same serial.
    if (static_cast<DWORD>(medium->row.volumeSerialNumber) == serial && medium->SetMountPath(root)) changed = true;
  }
  // One notice is sent after the loop, however many mediums changed, so listeners see the final
  // state of all of them.
  if (changed) NotifyListeners(kArchiveMountChanged, 0);
}

void CKdaArchiveManager::UnmountByRoot(const std::wstring& root) {
  bool changed = false;
  for (const kp::ComPtr<ArchiveMedium>& medium : mediums_) {
    if (medium->IsMountedOn(root)) {
      medium->ClearMountPath();
      changed = true;
    }
  }
  if (changed) NotifyListeners(kArchiveMountChanged, 0);
}

HRESULT CKdaArchiveManager::OnMediumNotify(void* self, tagKdaContext* /*context*/, int32_t code,
                                           KdaOperation* /*operation*/, void* data) {
  auto* manager = static_cast<CKdaArchiveManager*>(self);
  const auto* event = static_cast<const KdaMediumEvent*>(data);
  if (!manager || !event) return S_OK;
  // Running out of memory is turned into a result here, so the exception doesn't pass into the
  // notifier that made the call.
  try {
    if (code == KDA_MEDIUM_PRESENT) manager->MountBySerial(event->root, event->serial);
    if (code == KDA_MEDIUM_REMOVED) manager->UnmountByRoot(event->root);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// ---- Images ----

std::wstring CKdaArchiveManager::GetImageTextDescription(int32_t imageId) {
  if (imageId == -1 || !main_) return std::wstring();
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(main_, "SELECT IMG_TextDescription FROM Images WHERE IMG_ID=?", row);
    // SQLite numbers parameters from 1 but result columns from 0, hence the 1 here and the 0
    // below.
    row.BindInt(1, imageId);
    return row.Step() == SQLITE_ROW ? row.ColumnText(0) : std::wstring();
  } catch (const SqliteException&) {
    return std::wstring();
  }
}

// ---- Transactions ----

void CKdaArchiveManager::BeginTransaction() {
  // Transactions don't nest: a second begin throws and leaves the one under way untouched.
  if (!main_ || transaction_) throw SqliteException(SQLITE_MISUSE);
  transaction_ = std::make_unique<KluSqliteTransaction>(main_, kKluTransactionImmediate, nullptr);
}

// The member is emptied before the commit or rollback runs, so even when Commit throws, the next
// BeginTransaction finds no transaction in its way.
void CKdaArchiveManager::EndTransaction(bool rollback) {
  if (!transaction_) throw SqliteException(SQLITE_MISUSE);
  // Ends in any case: a failed commit is rolled back when the transaction goes.
  const std::unique_ptr<KluSqliteTransaction> transaction = std::move(transaction_);
  if (rollback) {
    transaction->Rollback();
  } else {
    transaction->Commit();
  }
}

// ---- Listeners ----

ArchiveListener* CKdaArchiveManager::AddListener(ArchiveListenerCallback callback, void* context) {
  if (!callback) return nullptr;
  try {
    // A std::list never moves its entries, so the address serves as the listener's handle until it
    // is removed. An entry added during a notice lands at the end and is still reached by the
    // running loop.
    return &listeners_.emplace_back(ArchiveListener{callback, context, false});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CKdaArchiveManager::RemoveListener(ArchiveListener* listener) {
  if (!listener) return;
  // Erasing an entry now could destroy the one NotifyListeners is standing on, so it is only
  // marked and swept out later.
  if (notifying_ > 0) {
    listener->deleted = true;
    return;
  }
  // Entries are matched by address, so the same callback registered twice counts as two listeners.
  listeners_.remove_if([listener](const ArchiveListener& entry) { return &entry == listener; });
}

void CKdaArchiveManager::NotifyListeners(int32_t code, intptr_t argument) {
  ++notifying_;
  for (const ArchiveListener& listener : listeners_) {
    if (!listener.deleted) listener.callback(code, argument, listener.context);
  }
  // Only the outermost notice sweeps. When a callback sends a notice itself, the depth goes 1, 2,
  // 1, and the outer loop is still using the list; the marked entries go once it reaches 0.
  if (--notifying_ == 0) listeners_.remove_if([](const ArchiveListener& entry) { return entry.deleted; });
}

// ---- Folder trees ----

HRESULT CKdaArchiveManager::RebuildFolders(bool reload) {
  browseRoot_.Reset();
  // The folders were built with pointers into the medium list, so the trees are dropped before
  // LoadMediums clears that list.
  if (reload) pathTree_.Reset();
  if (const HRESULT loaded = LoadMediums(reload); FAILED(loaded)) return loaded;
  if (!pathTree_) {
    if (const HRESULT built = CreatePathTree(pathTree_); FAILED(built)) return built;
  }
  // A failure here isn't returned at once: the part of the tree that was filled is still sorted
  // and completed, and the code goes back at the end.
  const HRESULT result = CreatePathTree(browseRoot_);
  try {
    // The root is missing only when it could not be allocated in CreatePathTree.
    if (!browseRoot_) browseRoot_ = kp::ComPtr<ArchiveFolder>(new ArchiveFolder(rootName_));
    // Sorted before the folder of all images is appended, which keeps that folder last;
    // GetAllImagesPath depends on this.
    browseRoot_->SortByName();
    const wchar_t* allImages = KdaMediaString(KdaMediaText::kArchiveFlatFolder);
    browseRoot_->AppendChild(new ArchiveFolder_Flat(allImages ? allImages : L""));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return result;
}

HRESULT CKdaArchiveManager::CreatePathTree(kp::ComPtr<ArchiveFolder>& root) {
  try {
    // Handed to the caller before the fill, so an error part way leaves the folders added so far.
    root = kp::ComPtr<ArchiveFolder>(new ArchiveFolder(rootName_));
    FillPathTree(-1, root.Get(), nullptr);
    return S_OK;
  } catch (const SqliteException& failure) {
    return failure.code() == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// A top-level row stands for its medium and is named with the medium's display name; a row
// whose medium is not in the list keeps its own name and has no medium. Ids are unique and
// every row has one parent, so the tree below -1 has no cycle unless a row claims the id -1,
// which is passed over.
void CKdaArchiveManager::FillPathTree(int32_t parentId, ArchiveFolder* folder, ArchiveMedium* medium) {
  if (!main_) throw SqliteException(SQLITE_MISUSE);
  KluSqliteStatement rows;
  archive_rows::Prepare(main_, "SELECT * FROM Paths WHERE PTH_ParentID=?", rows);
  rows.BindInt(1, parentId);
  // The children are collected first and visited after the statement is finalized, so the
  // recursion doesn't keep one open statement per folder level.
  std::vector<std::pair<ArchiveFolder*, ArchiveMedium*>> filled;
  while (rows.Step() == SQLITE_ROW) {
    ADOBPathRecord path;
    path.Fetch(rows);
    if (!path.CompleteRead() || path.pathId == -1) continue;
    // Only top-level rows look up their medium; everything below inherits it from the parent,
    // whatever its own row says.
    ArchiveMedium* own = parentId == -1 ? FindMedium(path.mediumId) : medium;
    const std::wstring name = parentId == -1 && own ? own->row.displayName : path.pathName;
    auto* child = new ArchiveFolder_Tree(name, path.pathId, own);
    folder->AppendChild(child);
    filled.emplace_back(child, own);
  }
  rows.Finalize();
  for (const auto& [child, own] : filled) FillPathTree(child->GetPathId(), child, own);
}

std::unique_ptr<KluSqliteStatement> CKdaArchiveManager::OpenImages(ArchiveFolder* folder,
                                                                   const ArchiveCondition& condition, int sortCode,
                                                                   bool* ordered) {
  if (ordered) *ordered = false;
  if (!main_ || !folder) return nullptr;
  const char* ordering = ArchiveOrderingOf(sortCode);
  // An unknown sort code or an empty ordering leaves `ordered` false, which tells the caller that
  // the rows come in no promised order.
  if (ordering && *ordering && ordered) *ordered = true;
  return folder->OpenRecordset(main_, condition, ordering ? ordering : "");
}
