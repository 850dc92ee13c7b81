// SPDX-License-Identifier: GPL-3.0-or-later
// The aggregator path, its stored data (version 1: count, then each path by class identifier
// and its own data), its source with the forwarding updater, and the item that bears the
// names of the parts.
#include "kba/media/aggregator_path.h"

#include <new>
#include <string>

#include "kba/folder_filter.h"
#include "kba/media/folder_source.h"
#include "kba/media/list_paths.h"
#include "kba/media/path_data.h"
#include "kba/media/virtual_folder.h"

namespace {

// A path's list of locations is filled either by the creating functions or by loading a stored
// stream, and until then most operations answer E_UNEXPECTED. Items and sources are built from
// that list part by part, in its order, and one part that cannot be made fails the whole call. A
// running source stands between the locations' sources and the caller's updater, so the reports of
// several sources arrive inside one batch. The flat variant first walks the folder tree and then
// hands the paths it found to the ordinary creator.
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxPaths = 1 << 20;  // a larger stored count is a failed load
constexpr size_t kNameLength = 260;

class CKluPath_Aggregaotr final : public CKluPath_Base {
 public:
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_INVALIDARG;
    *clsid = CLSID_KluPath_Aggregator;
    return S_OK;
  }
  // The path never reports itself as changed, so clearDirty matters only to the parts that Save
  // passes it to.
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  // S_FALSE with a zero says that there is no hash; comparison has to go through IsEqual.
  HRESULT GetHash(uint64_t* hash) override {
    if (hash) *hash = 0;
    return S_FALSE;
  }
  HRESULT IsEqual(IKluPath* other) override;
  HRESULT GetParent(IKluPath** parent) override {
    if (parent) *parent = nullptr;
    return S_FALSE;
  }
  HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem* parent) override;
  HRESULT BindToObject(tagKdaContext* context, REFIID iid, void** object) override;

  // Empty means not yet loaded or created. Save refuses an empty list and LoadFrom refuses a
  // stored count of zero, so an empty aggregator never makes a round trip.
  std::vector<kp::ComPtr<IKluPath>> paths;

 private:
  HRESULT LoadFrom(IStream* stream);
};

