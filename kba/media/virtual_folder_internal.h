// SPDX-License-Identifier: GPL-3.0-or-later
// The folder object's helper objects: the delegating item callers get, the enumerator of a
// list, the updater through which sources report, and the record of an open batch.
#pragma once

#include "kba/media/filter_std.h"
#include "kba/media/record_locations.h"
#include "kba/media/virtual_folder.h"

// Passes every item operation to the wrapped item; E_UNEXPECTED without one.
class CKluVirtualFolder::DelegatingItem final : public COrvUnknown<IKdaItem, IID_IKdaItem> {
 public:
  void Wrap(IKdaItem* item) { item_ = kp::ComPtr<IKdaItem>(item); }

#define KDA_DELEGATE(name, params, args) \
  HRESULT name params override { return item_ ? item_->name args : E_UNEXPECTED; }
  KDA_DELEGATE(Clone, (IKdaItem * *clone), (clone))
  KDA_DELEGATE(AttachContext, (tagKdaContext * context), (context))
  KDA_DELEGATE(DetachContext, (), ())
  KDA_DELEGATE(GetPath, (IKluPath * *path), (path))
  KDA_DELEGATE(GetKind, (int32_t * kind), (kind))
  KDA_DELEGATE(TestFlags, (uint32_t mask, uint32_t* flags), (mask, flags))
  KDA_DELEGATE(GetFilePath, (wchar_t * buffer, size_t length), (buffer, length))
  KDA_DELEGATE(GetTargetPath, (wchar_t * buffer, size_t length, BOOL* isFile), (buffer, length, isFile))
  KDA_DELEGATE(GetDisplayName, (wchar_t * buffer, size_t length), (buffer, length))
  KDA_DELEGATE(GetTypeName, (wchar_t * buffer, size_t length), (buffer, length))
  KDA_DELEGATE(GetFileSize, (uint32_t * low, uint32_t* high), (low, high))
  KDA_DELEGATE(GetFileTimes, (FILETIME * date, FILETIME* modified), (date, modified))
  KDA_DELEGATE(GetImageInfo,
               (int32_t * imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel, uint32_t* previewFlags),
               (imageType, width, height, bitsPerPixel, previewFlags))
  KDA_DELEGATE(GetIconInfo, (int32_t * icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex),
               (icon, openIcon, overlayIcon, overlayIndex))
  KDA_DELEGATE(GetDetailValue, (void* buffer, InfoItemDetails* details), (buffer, details))
  KDA_DELEGATE(SetDetailValue, (const void* value, InfoItemDetails* details), (value, details))
  KDA_DELEGATE(CommitChanges, (), ())
  KDA_DELEGATE(DiscardChanges, (), ())
  KDA_DELEGATE(RequestImage,
               (tagKdaContext * context, int32_t loadKind, KdaNotify* notify, KdaOperation** operation),
               (context, loadKind, notify, operation))
  KDA_DELEGATE(LoadImage, (tagKdaContext * context, int32_t loadKind, KdaLoadedImage* image),
               (context, loadKind, image))
  KDA_DELEGATE(GetRating, (int32_t * rating, BOOL noRefresh), (rating, noRefresh))
  KDA_DELEGATE(GetLabel, (wchar_t * buffer, size_t length, BOOL noRefresh), (buffer, length, noRefresh))
  KDA_DELEGATE(Reconcile, (IKluPath * path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes),
               (path, replacement, parent, changes))
  KDA_DELEGATE(GetDriveType, (int32_t * driveType), (driveType))
  KDA_DELEGATE(RefreshInfo, (), ())
  KDA_DELEGATE(Rename, (const wchar_t* newName, BOOL checkOnly), (newName, checkOnly))
  KDA_DELEGATE(CheckValid, (uintptr_t reason), (reason))
  KDA_DELEGATE(CopyToFolder, (uintptr_t reason, const wchar_t* folder, wchar_t** newPath),
               (reason, folder, newPath))
  KDA_DELEGATE(GetOwnDetailValue, (void* buffer, InfoItemDetails* details, int32_t reserved),
               (buffer, details, reserved))
  KDA_DELEGATE(GetRuntimeText, (wchar_t * buffer, size_t length), (buffer, length))
#undef KDA_DELEGATE
  // The wrapped item's new object when its file changed; else this one.
  HRESULT Rebind(IKdaItem** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!item_) return E_UNEXPECTED;
    const HRESULT hr = item_->Rebind(out);
    if (hr != S_FALSE) return hr;
    (*out)->Release();
    AddRef();
    *out = this;
    return S_FALSE;
  }

 private:
  kp::ComPtr<IKdaItem> item_;
};

