// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/item_base.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "kba/media/media_context.h"
#include "platform/shell/file_info.h"

namespace {

constexpr int32_t kMetadataDateTaken = 12;
constexpr int32_t kMetadataDateDigitized = 13;
constexpr uint16_t kDetailPresent = 1;
constexpr uint16_t kDetailUnavailable = 2;

template <typename T>
void Clear(T* value, T empty) {
  if (value) *value = empty;
}

void ClearText(wchar_t* buffer, size_t length) {
  if (buffer && length > 0) buffer[0] = L'\0';
}

// Reads one FILETIME detail value of the item; zero when it cannot be read.
FILETIME ReadTime(IKdaItem* item, int32_t id) {
  InfoItemDetails details{};
  details.id = static_cast<uint32_t>(id);
  if (item->GetDetailValue(nullptr, &details) == S_OK && details.type == kInfoTypeFileTime) return details.value.time;
  return FILETIME{};
}

}  // namespace

HRESULT KdaCopyItemText(const wchar_t* text, wchar_t* buffer, size_t length) {
  if (!buffer || length == 0) return E_INVALIDARG;
  const size_t count = std::min(std::wcslen(text), length - 1);
  std::wmemcpy(buffer, text, count);
  buffer[count] = L'\0';
  return count > 0 ? S_OK : S_FALSE;
}

CKluItem_Base::CKluItem_Base(tagKdaContext* context, IKluItemRuntimeInfoSource* info) : context_(context), info_(info) {
  if (context_) KdaContextAddRef(context_);
  if (info_) info_->AddRef();
}

CKluItem_Base::~CKluItem_Base() {
  if (context_) KdaContextRelease(context_);
  if (info_) info_->Release();
}

HRESULT CKluItem_Base::Clone(IKdaItem** clone) {
  Clear<IKdaItem*>(clone, nullptr);
  return E_NOTIMPL;
}

HRESULT CKluItem_Base::AttachContext(tagKdaContext* context) {
  if (!IsAlive() || context_) return E_UNEXPECTED;
  if (!context) return E_INVALIDARG;
  if (KdaContextAddRef(context) == 0) return KDA_E_CONTEXT_THREAD;
  context_ = context;
  return S_OK;
}

HRESULT CKluItem_Base::DetachContext() {
  if (!IsAlive()) return E_UNEXPECTED;
  if (!context_) return S_FALSE;
  KdaContextRelease(context_);
  context_ = nullptr;
  return S_OK;
}