// Runs the sources of the locations into one folder: the forwarding updater opens one batch
// on the folder's updater for the first source that begins an update and closes it after the
// last source.
class CKluFolderSource_Aggregator final : public COrvUnknown<IKluFolderSource, IID_IKluFolderSource>,
                                          public IKluFolderUpdater {
 public:
  std::vector<kp::ComPtr<IKluFolderSource>> sources;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    // The updater is a second base that the COrvUnknown template is not told about, so its
    // identifier is answered here.
    if (IsEqualIID(iid, IID_IKluFolderUpdater)) {
      *object = static_cast<IKluFolderUpdater*>(this);
      AddRef();
      return S_OK;
    }
    return COrvUnknown::QueryInterface(iid, object);
  }
  // Both bases declare the counting methods. Forwarding them gives the two interfaces one shared
  // count and so one lifetime.
  ULONG AddRef() override { return COrvUnknown::AddRef(); }
  ULONG Release() override { return COrvUnknown::Release(); }

  BOOL IsComplete() override {
    for (auto& source : sources) {
      // The first answer other than 1 is passed on unchanged, and the sources after it are not
      // asked. Without sources the result is 1.
      if (const BOOL complete = source->IsComplete(); complete != 1) return complete;
    }
    return 1;
  }
  HRESULT CheckForChanges(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override {
    // The sources get this object as their updater, so what they report comes back through the
    // methods below and goes on to outer_.
    return Run(updater, [&](IKluFolderSource* source) { source->CheckForChanges(this, filter, sortMode); });
  }
  HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override {
    return Run(updater, [&](IKluFolderSource* source) { source->Enumerate(this, filter, sortMode); });
  }
  HRESULT GetSearchEngine(REFIID, void** engine) override {
    if (!engine) return E_INVALIDARG;
    *engine = nullptr;
    return E_NOINTERFACE;
  }
  BOOL ReleaseIsQuick() override { return 1; }

  HRESULT BeginUpdate(KluUpdateBatch** batch) override {
    if (!batch) return E_INVALIDARG;
    // Only the first call of a run reaches the real updater; later sources get the same batch. If
    // opening fails, outerBatch_ is normally still null and the next source tries again.
    if (!outerBatch_ && outer_) {
      if (const HRESULT hr = outer_->BeginUpdate(&outerBatch_); FAILED(hr)) return hr;
    }
    *batch = outerBatch_;
    return outerBatch_ ? S_OK : E_UNEXPECTED;
  }
  // Does nothing on purpose: ending the batch here would close it while later sources still report
  // into it. Run ends it once.
  HRESULT EndUpdate(KluUpdateBatch*, uint32_t) override { return S_OK; }
  HRESULT MarkAllRemoved(KluUpdateBatch* batch, void* owner, uint32_t flags) override {
    // Outside a run outer_ is null, so a report that comes late is refused and not forwarded. The
    // three methods below keep the same rule.
    return outer_ ? outer_->MarkAllRemoved(batch, owner, flags) : E_UNEXPECTED;
  }
  HRESULT ItemFound(KluUpdateBatch* batch, IKluPath* path, void* owner, uint32_t flags) override {
    return outer_ ? outer_->ItemFound(batch, path, owner, flags) : E_UNEXPECTED;
  }
  HRESULT ItemChanged(KluUpdateBatch* batch, IKluPath* path, void* owner, uint32_t flags) override {
    return outer_ ? outer_->ItemChanged(batch, path, owner, flags) : E_UNEXPECTED;
  }
  HRESULT ItemRemoved(KluUpdateBatch* batch, IKluPath* oldPath, IKluPath* newPath, uint32_t flags) override {
    return outer_ ? outer_->ItemRemoved(batch, oldPath, newPath, flags) : E_UNEXPECTED;
  }

 private:
  // Every source runs the operation; their results are not used, so a gone location does
  // not stop the others.
  template <typename Operation>
  HRESULT Run(IKluFolderUpdater* updater, Operation operation) {
    // The two members belong to one run at a time, so a source that starts another run on this
    // object from inside its operation is refused.
    if (outerBatch_ || outer_) return E_UNEXPECTED;
    if (!updater) return E_INVALIDARG;
    outer_ = kp::ComPtr<IKluFolderUpdater>(updater);
    for (auto& source : sources) operation(source.Get());
    // The batch exists only if some source began an update. It must be ended before outer_ is
    // released, and both members must be empty again or the next run would be refused.
    if (outerBatch_) outer_->EndUpdate(std::exchange(outerBatch_, nullptr), 0);
    outer_.Reset();
    return S_OK;
  }

  kp::ComPtr<IKluFolderUpdater> outer_;
  KluUpdateBatch* outerBatch_ = nullptr;
};

// Holds one item for each location, in the order of the path's list, and builds its display name
// from them at each request.
class CKluAggregatorItem final : public CKluListFolderItem {
 public:
  using CKluListFolderItem::CKluListFolderItem;
  std::vector<kp::ComPtr<IKdaItem>> items;

  HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) override {
    return GetGenericFolderIcons(icon, openIcon, overlayIcon, overlayIndex);
  }

  // The names of the parts joined by ", ", cut to the buffer.
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override {
    if (!buffer || length == 0) return E_INVALIDARG;
    buffer[0] = L'\0';
    if (!IsAlive()) return E_UNEXPECTED;
    std::wstring text;
    for (auto& item : items) {
      // The array is cleared for each part, so a part that fails without writing adds an empty
      // name and not the previous one. Parts named A and B give "A, B".
      wchar_t name[kNameLength] = {};
      item->GetDisplayName(name, kNameLength);
      if (!text.empty()) text += L", ";
      text += name;
    }
    KdaCopyItemText(text.c_str(), buffer, length);
    return S_OK;
  }
};

HRESULT CKluPath_Aggregaotr::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_INVALIDARG;
  if (paths.empty()) return E_UNEXPECTED;
  // Two 32-bit values, 8 bytes in all; GetSizeMax counts the same 8, so the two have to change
  // together.
  const uint32_t header[] = {kVersion, static_cast<uint32_t>(paths.size())};
  HRESULT hr = KluWriteBytes(stream, header, sizeof header);
  for (size_t i = 0; SUCCEEDED(hr) && i < paths.size(); ++i) hr = KluSaveObject(stream, paths[i].Get(), clearDirty);
  return hr;
}

