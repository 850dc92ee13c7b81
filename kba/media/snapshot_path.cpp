// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshot path, its source (the listed locations, then their changes from the journal)
// and the item that stands for the whole snapshot.
#include "kba/media/snapshot_path.h"

#include <new>

#include "kba/media/journal_source.h"
#include "kba/media/virtual_folder.h"

namespace {

// Lists the snapshot's locations; changes anywhere reach it through the journal's pseudo root,
// and with no source flags a path that is merely created never joins the folder.
class CKluFolderSource_Snapshot final : public CKluFolderSource_JournalBase {
 public:
  explicit CKluFolderSource_Snapshot(CKluPath_Snapshot* path) : path_(static_cast<IKluPath*>(path)), snapshot_(path) {}

  HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter*, int32_t) override {
    if (!updater) return E_INVALIDARG;
    if (!snapshot_) return E_UNEXPECTED;
    if (snapshot_->Paths().empty()) return S_FALSE;
    KluUpdateBatch* batch = nullptr;
    if (const HRESULT hr = updater->BeginUpdate(&batch); FAILED(hr)) return hr;
    updater->MarkAllRemoved(batch, this, 0);
    for (const auto& path : snapshot_->Paths()) updater->ItemFound(batch, path.Get(), this, 0);
    return updater->EndUpdate(batch, 0);
  }

 private:
  kp::ComPtr<IKluPath> path_;  // keeps the snapshot alive
  CKluPath_Snapshot* snapshot_;
};

class CKluSnapshotFolderItem final : public CKluListFolderItem {
 public:
  using CKluListFolderItem::CKluListFolderItem;
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override {
    if (!buffer || length == 0) return E_INVALIDARG;
    buffer[0] = L'\0';
    if (!IsAlive()) return E_UNEXPECTED;
    KdaCopyItemText(L"#Snapshot#", buffer, length);
    return S_OK;
  }
};

}  // namespace

void CKluPath_Snapshot::AddPath(IKluPath* path) {
  if (!path) return;
  try {
    paths_.emplace_back(path);
  } catch (const std::bad_alloc&) {
  }
}

HRESULT CKluPath_Snapshot::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_KluPath_Snapshot;
  return S_OK;
}

HRESULT CKluPath_Snapshot::CreateItem(tagKdaContext* context, IKdaItem** item, int32_t, IKdaItem*) {
  if (item) *item = nullptr;
  if (!context || !item) return E_INVALIDARG;
  auto* made = new (std::nothrow) CKluSnapshotFolderItem(this);
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *item = made;
  return S_OK;
}

HRESULT CKluPath_Snapshot::BindToObject(tagKdaContext* context, REFIID iid, void** object) {
  if (object) *object = nullptr;
  if (!context || !object) return E_INVALIDARG;
  if (IsEqualIID(iid, IID_IKdaFolder)) return CreateVirtualFolder(context, this, reinterpret_cast<IKdaFolder**>(object));
  if (!IsEqualIID(iid, IID_IKluFolderSource)) return E_NOINTERFACE;
  auto* source = new (std::nothrow) CKluFolderSource_Snapshot(this);
  if (!source) return E_OUTOFMEMORY;
  kp::ComPtr<IKluFolderSource> hold(source);
  if (FAILED(source->OpenMonitor(L"file://", 0))) return E_OUTOFMEMORY;
  return source->QueryInterface(iid, object);
}

IUnknown* KluConstructSnapshotPath(int) { return static_cast<IKluPath*>(new (std::nothrow) CKluPath_Snapshot); }
