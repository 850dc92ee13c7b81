// SPDX-License-Identifier: GPL-3.0-or-later
// The archive location and its stored form: version 1, the folder path's byte length with
// its terminator (at most 520) and the path in UTF-16, the id list's byte length and the list;
// all little-endian.
#include "kba/catalog/archive_path.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kba/catalog/archive_folder_source.h"
#include "kba/catalog/archive_item.h"
#include "kba/catalog/archive_manager.h"
#include "kba/media/item_base.h"
#include "kba/media/path_data.h"
#include "kba/media/util.h"
#include "kba/media/virtual_folder.h"
#include "platform/com/malloc.h"
#include "platform/shell/namespace.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kVersion = 1;
// 520 bytes are 260 UTF-16 units, which leaves 259 for the path beside its terminator.
constexpr uint32_t kMaxPathBytes = 520;
// Limits the buffer that LoadFrom allocates from a stored length before it has seen the list
// itself.
constexpr uint32_t kMaxListBytes = 1 << 20;

// A copy of the list from the task allocator, or null.
PIDLIST_RELATIVE CopyList(PCUIDLIST_RELATIVE list) {
  const UINT size = ILGetSize(list);
  auto* copy = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(size));
  if (copy) std::memcpy(copy, list, size);
  return copy;
}

// The list without its last element, or null for a list of one element or none.
PIDLIST_RELATIVE WithoutLastElement(PCUIDLIST_RELATIVE list) {
  // Each element starts with its own size in two little-endian bytes, which count themselves; size
  // 0 ends the list. For elements of 6 and 8 bytes the offset runs 0, 6, 14 and the last start is
  // 6, so the copy holds 6 bytes plus a two-byte terminator.
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  size_t last = 0;
  size_t at = 0;
  while (const uint16_t size = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8))) {
    last = at;
    at += size;
  }
  if (last == 0) return nullptr;
  auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(last + 2));
  // Throws instead of returning null, because null already tells GetParent that no shorter list
  // exists.
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, bytes, last);
  copy[last] = copy[last + 1] = 0;
  return reinterpret_cast<PIDLIST_RELATIVE>(copy);
}

// An archive location made of a folder path and an id list. It owns the list, which must come from
// the task allocator because the destructor frees it there. It is filled once, by Set or Load, and
// both refresh the hash; until then it is invalid and most calls refuse to work.
class CKluPath_OfflineArchive final : public CKluPath_Base {
 public:
  ~CKluPath_OfflineArchive() override { CoTaskMemFree(list_); }

  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_INVALIDARG;
    *clsid = CLSID_KluPath_OfflineArchive;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT GetHash(uint64_t* hash) override {
    if (!hash) return E_INVALIDARG;
    *hash = hash_;
    // An empty location still gives its hash, which is 0, but with S_FALSE.
    return IsValid() ? S_OK : S_FALSE;
  }
  HRESULT IsEqual(IKluPath* other) override;
  HRESULT GetParent(IKluPath** parent) override;
  // Archive items come with the item kind of the archive.
  HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t flags, IKdaItem*) override {
    if (item) *item = nullptr;
    if (!IsValid()) return E_UNEXPECTED;
    if (!context || !item) return E_INVALIDARG;
    CKdaArchiveManager* manager = KdaArchiveOpen(context, folder_.c_str());
    if (!manager) return E_FAIL;
    kp::ComPtr<CKdaArchiveManager> held(manager);
    return KdaArchiveCreateItem(context, manager, list_, nullptr, this, flags, item);
  }
  HRESULT BindToObject(tagKdaContext* context, REFIID iid, void** object) override;

  // Takes the list.
  void Set(const std::wstring& folder, PIDLIST_RELATIVE list) {
    // The folder is copied first: if that throws, the list has not been taken yet and
    // KdaArchiveCreatePath can still free its copy.
    folder_ = folder;
    list_ = list;
    ComputeHash();
  }
  bool IsValid() const { return !folder_.empty() && list_; }
  const std::wstring& folder() const { return folder_; }
  PCUIDLIST_RELATIVE list() const { return list_; }

 private:
  HRESULT LoadFrom(IStream* stream);
  // The folder path as it is written (paths keep their case) and the list's bytes.
  void ComputeHash() {
    // Uses the same exact folder text and list bytes that IsEqual compares, so equal locations
    // have equal hashes. A missing part adds nothing.
    hash_ = 0;
    if (!folder_.empty()) hash_ ^= kba::media::HashUtf16(folder_, 0);
    if (list_) hash_ ^= KdaUtilHash64(list_, ILGetSize(list_), 0);
  }

  std::wstring folder_;
  PIDLIST_RELATIVE list_ = nullptr;
  uint64_t hash_ = 0;
};