HRESULT CKluPath_Aggregaotr::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  size->QuadPart = 0;
  if (paths.empty()) return E_UNEXPECTED;
  size->QuadPart = 8;
  HRESULT hr = S_OK;
  for (size_t i = 0; SUCCEEDED(hr) && i < paths.size(); ++i) hr = KluAddObjectSize(paths[i].Get(), size);
  return hr;
}

HRESULT CKluPath_Aggregaotr::Load(IStream* stream) {
  if (!stream) return E_INVALIDARG;
  // Loading fills an empty object only; a second load would otherwise append to the first list.
  if (!paths.empty()) return E_UNEXPECTED;
  const HRESULT hr = KluLoadNested([&] { return LoadFrom(stream); });
  // Drops the parts read before the failure, so the object is empty again and not half loaded.
  if (FAILED(hr)) paths.clear();
  return hr;
}

HRESULT CKluPath_Aggregaotr::LoadFrom(IStream* stream) {
  uint32_t header[2] = {};
  if (const HRESULT hr = KluReadBytes(stream, header, sizeof header); FAILED(hr)) return hr;
  // A header of {1, 3} is followed by three objects. The count is checked before any of them is
  // read, and no room is reserved from it, so memory grows only with the paths that really load.
  if (header[0] != kVersion || header[1] == 0 || header[1] > kMaxPaths) return E_FAIL;
  for (uint32_t i = 0; i < header[1]; ++i) {
    kp::ComPtr<IKluPath> path;
    if (const HRESULT hr = KluLoadObject(stream, IID_IKluPath, path.PutVoid()); FAILED(hr)) return hr;
    paths.push_back(std::move(path));
  }
  return S_OK;
}

HRESULT CKluPath_Aggregaotr::IsEqual(IKluPath* other) {
  if (paths.empty()) return E_UNEXPECTED;
  if (!other) return E_INVALIDARG;
  CLSID clsid{};
  if (const HRESULT hr = other->GetClassID(&clsid); FAILED(hr)) return hr;
  // This check must come before the cast below: the class identifier is the only evidence that the
  // other path has this type.
  if (!IsEqualCLSID(clsid, CLSID_KluPath_Aggregator)) return S_FALSE;
  const auto& theirs = static_cast<CKluPath_Aggregaotr*>(other)->paths;
  if (theirs.empty()) return E_UNEXPECTED;
  if (theirs.size() != paths.size()) return S_FALSE;
  // Order does not matter: {A, B} equals {B, A}. A comparison that fails ends the search with its
  // error, which is not the same as S_FALSE for a difference.
  for (auto& mine : paths) {
    bool partner = false;
    for (auto& candidate : theirs) {
      const HRESULT hr = mine->IsEqual(candidate.Get());
      if (FAILED(hr)) return hr;
      if (hr == S_OK) {
        partner = true;
        break;
      }
    }
    if (!partner) return S_FALSE;
  }
  return S_OK;
}