// The folder's own filter: preparing it (after its conditions changed) lists the folder again
// while the folder follows its location. It knows the folder without a reference; the folder
// forgets itself here when it goes, so a caller that keeps the filter longer is safe.
class CKluVirtualFolder::XFilter final : public CKdaFilterStd {
 public:
  XFilter(tagKdaContext* context, CKluVirtualFolder* folder) : CKdaFilterStd(context), folder_(folder) {}
  void ForgetFolder() { folder_ = nullptr; }

  HRESULT Prepare() override {
    const HRESULT hr = CKdaFilterStd::Prepare();
    if (folder_ && folder_->changeScanning_ != 0) folder_->Refresh();
    return hr;
  }

 private:
  CKluVirtualFolder* folder_;
};

// Walks one list of the folder; holds no reference on it.
class CKluVirtualFolder::Enumerator final : public COrvUnknown<IKdaFolderEnum, IID_IKdaFolderEnum> {
 public:
  Enumerator(CKluVirtualFolder* folder, int32_t list, BOOL forward) : folder_(folder), list_(list), forward_(forward) {}

  HRESULT Reset() override {
    current_ = nullptr;
    position_ = nullptr;
    return Fetch();
  }
  HRESULT Next(KDAITEM* item) override {
    if (!item) return E_INVALIDARG;
    *item = current_;
    if (!current_) return S_FALSE;
    Fetch();
    return S_OK;
  }
  BOOL HasMore() override { return current_ ? 1 : 0; }

 private:
  HRESULT Fetch() {
    const HRESULT hr = folder_->StepList(&current_, &position_, list_, forward_);
    if (FAILED(hr)) current_ = nullptr;
    return hr;
  }

  CKluVirtualFolder* folder_;
  int32_t list_;
  BOOL forward_;
  KDAITEM current_ = nullptr;
  KDAPOSITION position_ = nullptr;
};

// The folder's receiver of source reports; its reference count is the folder's.
class CKluVirtualFolder::XUpdater final : public IKluFolderUpdater, public IKluBatchSizing {
 public:
  explicit XUpdater(CKluVirtualFolder* folder) : folder_(folder) {}

  HRESULT QueryInterface(REFIID iid, void** object) override { return folder_->QueryInterface(iid, object); }
  ULONG AddRef() override { return folder_->AddRef(); }
  ULONG Release() override { return folder_->Release(); }

  HRESULT BeginUpdate(KluUpdateBatch** batch) override;
  HRESULT EndUpdate(KluUpdateBatch* batch, uint32_t flags) override;
  HRESULT MarkAllRemoved(KluUpdateBatch* batch, void* owner, uint32_t flags) override;
  HRESULT ItemFound(KluUpdateBatch* batch, IKluPath* path, void* owner, uint32_t flags) override;
  HRESULT ItemChanged(KluUpdateBatch* batch, IKluPath* path, void* owner, uint32_t flags) override;
  HRESULT ItemRemoved(KluUpdateBatch* batch, IKluPath* oldPath, IKluPath* newPath, uint32_t flags) override;
  HRESULT ExpectFound(KluUpdateBatch* batch, size_t count) override;

  ~XUpdater() = default;

 private:
  static Batch* BatchOf(KluUpdateBatch* batch) { return reinterpret_cast<Batch*>(batch); }

  CKluVirtualFolder* folder_;
};

// An open batch of reports.
struct CKluVirtualFolder::Batch {
  int32_t changes = 0;
  kp::ComPtr<IKdaItem> parent;
  KdaRecordLocations locations;
  // The records that MarkAllRemoved marked: a full listing is expected to name them again.
  size_t marked = 0;
  // The new records that the source's reports are expected to make still: a new block of
  // records takes them all at once.
  size_t newRecordsExpected = 0;
  bool firstRename = true;
  KdaFolderItemRecord* renamed = nullptr;
  kp::ComPtr<IKluPath> renameTarget;
};