HRESULT CKluPath_OfflineArchive::Save(IStream* stream, BOOL /*clearDirty*/) {
  if (!stream) return E_INVALIDARG;
  if (!IsValid()) return E_UNEXPECTED;
  const std::string path = kp::WideToUtf16LEBytes(folder_, true);
  const uint32_t header[] = {kVersion, static_cast<uint32_t>(path.size())};
  const uint32_t listBytes = ILGetSize(list_);
  // Each write runs only if the one before succeeded, so the first failure is the result. The
  // order must match the reads in LoadFrom.
  HRESULT hr = KluWriteBytes(stream, header, sizeof header);
  if (SUCCEEDED(hr)) hr = KluWriteBytes(stream, path.data(), static_cast<ULONG>(path.size()));
  if (SUCCEEDED(hr)) hr = KluWriteBytes(stream, &listBytes, sizeof listBytes);
  if (SUCCEEDED(hr)) hr = KluWriteBytes(stream, list_, listBytes);
  return hr;
}

HRESULT CKluPath_OfflineArchive::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  size->QuadPart = 0;
  if (!IsValid()) return E_UNEXPECTED;
  // The 12 bytes are three 32-bit numbers: version, path length and list length. For "D:\A" the
  // path takes 10 bytes with its terminator, so with a list of 8 bytes the size is 30.
  size->QuadPart = 12 + kp::WideToUtf16LEBytes(folder_, true).size() + ILGetSize(list_);
  return S_OK;
}

HRESULT CKluPath_OfflineArchive::Load(IStream* stream) {
  if (!stream) return E_INVALIDARG;
  // Loads only into an empty object, so a list already held is never overwritten and lost.
  if (!folder_.empty() || list_) return E_UNEXPECTED;
  HRESULT hr = E_OUTOFMEMORY;
  try {
    hr = LoadFrom(stream);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    folder_.clear();
    // The exchange leaves null behind, so the destructor does not free the list again, and the
    // object is empty and can be loaded anew.
    CoTaskMemFree(std::exchange(list_, nullptr));
  }
  // Runs after a failure too, where both parts are empty and the hash becomes 0.
  ComputeHash();
  return hr;
}

// Stored data is checked before use: the path must end with its terminator within its bytes,
// and the list must be a whole list of exactly its stored length.
HRESULT CKluPath_OfflineArchive::LoadFrom(IStream* stream) {
  uint32_t header[2] = {};
  if (const HRESULT hr = KluReadBytes(stream, header, sizeof header); FAILED(hr)) return hr;
  // Four bytes are the least: one UTF-16 unit and the terminator. An odd length cannot be UTF-16.
  if (header[0] != kVersion || header[1] > kMaxPathBytes || header[1] < 4 || header[1] % 2) return E_FAIL;
  std::vector<BYTE> path(header[1]);
  if (const HRESULT hr = KluReadBytes(stream, path.data(), header[1]); FAILED(hr)) return hr;
  if (path[path.size() - 1] != 0 || path[path.size() - 2] != 0) return E_FAIL;
  std::wstring folder = kp::Utf16LEBytesToWide(path.data(), path.size() - 2);
  // An embedded null would cut the path short wherever it is passed on as a C string, as in
  // BindToObject.
  if (folder.empty() || folder.find(L'\0') != std::wstring::npos) return E_FAIL;
  uint32_t listBytes = 0;
  if (const HRESULT hr = KluReadBytes(stream, &listBytes, sizeof listBytes); FAILED(hr)) return hr;
  // Two bytes are a list with no elements, just its terminator.
  if (listBytes < 2 || listBytes > kMaxListBytes) return E_FAIL;
  std::vector<BYTE> list(listBytes);
  if (const HRESULT hr = KluReadBytes(stream, list.data(), listBytes); FAILED(hr)) return hr;
  // Later code such as WithoutLastElement follows the element sizes with no bound of its own, so
  // they must add up to the stored length here.
  if (kp::MeasureIdList(list) != listBytes) return E_FAIL;
  auto* copy = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(listBytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, list.data(), listBytes);
  // The members change only after every check has passed; an earlier return leaves them as they
  // were.
  folder_ = std::move(folder);
  list_ = copy;
  return S_OK;
}

HRESULT CKluPath_OfflineArchive::IsEqual(IKluPath* other) {
  if (!IsValid()) return E_UNEXPECTED;
  if (!other) return E_INVALIDARG;
  // The cast below is valid only for an object of this class, so any answer other than S_OK is
  // returned as it is.
  if (const HRESULT same = IsSameKind(other); same != S_OK) return same;
  const auto* theirs = static_cast<CKluPath_OfflineArchive*>(other);
  if (theirs->folder_.empty() || !theirs->list_) return E_UNEXPECTED;
  if (theirs->folder_ != folder_) return S_FALSE;
  const UINT size = ILGetSize(list_);
  // The sizes are compared first, which keeps memcmp within both lists.
  return size == ILGetSize(theirs->list_) && std::memcmp(list_, theirs->list_, size) == 0 ? S_OK : S_FALSE;
}

