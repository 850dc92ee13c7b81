// SPDX-License-Identifier: GPL-3.0-or-later
// The list path base and the folder item of list paths.
#include "kba/media/list_paths.h"

#include <utility>

#include "platform/shell/file_info.h"
#include "platform/win/files.h"

// Answers for paths that stand for a list, and for the folder items made from them. With no usable
// hash or parent, such a path is told apart by object identity alone. The item draws its life from
// the path it holds: its methods fail with E_UNEXPECTED once that is null.
HRESULT CKluPath_ListBase::GetHash(uint64_t* hash) {
  if (hash) *hash = 0;
  return S_FALSE;
}

HRESULT CKluPath_ListBase::IsEqual(IKluPath* other) {
  const HRESULT kind = IsSameKind(other);
  if (kind != S_OK) return kind;
  kp::ComPtr<IUnknown> mine, theirs;
  // COM promises a stable pointer only for IUnknown, so both sides are asked for it; other
  // interface pointers of one object may differ.
  QueryInterface(IID_IUnknown, mine.PutVoid());
  other->QueryInterface(IID_IUnknown, theirs.PutVoid());
  return mine.Get() == theirs.Get() ? S_OK : S_FALSE;
}

HRESULT CKluPath_ListBase::GetParent(IKluPath** parent) {
  if (parent) *parent = nullptr;
  return S_FALSE;
}

HRESULT CKluListFolderItem::GetPath(IKluPath** path) {
  if (!path) return E_INVALIDARG;
  *path = path_.Get();
  if (!*path) return E_UNEXPECTED;
  (*path)->AddRef();
  return S_OK;
}

HRESULT CKluListFolderItem::GetGenericFolderIcons(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon,
                                                  int32_t* overlayIndex) {
  // The outputs get their defaults before the life check, so a failing call leaves them defined
  // too.
  for (int32_t* index : {icon, openIcon, overlayIcon}) {
    if (index) *index = -1;
  }
  if (overlayIndex) *overlayIndex = 0;
  if (!IsAlive()) return E_UNEXPECTED;
  KdaIconsOfName(L"test", FILE_ATTRIBUTE_DIRECTORY, icon, openIcon);
  return S_OK;
}

HRESULT CKluListFolderItem::GetKind(int32_t* kind) {
  if (!IsAlive()) return E_UNEXPECTED;
  if (!kind) return E_INVALIDARG;
  *kind = KDA_KIND_FOLDER;
  return S_OK;
}

HRESULT CKluListFolderItem::TestFlags(uint32_t, uint32_t* flags) {
  if (!IsAlive()) return E_UNEXPECTED;
  if (!flags) return E_INVALIDARG;
  *flags = 0x6;
  return S_OK;
}
