// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/zombie_path.h"

#include <new>
#include <string>

#include "kba/media_context.h"
#include "platform/com/unknown.h"
#include "platform/shell/file_info.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

// The file name of a path string: after the last separator, without a ".lnk" ending and,
// when the shell hides known extensions, without its extension.
std::wstring ZombieDisplayName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (name.size() >= 4 && kp::EqualsNoCase(std::wstring_view(name).substr(name.size() - 4), L".lnk")) {
    name.resize(name.size() - 4);
  }
  if (KdaHideFileExtensionInShell()) {
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) name.resize(dot);
  }
  return name;
}

class CKluZombieItem final : public CKluItem_Base {
 public:
  CKluZombieItem(tagKdaContext* context, IKluPath* zombie, IKluPath* lost)
      : CKluItem_Base(context), zombie_(zombie), lost_(lost) {
    wchar_t path[MAX_PATH] = {};
    KluGetPathStringFromShellPathObjHack(lost, path, MAX_PATH);
    pathString_ = path;
  }

  BOOL IsAlive() override { return TRUE; }
  HRESULT GetPath(IKluPath** path) override {
    if (!path) return E_INVALIDARG;
    *path = kp::ComPtr<IKluPath>(zombie_.Get()).Detach();
    return S_OK;
  }
  HRESULT GetKind(int32_t* kind) override {
    if (!kind) return E_INVALIDARG;
    *kind = KDA_KIND_FILE;
    return S_OK;
  }
  HRESULT TestFlags(uint32_t, uint32_t* flags) override {
    if (!flags) return E_INVALIDARG;
    *flags = KDA_ITEM_ZOMBIE;
    return S_OK;
  }
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override {
    return KdaCopyItemText(ZombieDisplayName(pathString_).c_str(), buffer, length);
  }
  HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) override;

 private:
  kp::ComPtr<IKluPath> zombie_;
  kp::ComPtr<IKluPath> lost_;
  std::wstring pathString_;
};

HRESULT CKluZombieItem::GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) {
  // Looked up by name alone, as a normal file: nothing of the lost file is read.
  const std::wstring name = pathString_.empty() ? std::wstring(L"file") : pathString_;
  KdaIconsOfName(name.c_str(), FILE_ATTRIBUTE_NORMAL, icon, openIcon);
  if (overlayIcon) *overlayIcon = -1;
  if (overlayIndex) *overlayIndex = 0;
  return S_OK;
}

class CKluZombiePath final : public CKluPath_Base {
 public:
  explicit CKluZombiePath(IKluPath* lost) : lost_(lost) {}

  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_INVALIDARG;
    *clsid = CLSID_KluZombiePath;
    return S_OK;
  }
  HRESULT IsDirty() override { return lost_->IsDirty(); }
  HRESULT Load(IStream* stream) override { return lost_->Load(stream); }
  HRESULT Save(IStream* stream, BOOL clearDirty) override { return lost_->Save(stream, clearDirty); }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override { return lost_->GetSizeMax(size); }
  HRESULT GetHash(uint64_t* hash) override { return lost_->GetHash(hash); }
  HRESULT IsEqual(IKluPath* other) override { return lost_->IsEqual(other); }
  HRESULT GetParent(IKluPath** parent) override {
    if (!parent) return E_INVALIDARG;
    *parent = nullptr;
    return S_FALSE;
  }
  HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t, IKdaItem*) override {
    if (!item) return E_INVALIDARG;
    *item = nullptr;
    auto* made = new (std::nothrow) CKluZombieItem(context, this, lost_.Get());
    if (!made) return E_OUTOFMEMORY;
    made->AddRef();
    *item = made;
    return S_OK;
  }
  // A location that no longer exists never opens.
  HRESULT BindToObject(tagKdaContext*, REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_UNEXPECTED;
  }

 private:
  kp::ComPtr<IKluPath> lost_;
};

}  // namespace

HRESULT CreateZombiePath(IKluPath* path, IKluPath** out) {
  if (out) *out = nullptr;
  if (!path || !out) return E_INVALIDARG;
  auto* made = new (std::nothrow) CKluZombiePath(path);
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *out = made;
  return S_OK;
}
