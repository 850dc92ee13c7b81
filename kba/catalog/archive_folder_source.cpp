// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/archive_folder_source.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kba/catalog/archive_filter.h"
#include "kba/folder_filter.h"
#include "kba/media/media_context.h"
#include "platform/win/text.h"

namespace {

// Lists an archive folder for the browser and keeps that listing current. Enumerate and
// CheckForChanges first call Refind, since a rebuilt view replaces its folder objects, and then
// report subfolders and image rows through List in one update batch. OnChange just notes what the
// manager announced; the next CheckForChanges turns the note into no work, an update of single
// images or a new listing. incremental_ says whether the notes are enough for that: it is set by a
// listing that was applied and cleared when notices cannot be combined.
constexpr uint32_t kFolderBit = 0x1;
constexpr uint32_t kFileKinds = 0x3E;
constexpr int32_t kNothingPending = 0;

enum class ListingMode { kAdded, kChanged };

class CKluFolderSource_Archive final : public COrvUnknown<IKluFolderSource, IID_IKluFolderSource> {
 public:
  CKluFolderSource_Archive(tagKdaContext* context, CKdaArchiveManager* manager, ArchiveFolder* folder)
      : context_(context), manager_(manager), folder_(folder), names_(NamesFromTop(folder)) {
    KdaContextAddRef(context_);
    listener_ = manager_->AddListener(&CKluFolderSource_Archive::OnChange, this);
  }
  ~CKluFolderSource_Archive() override {
    // The listener holds a bare pointer to this object, so it is removed first, while the manager
    // is still referenced; the context goes last.
    manager_->RemoveListener(listener_);
    folder_.Reset();
    manager_.Reset();
    KdaContextRelease(context_);
  }

