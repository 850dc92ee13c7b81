// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshot path (`CKluPath_Snapshot`): a fixed list of locations taken from a folder at
// one moment. Bound to a folder, its source lists exactly those locations and then follows
// them through the change journal. A snapshot is not persistent.
#pragma once

#include <vector>

#include "kba/media/list_paths.h"

inline constexpr CLSID CLSID_KluPath_Snapshot = {
    0x563E7B04, 0x764B, 0x44C4, {0x85, 0x6F, 0xB1, 0x63, 0x55, 0x3E, 0x5C, 0xDE}};

class CKluPath_Snapshot final : public CKluPath_ListBase {
 public:
  // Appends the path with one reference; a null path, or one that no memory is left for, is
  // not added.
  void AddPath(IKluPath* path);
  const std::vector<kp::ComPtr<IKluPath>>& Paths() const { return paths_; }

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream*) override { return E_NOTIMPL; }
  HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem* parent) override;
  HRESULT BindToObject(tagKdaContext* context, REFIID iid, void** object) override;

 private:
  std::vector<kp::ComPtr<IKluPath>> paths_;
};

// A new, empty snapshot path (no reference); null when memory runs out.
IUnknown* KluConstructSnapshotPath(int unused);
