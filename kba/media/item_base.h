// SPDX-License-Identifier: GPL-3.0-or-later
// The shared bases of the folder model's items and paths. `CKluItem_Base` answers every item
// operation that a kind does not replace with the "none" answer of the interface, guarded by
// the kind's IsAlive; `CKluPath_Base` also answers the persistence interfaces a path derives
// from and compares path kinds.
#pragma once

#include "kba/folder_items.h"
#include "kba/orv_unknown.h"

class CKluItem_Base : public COrvUnknown<IKdaItem, IID_IKdaItem> {
 public:
  // Holds a reference on the context and on the run-time information source (either may be
  // null); the destructor releases the context, then the source.
  explicit CKluItem_Base(tagKdaContext* context, IKluItemRuntimeInfoSource* info = nullptr);
  ~CKluItem_Base() override;

  HRESULT Clone(IKdaItem** clone) override;
  HRESULT AttachContext(tagKdaContext* context) override;
  HRESULT DetachContext() override;
  HRESULT GetKind(int32_t* kind) override;
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override;
  HRESULT GetFilePath(wchar_t* buffer, size_t length) override;
  HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) override;
  HRESULT GetTypeName(wchar_t* buffer, size_t length) override;
  HRESULT GetFileSize(uint32_t* low, uint32_t* high) override;
  HRESULT GetFileTimes(FILETIME* date, FILETIME* modified) override;
  HRESULT GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                       uint32_t* previewFlags) override;
  HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) override;
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override;
  HRESULT SetDetailValue(const void* value, InfoItemDetails* details) override;
  HRESULT CommitChanges() override;
  HRESULT DiscardChanges() override;
  HRESULT RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify, KdaOperation** operation) override;
  HRESULT LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) override;
  HRESULT GetRating(int32_t* rating, BOOL noRefresh) override;
  HRESULT GetLabel(wchar_t* buffer, size_t length, BOOL noRefresh) override;
  HRESULT Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) override;
  HRESULT GetDriveType(int32_t* driveType) override;
  HRESULT RefreshInfo() override;
  HRESULT Rename(const wchar_t* newName, BOOL checkOnly) override;
  HRESULT CheckValid(uintptr_t reason) override;
  HRESULT CopyToFolder(uintptr_t reason, const wchar_t* folder, wchar_t** newPath) override;
  // Asks the run-time information source first (its S_OK or failure is the answer; `reserved`
  // is handed on as its allow-pending flag), then answers id 176 from the capture dates.
  HRESULT GetOwnDetailValue(void* buffer, InfoItemDetails* details, int32_t reserved) override;
  HRESULT GetRuntimeText(wchar_t* buffer, size_t length) override;
  // Through Reconcile on the item's own location.
  HRESULT Rebind(IKdaItem** out) override;

  // Nonzero while the item may be used.
  virtual BOOL IsAlive() = 0;

 protected:
  tagKdaContext* Context() const { return context_; }
  IKluItemRuntimeInfoSource* InfoSource() const { return info_; }
  // The shared guard: E_UNEXPECTED for a dead item, else S_OK.
  HRESULT AliveOrUnexpected() { return IsAlive() ? S_OK : E_UNEXPECTED; }

 private:
  tagKdaContext* context_;
  IKluItemRuntimeInfoSource* info_;
};

class CKluPath_Base : public COrvUnknown<IKluPath, IID_IKluPath> {
 public:
  // Also answers IPersistStream and IPersist.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  // S_OK when the other path is of this path's kind, S_FALSE when not, the other's error when
  // it cannot name its kind, E_INVALIDARG for null.
  HRESULT IsSameKind(IKluPath* other);
};

// Copies text into a caller buffer (cut and terminated); S_OK when the text is not empty,
// S_FALSE when it is; E_INVALIDARG for a null buffer or length.
HRESULT KdaCopyItemText(const wchar_t* text, wchar_t* buffer, size_t length);

// The system image list's icon and open icon (each may be null) of a made-up file name with
// the attributes, without touching the disk; -1 where the list has none.
void KdaIconsOfName(const wchar_t* name, DWORD attributes, int32_t* icon, int32_t* openIcon);