  BOOL IsComplete() override { return TRUE; }
  HRESULT CheckForChanges(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override;
  HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override;
  HRESULT GetSearchEngine(REFIID iid, void** engine) override {
    if (!engine) return E_INVALIDARG;
    *engine = nullptr;
    if (!manager_ || !IsEqualIID(iid, IID_IKdaArchive)) return E_NOINTERFACE;
    return manager_->QueryInterface(iid, engine);
  }
  BOOL ReleaseIsQuick() override { return TRUE; }

 private:
  static void OnChange(int32_t code, intptr_t argument, void* self);
  // The names of the folders from below the top down to the folder.
  static std::vector<std::wstring> NamesFromTop(const ArchiveFolder* folder) {
    std::vector<std::wstring> names;
    // Stops at the folder without a parent, whose own name is left out: root, Disc, Photos gives
    // Disc and Photos, and the root itself gives an empty list.
    for (const ArchiveFolder* at = folder; at->parent(); at = at->parent()) names.insert(names.begin(), at->name());
    return names;
  }
  // S_OK when the folder is in the manager's current view, S_FALSE when it was replaced by its
  // namesake there, KDA_E_ARCHIVE_FOLDER_GONE when it is no longer there.
  HRESULT Refind();
  HRESULT List(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode, ListingMode mode);
  HRESULT Report(IKluFolderUpdater* updater, KluUpdateBatch* batch, IKluPath* path, ListingMode mode) {
    return mode == ListingMode::kAdded ? updater->ItemFound(batch, path, this, 0)
                                       : updater->ItemChanged(batch, path, this, 0);
  }
  void ClearPending() {
    pendingCode_ = kNothingPending;
    pendingImages_.clear();
  }

  tagKdaContext* context_;
  kp::ComPtr<CKdaArchiveManager> manager_;
  kp::ComPtr<ArchiveFolder> folder_;
  ArchiveListener* listener_ = nullptr;
  bool incremental_ = false;
  int32_t pendingCode_ = kNothingPending;
  std::vector<int32_t> pendingImages_;
  std::vector<std::wstring> names_;  // kept, since a view that is rebuilt detaches its folders
};

void CKluFolderSource_Archive::OnChange(int32_t code, intptr_t argument, void* self) {
  auto* source = static_cast<CKluFolderSource_Archive*>(self);
  try {
    if (code == kArchiveImageKeywordsChanged) {
      // A keyword notice after one of another kind does not fit into the single pending code, so
      // the next check lists the folder anew.
      if (source->pendingCode_ != kNothingPending && source->pendingCode_ != code) {
        source->incremental_ = false;
        return;
      }
      const auto id = static_cast<int32_t>(argument);
      auto& images = source->pendingImages_;
      if (std::find(images.begin(), images.end(), id) == images.end()) images.push_back(id);
      source->pendingCode_ = code;
      return;
    }
    // A notice that finds another one pending, even of the same code, gives up the incremental
    // way; only keyword notices are gathered.
    if (source->pendingCode_ != kNothingPending) {
      source->incremental_ = false;
    } else {
      source->pendingCode_ = code;
    }
  } catch (const std::bad_alloc&) {
    // Without room for the id the notice would be lost; a new listing covers it.
    source->incremental_ = false;
  }
}

// Climbs from the held folder to its top. ReleaseChildren cuts the parent links of a replaced
// tree, so a folder from an old view ends at another top than the current one; its names are then
// followed down from the new root.
HRESULT CKluFolderSource_Archive::Refind() {
  ArchiveFolder* top = manager_->browseRoot();
  if (!top) return KDA_E_ARCHIVE_FOLDER_GONE;
  const ArchiveFolder* at = folder_.Get();
  while (at->parent()) at = at->parent();
  if (at == top) return S_OK;
  ArchiveFolder* found = top;
  for (auto name = names_.begin(); name != names_.end() && found; ++name) found = found->FindChild(name->c_str());
  if (!found || (!names_.empty() && !kp::EqualsNoCase(found->name(), names_.back()))) return KDA_E_ARCHIVE_FOLDER_GONE;
  folder_ = kp::ComPtr<ArchiveFolder>(found);
  // FindChild ignores case, so the namesake may be spelled differently and the names are read
  // again.
  names_ = NamesFromTop(found);
  return S_FALSE;
}

// Every listing is applied, also an empty one, so that items gone since the last one leave.
HRESULT CKluFolderSource_Archive::List(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode,
                                       ListingMode mode) {
  if (!updater) return E_INVALIDARG;
  uint32_t kinds = kFolderBit | kFileKinds;
  std::unique_ptr<KluSqliteStatement> rows;
  bool ordered = false;
  if (filter) {
    filter->GetImageTypeMask(&kinds);
    auto* made = new (std::nothrow) CKdaArchiveFilter(context_);
    if (!made) return E_INVALIDARG;
    kp::ComPtr<CKdaArchiveFilter> archiveFilter(made);
    // The settings are copied into a separate archive filter, and it is this one that gets
    // prepared, not the caller's.
    if (const HRESULT copied = filter->CopyTo(0xFFFFFFFF, made); FAILED(copied)) return copied;
    if (const HRESULT prepared = made->Prepare(); FAILED(prepared)) return prepared;
    if (kinds & kFileKinds) {
      const ArchiveCondition* clause = made->GetWhereClause();
      // clause points into the filter object, so it is used while archiveFilter still holds that
      // object; ordered tells below whether the rows come sorted.
      rows = manager_->OpenImages(folder_.Get(), clause ? *clause : ArchiveCondition{}, sortMode, &ordered);
      // Folders that are not path folders may have no recordset, as is so for a plain
      // ArchiveFolder, so null is an error for a path folder only.
      if (!rows && folder_->IsPathFolder()) return E_FAIL;
    }
  }
  KluUpdateBatch* batch = nullptr;
  if (const HRESULT begun = updater->BeginUpdate(&batch); FAILED(begun)) return begun;
  // Must come before the first report: a found item that is reported stays, and what is not
  // reported after this mark leaves the view.
  updater->MarkAllRemoved(batch, this, 0);
  HRESULT result = S_OK;
  try {
    if (kinds & kFolderBit) {
      for (const kp::ComPtr<ArchiveFolder>& child : folder_->children()) {
        kp::ComPtr<IKluPath> path;
        if (SUCCEEDED(manager_->CreatePath(child.Get(), nullptr, path.Put()))) Report(updater, batch, path.Get(), mode);
      }
    }
    while (rows && rows->Step() == SQLITE_ROW) {
      ADOBImageRecord image;
      image.Fetch(*rows);
      if (!image.CompleteRead()) continue;
      kp::ComPtr<IKluPath> path;
      if (SUCCEEDED(manager_->CreatePathForId(folder_.Get(), image.imageId, path.Put()))) {
        Report(updater, batch, path.Get(), mode);
      }
    }
  } catch (const SqliteException& failure) {
    result = failure.code() == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL;
  }
  if (FAILED(result)) {
    updater->EndUpdate(batch, 0);
    return result;
  }
  const HRESULT ended = updater->EndUpdate(batch, ordered ? KLU_UPDATE_KEEP_ORDER : 0);
  // Only a listing that was accepted can be the base for later single updates.
  if (SUCCEEDED(ended)) {
    incremental_ = true;
    ClearPending();
  }
  return ended;
}

HRESULT CKluFolderSource_Archive::Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) {
  if (const HRESULT found = Refind(); FAILED(found)) return found;
  return List(updater, filter, sortMode, ListingMode::kAdded);
}

HRESULT CKluFolderSource_Archive::CheckForChanges(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) {
  const HRESULT found = Refind();
  if (FAILED(found)) return found;
  // There is no usable base, or the folder is another object: earlier notes no longer fit, so
  // everything is listed.
  if (!incremental_ || found == S_FALSE) {
    ClearPending();
    return List(updater, filter, sortMode, ListingMode::kAdded);
  }
  const int32_t code = pendingCode_;
  HRESULT result = S_FALSE;
  if (code == kArchiveMountChanged) {
    result = List(updater, filter, sortMode, ListingMode::kChanged);
  } else if (code == kArchiveImageKeywordsChanged && !pendingImages_.empty() && updater) {
    // Only the noted images are reported. MarkAllRemoved is not called here, as it would take the
    // unreported items out of the view.
    KluUpdateBatch* batch = nullptr;
    result = updater->BeginUpdate(&batch);
    if (SUCCEEDED(result)) {
      for (const int32_t id : pendingImages_) {
        kp::ComPtr<IKluPath> path;
        if (SUCCEEDED(manager_->CreatePathForId(folder_.Get(), id, path.Put()))) {
          updater->ItemChanged(batch, path.Get(), this, 0);
        }
      }
      result = updater->EndUpdate(batch, 0);
    }
  } else if (code != kNothingPending && code != kArchiveImageKeywordsChanged && code != kArchiveLargePreviewsRemoved) {
    // The other notices lead to a full listing. Removed large previews, like an empty note, need
    // no update and answer S_FALSE.
    result = List(updater, filter, sortMode, ListingMode::kAdded);
  }
  ClearPending();
  return result;
}

}  // namespace

HRESULT KdaArchiveCreateFolderSource(tagKdaContext* context, CKdaArchiveManager* manager, ArchiveFolder* folder,
                                     void** out) {
  if (out) *out = nullptr;
  if (!context || !manager || !folder || !out) return E_INVALIDARG;
  auto* made = new (std::nothrow) CKluFolderSource_Archive(context, manager, folder);
  if (!made) return E_OUTOFMEMORY;
  // held keeps the object during QueryInterface, which gives the caller a reference of its own; if
  // that fails, the object goes away with held.
  kp::ComPtr<CKluFolderSource_Archive> held(made);
  return made->QueryInterface(IID_IKluFolderSource, out);
}

CKdaArchiveManager* KdaArchiveOpenForFolder(tagKdaContext* context, const wchar_t* folder, PCIDLIST_ABSOLUTE list) {
  if (!context || !folder || !*folder) return nullptr;
  CKdaArchiveManager* manager = KdaArchiveGetManager(context, list, KdaArchiveDatabasePath(folder).c_str());
  // The caller owns this reference and must release it.
  if (manager) manager->AddRef();
  return manager;
}