HRESULT CKluPath_Aggregaotr::CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem*) {
  // The output is cleared before any check, so the caller finds null after every failure.
  if (item) *item = nullptr;
  if (paths.empty()) return E_UNEXPECTED;
  if (!context || !item) return E_INVALIDARG;
  auto* made = new (std::nothrow) CKluAggregatorItem(this);
  if (!made) return E_OUTOFMEMORY;
  // The holder frees the half-filled item on every early return. On success the caller receives
  // its own reference before the holder lets go.
  kp::ComPtr<IKdaItem> hold(made);
  try {
    for (auto& path : paths) {
      kp::ComPtr<IKdaItem> part;
      // The parent argument is ignored; the parts are created without one.
      if (const HRESULT hr = path->CreateItem(context, part.Put(), creationFlags, nullptr); FAILED(hr)) return hr;
      made->items.push_back(std::move(part));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *item = hold.Get();
  (*item)->AddRef();
  return S_OK;
}

HRESULT CKluPath_Aggregaotr::BindToObject(tagKdaContext* context, REFIID iid, void** object) {
  if (object) *object = nullptr;
  if (paths.empty()) return E_UNEXPECTED;
  if (!context || !object) return E_INVALIDARG;
  // The folder is built around this path itself; the sources of the locations are bound only when
  // the source interface is asked for.
  if (IsEqualIID(iid, IID_IKdaFolder)) return CreateVirtualFolder(context, this, reinterpret_cast<IKdaFolder**>(object));
  if (!IsEqualIID(iid, IID_IKluFolderSource)) return E_NOINTERFACE;
  auto* source = new (std::nothrow) CKluFolderSource_Aggregator;
  if (!source) return E_OUTOFMEMORY;
  kp::ComPtr<IKluFolderSource> hold(source);
  try {
    for (auto& path : paths) {
      kp::ComPtr<IKluFolderSource> part;
      // A location that cannot be bound fails the whole call, unlike one that fails later during a
      // run, whose result is ignored.
      if (const HRESULT hr = path->BindToObject(context, IID_IKluFolderSource, part.PutVoid()); FAILED(hr)) return hr;
      source->sources.push_back(std::move(part));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // QueryInterface adds the caller's reference, and the holder then drops its own.
  return source->QueryInterface(iid, object);
}

// Adds the path and, depth first, every folder below it that its folder lists.
HRESULT CollectFolders(tagKdaContext* context, IKluPath* path, std::vector<kp::ComPtr<IKluPath>>& collected) {
  // The path goes in before its children: a root with A, which holds A1, and B gives root, A, A1,
  // B.
  collected.emplace_back(path);
  kp::ComPtr<IKdaFolder> folder;
  HRESULT hr = path->BindToObject(context, IID_IKdaFolder, folder.PutVoid());
  kp::ComPtr<IKdaFilter> filter;
  // Each step runs only while the earlier ones succeeded, so hr ends up as the first failure. A
  // folder may succeed without giving a filter, and is then listed without one.
  if (SUCCEEDED(hr)) hr = folder->GetFilter(filter.Put());
  if (SUCCEEDED(hr) && filter) hr = filter->SetImageTypeMask(KDA_FILTER_KINDS);
  if (SUCCEEDED(hr) && filter) filter->Prepare();
  if (SUCCEEDED(hr)) hr = folder->Refresh();
  if (SUCCEEDED(hr)) hr = folder->CheckForEvents();
  kp::ComPtr<IKdaFolderEnum> items;
  if (SUCCEEDED(hr)) hr = folder->EnumItems(KDA_LIST_ITEMS, TRUE, items.Put());
  if (FAILED(hr)) return hr;
  for (KDAITEM item = nullptr; items->Next(&item) == S_OK;) {
    kp::ComPtr<IKluPath> below;
    // A failure at any depth gives up the whole walk; the paths gathered so far stay in collected,
    // which the caller discards.
    if (const HRESULT found = folder->GetItemPath(item, below.Put()); FAILED(found)) return found;
    if (const HRESULT deeper = CollectFolders(context, below.Get(), collected); FAILED(deeper)) return deeper;
  }
  return S_OK;
}

}  // namespace

HRESULT KluCreateAggregatorPath(IKluPath* const* paths, int count, IKluPath** out) {
  if (out) *out = nullptr;
  // Demanding at least one path keeps the rule that a finished aggregator is never empty.
  if (!out || !paths || count <= 0) return E_INVALIDARG;
  auto* path = new (std::nothrow) CKluPath_Aggregaotr;
  if (!path) return E_OUTOFMEMORY;
  kp::ComPtr<IKluPath> hold(path);
  try {
    for (int i = 0; i < count; ++i) path->paths.emplace_back(paths[i]);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *out = hold.Get();
  (*out)->AddRef();
  return S_OK;
}

HRESULT KluCreateFlatAggregatorPath(tagKdaContext* context, IKluPath* root, IKluPath** out) {
  if (out) *out = nullptr;
  if (!context || !root || !out) return E_INVALIDARG;
  try {
    std::vector<kp::ComPtr<IKluPath>> collected;
    if (const HRESULT hr = CollectFolders(context, root, collected); FAILED(hr)) return hr;
    std::vector<IKluPath*> pointers;
    // These are borrowed pointers: collected keeps the paths alive until the new aggregator holds
    // its own references. The root is always among them, so the count is at least 1. Folders that
    // appear later are not added.
    for (auto& path : collected) pointers.push_back(path.Get());
    return KluCreateAggregatorPath(pointers.data(), static_cast<int>(pointers.size()), out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The object starts without paths, so Load has to fill it before it can be used as a location.
IUnknown* KluConstructAggregatorPath(int) { return static_cast<IKluPath*>(new (std::nothrow) CKluPath_Aggregaotr); }