HRESULT CKluItem_Base::GetKind(int32_t* kind) {
  Clear(kind, 0);
  if (!kind) return E_INVALIDARG;
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::TestFlags(uint32_t, uint32_t* flags) {
  Clear(flags, 0u);
  if (!flags) return E_INVALIDARG;
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::GetFilePath(wchar_t* buffer, size_t length) {
  ClearText(buffer, length);
  if (!buffer || length == 0) return E_INVALIDARG;
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) {
  ClearText(buffer, length);
  Clear(isFile, FALSE);
  if (!buffer || length == 0) return E_INVALIDARG;
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::GetTypeName(wchar_t* buffer, size_t length) { return GetFilePath(buffer, length); }

HRESULT CKluItem_Base::GetFileSize(uint32_t* low, uint32_t* high) {
  Clear(low, 0u);
  Clear(high, 0u);
  if (!low) return E_INVALIDARG;
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::GetFileTimes(FILETIME* date, FILETIME* modified) {
  Clear(date, FILETIME{});
  Clear(modified, FILETIME{});
  if (!IsAlive()) return E_UNEXPECTED;
  if (date) *date = ReadTime(this, KDA_DETAIL_ITEM_DATE);
  if (modified) *modified = ReadTime(this, KDA_DETAIL_MODIFIED);
  return S_OK;
}

HRESULT CKluItem_Base::GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                                    uint32_t* previewFlags) {
  Clear(imageType, -1);
  Clear(width, 0);
  Clear(height, 0);
  Clear(bitsPerPixel, 0);
  Clear(previewFlags, 0u);
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) {
  Clear(icon, -1);
  Clear(openIcon, -1);
  Clear(overlayIcon, -1);
  Clear(overlayIndex, 0);
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::GetDetailValue(void* buffer, InfoItemDetails* details) {
  return GetOwnDetailValue(buffer, details, 0);
}

HRESULT CKluItem_Base::SetDetailValue(const void*, InfoItemDetails*) { return E_NOTIMPL; }
HRESULT CKluItem_Base::CommitChanges() { return E_NOTIMPL; }
HRESULT CKluItem_Base::DiscardChanges() { return E_NOTIMPL; }

HRESULT CKluItem_Base::RequestImage(tagKdaContext*, int32_t, KdaNotify*, KdaOperation** operation) {
  Clear<KdaOperation*>(operation, nullptr);
  return E_NOTIMPL;
}

HRESULT CKluItem_Base::LoadImage(tagKdaContext*, int32_t, KdaLoadedImage* image) {
  Clear(image, KdaLoadedImage{});
  return E_NOTIMPL;
}

HRESULT CKluItem_Base::GetRating(int32_t* rating, BOOL) {
  Clear(rating, 0);
  if (!rating) return E_INVALIDARG;
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::GetLabel(wchar_t* buffer, size_t length, BOOL) { return GetFilePath(buffer, length); }

HRESULT CKluItem_Base::Reconcile(IKluPath*, IKdaItem** replacement, IKdaItem*, uint32_t* changes) {
  Clear<IKdaItem*>(replacement, nullptr);
  Clear(changes, 0u);
  return E_NOTIMPL;
}

HRESULT CKluItem_Base::GetDriveType(int32_t* driveType) {
  Clear(driveType, 0);
  if (!driveType) return E_INVALIDARG;
  return IsAlive() ? S_FALSE : E_UNEXPECTED;
}

HRESULT CKluItem_Base::RefreshInfo() { return S_FALSE; }

HRESULT CKluItem_Base::Rename(const wchar_t* newName, BOOL checkOnly) {
  if (checkOnly) return S_FALSE;
  if (!newName || !newName[0]) return E_INVALIDARG;
  return E_NOTIMPL;
}

HRESULT CKluItem_Base::CheckValid(uintptr_t) { return E_NOTIMPL; }

HRESULT CKluItem_Base::CopyToFolder(uintptr_t, const wchar_t*, wchar_t** newPath) {
  Clear<wchar_t*>(newPath, nullptr);
  return E_NOTIMPL;
}

HRESULT CKluItem_Base::GetOwnDetailValue(void* buffer, InfoItemDetails* details, int32_t reserved) {
  if (!details) return E_INVALIDARG;
  if (!IsAlive()) return E_UNEXPECTED;
  if (info_) {
    const HRESULT answer = info_->GetInfo(buffer, details, reserved);
    if (answer != S_FALSE) return answer;
  }
  if (details->id != static_cast<uint32_t>(KDA_DETAIL_TAKEN)) return S_FALSE;
  details->flags = kDetailPresent;
  details->type = kInfoTypeFileTime;
  for (const int32_t id : {kMetadataDateTaken, kMetadataDateDigitized}) {
    InfoItemDetails metadata{};
    metadata.id = static_cast<uint32_t>(id);
    if (GetDetailValue(nullptr, &metadata) == S_OK) {
      details->value = metadata.value;
      return S_OK;
    }
  }
  details->flags |= kDetailUnavailable;
  return S_FALSE;
}

HRESULT CKluItem_Base::GetRuntimeText(wchar_t* buffer, size_t length) {
  if (!buffer || length == 0) return E_INVALIDARG;
  buffer[0] = L'\0';
  return S_OK;
}

HRESULT CKluItem_Base::Rebind(IKdaItem** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  IKdaItem* fresh = nullptr;
  const HRESULT hr = Reconcile(nullptr, &fresh, nullptr, nullptr);
  if (hr == S_OK && fresh) {
    *out = fresh;
    return S_OK;
  }
  // Items that cannot reconcile, or hold changes not committed yet, stay as they are.
  if (FAILED(hr) && hr != E_NOTIMPL && hr != E_UNEXPECTED) return hr;
  AddRef();
  *out = this;
  return S_FALSE;
}

HRESULT CKluPath_Base::QueryInterface(REFIID iid, void** object) {
  if (object && (IsEqualIID(iid, IID_IPersistStream) || IsEqualIID(iid, IID_IPersist))) {
    *object = static_cast<IKluPath*>(this);
    AddRef();
    return S_OK;
  }
  return COrvUnknown::QueryInterface(iid, object);
}

HRESULT CKluPath_Base::IsSameKind(IKluPath* other) {
  if (!other) return E_INVALIDARG;
  CLSID mine{};
  CLSID theirs{};
  if (const HRESULT hr = other->GetClassID(&theirs); FAILED(hr)) return hr;
  if (const HRESULT hr = GetClassID(&mine); FAILED(hr)) return hr;
  return IsEqualIID(mine, theirs) ? S_OK : S_FALSE;
}

void KdaIconsOfName(const wchar_t* name, DWORD attributes, int32_t* icon, int32_t* openIcon) {
  for (const auto& [out, open] : {std::pair{icon, 0u}, std::pair{openIcon, SHGFI_OPENICON}}) {
    if (!out) continue;
    SHFILEINFOW info{};
    info.iIcon = -1;
    SHGetFileInfoW(name, attributes, &info, sizeof(info), SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | open);
    *out = info.iIcon;
  }
}
