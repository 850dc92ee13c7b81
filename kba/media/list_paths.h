// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the path kinds that stand for a list of locations rather than one place
// (search results, snapshots): the path has no key and no parent and equals only itself, and
// its item is a folder that lives while it holds the path.
#pragma once

#include "kba/media/item_base.h"

class CKluPath_ListBase : public CKluPath_Base {
 public:
  // 0 and S_FALSE: the folder object keys nothing on such a path.
  HRESULT GetHash(uint64_t* hash) override;
  // The same kind and the very same object: S_OK; otherwise S_FALSE (or the kind's error).
  HRESULT IsEqual(IKluPath* other) override;
  // Null and S_FALSE.
  HRESULT GetParent(IKluPath** parent) override;
};

class CKluListFolderItem : public CKluItem_Base {
 public:
  explicit CKluListFolderItem(IKluPath* path) : CKluItem_Base(nullptr), path_(path) {}

  BOOL IsAlive() override { return path_ ? TRUE : FALSE; }
  // The path with one reference.
  HRESULT GetPath(IKluPath** path) override;
  // 2 (a folder).
  HRESULT GetKind(int32_t* kind) override;
  // 6 (a folder with subfolders) whatever the mask.
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override;

 protected:
  // The system image-list indexes of a generic folder's icon and open icon (no overlay), as
  // the search-result and aggregator items show them.
  HRESULT GetGenericFolderIcons(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex);

  kp::ComPtr<IKluPath> path_;
};
