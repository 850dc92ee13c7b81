// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's item seen through a recorder: every call goes to the real item, except that the
// value writes are recorded by item id and one chosen id is refused.
#pragma once

#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

// Stands in for a real IKdaItem: the item's methods pass their arguments on unchanged and return
// the real answer, apart from SetDetailValue, which notes each id and answers E_FAIL for the
// refused one without reaching the real item. The IUnknown methods are not forwarded; the wrapper
// keeps a count of its own and never deletes itself. The real item is held as a bare pointer
// without a reference, so it must outlive the wrapper.
class RecordingItem : public IKdaItem {
 public:
  // Lives on the caller's stack; the references the pages take are counted, not owned.
  RecordingItem(IKdaItem* real, uint32_t refusedId) : real_(real), refused_(refusedId) {}

  // Ids in call order, with duplicates and refused attempts: writes of 5, 7 and 5 with 7 refused
  // leave 5, 7, 5 here, though only two reached the real item.
  std::vector<uint32_t> written;

  // No interface is given out, so the code under test has to work through the IKdaItem pointer it
  // was handed.
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references_; }
  // Zero frees nothing. The count starts at zero and is not atomic, so references must be taken
  // and released on one thread at a time.
  ULONG Release() override { return --references_; }
  // Back at zero once the code under test has released all it took, which a test can check before
  // the wrapper goes out of scope.
  ULONG References() const { return references_; }

  HRESULT SetDetailValue(const void* value, InfoItemDetails* details) override {
    // Noted before the refusal is decided; `details` is read here and must not be null.
    written.push_back(details->id);
    return details->id == refused_ ? E_FAIL : real_->SetDetailValue(value, details);
  }
  // Reads are not recorded, and after a refused write they still show what the real item holds.
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override {
    return real_->GetDetailValue(buffer, details);
  }
  // The clone is made by the real item, which does not know of the wrapper, so writes to the clone
  // are neither recorded nor refused.
  HRESULT Clone(IKdaItem** clone) override { return real_->Clone(clone); }
  HRESULT AttachContext(tagKdaContext* context) override { return real_->AttachContext(context); }
  HRESULT DetachContext() override { return real_->DetachContext(); }
  HRESULT GetPath(IKluPath** path) override { return real_->GetPath(path); }
  HRESULT GetKind(int32_t* kind) override { return real_->GetKind(kind); }
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override { return real_->TestFlags(mask, flags); }
  HRESULT GetFilePath(wchar_t* buffer, size_t length) override { return real_->GetFilePath(buffer, length); }
  HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) override {
    return real_->GetTargetPath(buffer, length, isFile);
  }
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override { return real_->GetDisplayName(buffer, length); }
  HRESULT GetTypeName(wchar_t* buffer, size_t length) override { return real_->GetTypeName(buffer, length); }
  HRESULT GetFileSize(uint32_t* low, uint32_t* high) override { return real_->GetFileSize(low, high); }
  HRESULT GetFileTimes(FILETIME* date, FILETIME* modified) override { return real_->GetFileTimes(date, modified); }
  HRESULT GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                       uint32_t* previewFlags) override {
    return real_->GetImageInfo(imageType, width, height, bitsPerPixel, previewFlags);
  }
  HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) override {
    return real_->GetIconInfo(icon, openIcon, overlayIcon, overlayIndex);
  }
  // Goes through even after a refused write; the real item then commits the writes that did reach
  // it.
  HRESULT CommitChanges() override { return real_->CommitChanges(); }
  HRESULT DiscardChanges() override { return real_->DiscardChanges(); }
  // `notify` goes to the real item as it is, so its callbacks do not pass through the wrapper.
  HRESULT RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify,
                       KdaOperation** operation) override {
    return real_->RequestImage(context, loadKind, notify, operation);
  }
  HRESULT LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) override {
    return real_->LoadImage(context, loadKind, image);
  }
  HRESULT GetRating(int32_t* rating, BOOL noRefresh) override { return real_->GetRating(rating, noRefresh); }
  HRESULT GetLabel(wchar_t* buffer, size_t length, BOOL noRefresh) override {
    return real_->GetLabel(buffer, length, noRefresh);
  }
  HRESULT Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) override {
    return real_->Reconcile(path, replacement, parent, changes);
  }
  HRESULT GetDriveType(int32_t* driveType) override { return real_->GetDriveType(driveType); }
  HRESULT RefreshInfo() override { return real_->RefreshInfo(); }
  HRESULT Rename(const wchar_t* newName, BOOL checkOnly) override { return real_->Rename(newName, checkOnly); }
  HRESULT CheckValid(uintptr_t reason) override { return real_->CheckValid(reason); }
  HRESULT CopyToFolder(uintptr_t reason, const wchar_t* folder, wchar_t** newPath) override {
    return real_->CopyToFolder(reason, folder, newPath);
  }
  HRESULT GetOwnDetailValue(void* buffer, InfoItemDetails* details, int32_t reserved) override {
    return real_->GetOwnDetailValue(buffer, details, reserved);
  }
  HRESULT GetRuntimeText(wchar_t* buffer, size_t length) override { return real_->GetRuntimeText(buffer, length); }
  HRESULT Rebind(IKdaItem** out) override { return real_->Rebind(out); }

 private:
  IKdaItem* real_;
  uint32_t refused_;
  ULONG references_ = 0;
};