HRESULT CKluPath_OfflineArchive::GetParent(IKluPath** parent) {
  if (!parent) return E_INVALIDARG;
  *parent = nullptr;
  if (!IsValid()) return E_UNEXPECTED;
  try {
    // Drops one level inside the archive. A list of one element or none has no shorter form, and
    // the parent is then the archive folder on disk, as a shell path.
    if (PIDLIST_RELATIVE shorter = WithoutLastElement(list_)) {
      const HRESULT hr = KdaArchiveCreatePath(folder_.c_str(), shorter, 0, parent);
      // With copy 0 the new path takes the list only on success, so after a failure it must be
      // freed here.
      if (FAILED(hr)) CoTaskMemFree(shorter);
      return hr;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  PIDLIST_ABSOLUTE disk = ILCreateFromPathW(folder_.c_str());
  if (!disk) return E_OUTOFMEMORY;
  return KluCreateShellPathFromPidl(disk, 0, parent);
}

HRESULT CKluPath_OfflineArchive::BindToObject(tagKdaContext* context, REFIID iid, void** object) {
  if (object) *object = nullptr;
  if (!IsValid()) return E_UNEXPECTED;
  if (!context || !object) return E_INVALIDARG;
  // The archive is opened before the interface is looked at, so an unsupported interface gives
  // E_NOINTERFACE only if the archive opens.
  CKdaArchiveManager* manager = KdaArchiveOpen(context, folder_.c_str());
  if (!manager) return E_FAIL;
  kp::ComPtr<CKdaArchiveManager> held(manager);
  if (IsEqualIID(iid, IID_IKdaArchive)) return manager->QueryInterface(iid, object);
  if (IsEqualIID(iid, IID_IKluFolderSource)) {
    ArchiveFolder* folder = nullptr;
    if (!manager->browseRoot()) return E_FAIL;
    const HRESULT resolved = CKdaArchiveManager::ResolveFolder(manager->browseRoot(), list_, &folder);
    if (FAILED(resolved)) return resolved;
    // Resolving may succeed without finding a folder, so the pointer is tested separately.
    if (!folder) return E_FAIL;
    return KdaArchiveCreateFolderSource(context, manager, folder, object);
  }
  if (IsEqualIID(iid, IID_IKdaFolder)) return CreateVirtualFolder(context, this, reinterpret_cast<IKdaFolder**>(object));
  return E_NOINTERFACE;
}

}  // namespace

HRESULT KdaArchiveCreatePath(const wchar_t* archiveFolder, PIDLIST_RELATIVE list, int copy, IKluPath** out) {
  if (out) *out = nullptr;
  if (!out || !archiveFolder || !*archiveFolder || !list) return E_INVALIDARG;
  // Only a copy made here is freed on failure; a list passed with copy 0 stays the caller's until
  // the call succeeds.
  PIDLIST_RELATIVE held = copy ? CopyList(list) : list;
  if (!held) return E_OUTOFMEMORY;
  auto* path = new (std::nothrow) CKluPath_OfflineArchive();
  if (!path) {
    if (copy) CoTaskMemFree(held);
    return E_OUTOFMEMORY;
  }
  try {
    path->Set(archiveFolder, held);
  } catch (const std::bad_alloc&) {
    if (copy) CoTaskMemFree(held);
    delete path;
    return E_OUTOFMEMORY;
  }
  path->AddRef();
  *out = path;
  return S_OK;
}

IUnknown* KluConstructOfflineArchivePath(int /*unused*/) {
  // The object has no folder or list yet and stays invalid until Load fills it.
  return static_cast<IKluPath*>(new (std::nothrow) CKluPath_OfflineArchive());
}

bool KdaArchivePathParts(IKluPath* path, const wchar_t** archiveFolder, PCUIDLIST_RELATIVE* list) {
  CLSID clsid{};
  // The class id is compared before the cast, so a path of another kind is turned away without
  // being read as this class.
  if (!path || FAILED(path->GetClassID(&clsid)) || !IsEqualCLSID(clsid, CLSID_KluPath_OfflineArchive)) return false;
  const auto* archive = static_cast<CKluPath_OfflineArchive*>(path);
  if (!archive->IsValid()) return false;
  // The results belong to the path object and must not be freed or used after it is gone. Either
  // output may be null, and neither is written when the answer is false.
  if (archiveFolder) *archiveFolder = archive->folder().c_str();
  if (list) *list = archive->list();
  return true;
}
