// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/shell_path.h"

#include <cstring>
#include <new>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "kba/album.h"
#include "kba/catalog/archive_manager.h"
#include "kba/change_journal.h"
#include "kba/folder_api.h"
#include "kba/media/prebinded_path.h"
#include "kba/offline_archive.h"
#include "kba/paths.h"
#include "kba/media/folder_source.h"
#include "kba/media/media_context.h"
#include "kba/media/shell_folder_source.h"
#include "kba/media/shell_item.h"
#include "kba/media/virtual_folder.h"
#include "platform/com/malloc.h"
#include "platform/shell/namespace.h"
#include "platform/win/errors.h"
#include "platform/win/file_handles.h"
#include "kba/media/util.h"
#include "platform/win/files.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kKindIdList = 1;
constexpr uint32_t kKindPathString = 2;
constexpr size_t kMaxPathBytes = MAX_PATH * 2;
// A stored list is read only up to this size: a location needs far less.
constexpr uint32_t kMaxListBytes = 0x10000;

// Reads exactly `size` bytes: a read error as it is, a short read E_FAIL.
HRESULT ReadExactly(IStream* stream, void* data, ULONG size) {
  ULONG read = 0;
  if (const HRESULT hr = stream->Read(data, size, &read); FAILED(hr)) return hr;
  return read == size ? S_OK : E_FAIL;
}

HRESULT WriteAll(IStream* stream, const void* data, ULONG size) {
  ULONG written = 0;
  if (const HRESULT hr = stream->Write(data, size, &written); FAILED(hr)) return hr;
  return written == size ? S_OK : STG_E_MEDIUMFULL;
}

bool IsRoot(std::wstring_view path) { return !path.empty() && kba::media::RootLength(path) == path.size(); }

// Asks the journal to check the highest missing folder of a path (the root when nothing of it
// exists), so that the folders that still show it learn that it is gone.
// The path with "." and ".." components taken out as written (a ".." above the root stays at
// the root) and runs of "/" made one. A backslash is part of a name here.
std::wstring CanonicalPath(const std::wstring& path) {
  const size_t root = std::min(path.find_first_not_of(L'/'), path.size());
  std::vector<std::wstring> parts;
  for (size_t start = root; start <= path.size();) {
    const size_t end = std::min(path.find(L'/', start), path.size());
    const std::wstring part = path.substr(start, end - start);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::wstring canonical = path.substr(0, root);
  for (const std::wstring& part : parts) {
    if (!canonical.empty() && canonical.back() != L'/') canonical.push_back(L'/');
    canonical += part;
  }
  return canonical.empty() ? path : canonical;
}

void ValidateMissingBranch(std::wstring path) {
  kba::media::RemoveTrailingSeparator(path);
  std::wstring missing = path;
  while (!IsRoot(missing)) {
    std::wstring up = kba::media::ParentFolder(missing);
    if (up == L"." || GetFileAttributesW(up.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    missing = std::move(up);
  }
  KluJournalNotifyValidatePathBranch(missing.c_str(), 0, nullptr);
}

}  // namespace

CKluPath_Shell::CKluPath_Shell(std::wstring_view path, IKluItemRuntimeInfoSource* info) : info_(info) {
  SetPath(path);
}

CKluPath_Shell::CKluPath_Shell(PIDLIST_ABSOLUTE list, bool copy) {
  SetPath(PathOfList(list));
  if (path_.empty() || ILIsEmpty(list)) {
    list_ = copy ? ILClone(list) : list;
  } else if (!copy) {
    ILFree(list);
  }
}

// Out of line, where the item made ahead is a complete type.
CKluPath_Shell::CKluPath_Shell() = default;

CKluPath_Shell::~CKluPath_Shell() { ILFree(list_); }

void CKluPath_Shell::SetListedAttributes(const WIN32_FILE_ATTRIBUTE_DATA& data, bool parentInAlbum) {
  listed_ = data;
  listedInAlbum_ = parentInAlbum;
  hasListed_.store(true, std::memory_order_release);
}

bool CKluPath_Shell::TakeListedAttributes(WIN32_FILE_ATTRIBUTE_DATA* data, bool* parentInAlbum) {
  if (!hasListed_.exchange(false, std::memory_order_acq_rel)) return false;
  *data = listed_;
  *parentInAlbum = listedInAlbum_;
  return true;
}

void CKluPath_Shell::MakeItemAhead(const WIN32_FILE_ATTRIBUTE_DATA& listed) {
  itemAhead_ = CKluShellItem::MakeAhead(path_, listed);
}

kp::ComPtr<CKluShellItem> CKluPath_Shell::TakeItemAhead() { return std::move(itemAhead_); }

void CKluPath_Shell::PrefetchListed() const {
  KdaUtilPrefetchForRead(path_.data(), path_.size() * sizeof(wchar_t));
  if (itemAhead_) KdaUtilPrefetchForWrite(itemAhead_.Get(), sizeof(CKluShellItem));
}

void CKluPath_Shell::Clear() {
  ILFree(std::exchange(list_, nullptr));
  path_.clear();
  hash_ = 0;
}

std::wstring CKluPath_Shell::PathOfList(PCIDLIST_ABSOLUTE list) {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(list, path) || (path[0] == L':' && path[1] == L':')) return {};
  return path;
}

void CKluPath_Shell::SetPath(std::wstring_view path) {
  path_ = path;
  if (!IsRoot(path_) && path_.size() > 1 && kba::media::IsPathSeparator(path_.back())) path_.pop_back();
  // Names that differ in case are different files here: the key keeps the case.
  hash_ = path_.empty() ? 0 : kba::media::HashUtf16(path_, 0);
}

HRESULT CKluPath_Shell::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_KluPath_Shell;
  return S_OK;
}

HRESULT CKluPath_Shell::Load(IStream* stream) {
  if (!stream) return E_INVALIDARG;
  if (!path_.empty() || list_) return E_UNEXPECTED;
  const HRESULT hr = LoadFrom(stream);
  if (FAILED(hr)) Clear();
  return hr;
}

HRESULT CKluPath_Shell::LoadFrom(IStream* stream) {
  uint32_t header[2] = {};
  if (const HRESULT hr = ReadExactly(stream, header, sizeof(header)); FAILED(hr)) return hr;
  if (header[0] == kKindIdList) {
    // A stored list is hostile until measured: it must be one whole list of exactly N bytes.
    if (header[1] < 2 || header[1] > kMaxListBytes) return E_FAIL;
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(header[1]));
    if (!bytes) return E_OUTOFMEMORY;
    list_ = reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
    if (const HRESULT hr = ReadExactly(stream, bytes, header[1]); FAILED(hr)) return hr;
    if (kp::MeasureIdList(std::span<const BYTE>(bytes, header[1])) != header[1]) return E_FAIL;
    SetPath(PathOfList(list_));
    return list_ || !path_.empty() ? S_OK : E_FAIL;
  }
  if (header[0] != kKindPathString || header[1] > kMaxPathBytes || header[1] < 2 || header[1] % 2 != 0) return E_FAIL;
  char bytes[kMaxPathBytes];
  if (const HRESULT hr = ReadExactly(stream, bytes, header[1]); FAILED(hr)) return hr;
  std::wstring path = kp::Utf16LEBytesToWide(bytes, header[1]);
  if (const size_t end = path.find(L'\0'); end != std::wstring::npos) path.resize(end);
  if (path.empty()) return E_FAIL;
  SetPath(path);
  return S_OK;
}

bool CKluPath_Shell::SavesList() const { return list_ && (path_.empty() || ILIsEmpty(list_)); }

HRESULT CKluPath_Shell::Save(IStream* stream, BOOL) {
  if (!stream) return E_INVALIDARG;
  if (path_.empty() && !list_) return E_UNEXPECTED;
  std::string bytes;
  uint32_t kind = kKindPathString;
  if (SavesList()) {
    kind = kKindIdList;
    bytes.assign(reinterpret_cast<const char*>(list_), ILGetSize(list_));
  } else {
    bytes = kp::WideToUtf16LEBytes(path_, true);
  }
  const uint32_t header[2] = {kind, static_cast<uint32_t>(bytes.size())};
  if (const HRESULT hr = WriteAll(stream, &header[0], 4); FAILED(hr)) return hr;
  if (const HRESULT hr = WriteAll(stream, &header[1], 4); FAILED(hr)) return hr;
  return WriteAll(stream, bytes.data(), header[1]);
}

HRESULT CKluPath_Shell::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  size->QuadPart = 0;
  if (path_.empty() && !list_) return E_UNEXPECTED;
  size->QuadPart = SavesList() ? ILGetSize(list_) + 8 : kp::Utf16Length(path_) * 2 + 10;
  return S_OK;
}

HRESULT CKluPath_Shell::GetHash(uint64_t* hash) {
  if (!hash) return E_INVALIDARG;
  *hash = hash_;
  return S_OK;
}

HRESULT CKluPath_Shell::IsEqual(IKluPath* other) {
  if (path_.empty() && !list_) return E_UNEXPECTED;
  if (const HRESULT hr = IsSameKind(other); hr != S_OK) return hr;
  const CKluPath_Shell* shell = KluShellPathOf(other);
  // Names that differ in case are different files here: compared with their case.
  if (!path_.empty() && shell->path_ != path_) return S_FALSE;
  if (list_ && (!shell->list_ || !ILIsEqual(list_, shell->list_))) return S_FALSE;
  return S_OK;
}

HRESULT CKluPath_Shell::GetParent(IKluPath** parent) {
  if (!parent) return E_INVALIDARG;
  *parent = nullptr;
  if (path_.empty() && !list_) return E_UNEXPECTED;
  if (list_ && ILIsEmpty(list_)) return S_FALSE;
  CKluPath_Shell* made = nullptr;
  if (!path_.empty() && !IsRoot(path_)) {
    const std::wstring folder = kba::media::ParentFolder(path_);
    if (folder.empty() || folder == L".") return S_FALSE;
    made = new (std::nothrow) CKluPath_Shell(folder);
  } else {
    // A root's parent is the computer folder, the computer folder's the desktop.
    PIDLIST_ABSOLUTE list = list_ ? ILClone(list_) : ILCreateFromPathW(path_.c_str());
    if (!list) return E_OUTOFMEMORY;
    if (!ILRemoveLastID(list)) {
      ILFree(list);
      return S_FALSE;
    }
    made = new (std::nothrow) CKluPath_Shell(list, false);
    if (!made) ILFree(list);
  }
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *parent = made;
  return S_OK;
}

HRESULT CKluPath_Shell::CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem* parent) {
  if (item) *item = nullptr;
  if (path_.empty() && !list_) return E_UNEXPECTED;
  if (!item) return E_INVALIDARG;
  int32_t mediumHint = 0;
  if (parent) parent->GetDriveType(&mediumHint);
  return CKluShellItem::Create(context, this, creationFlags, mediumHint, item);
}

HRESULT CKluPath_Shell::BindToObject(tagKdaContext* context, REFIID iid, void** object) {
  if (object) *object = nullptr;
  if (path_.empty() && !list_) return E_UNEXPECTED;
  if (!context || !object) return E_INVALIDARG;
  if (path_.empty()) return BindShellFolder(context, iid, object);
  if (const std::wstring location = KluBoundLocation(path_); location != path_) {
    kp::ComPtr<IKluPath> real;
    if (const HRESULT hr = KluCreateShellPathFromPath(location.c_str(), real.Put()); FAILED(hr)) return hr;
    return real->BindToObject(context, iid, object);
  }
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A folder that cannot be reached (no rights on the way) is not reported as gone.
    if (const DWORD error = GetLastError(); !KluIsMissingError(error)) return HRESULT_FROM_WIN32(error);
    ValidateMissingBranch(path_);
    return KDA_E_FOLDER_MISSING;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return E_UNEXPECTED;
  PIDLIST_ABSOLUTE list = ILCreateFromPathW(path_.c_str());
  const BOOL enumerable = list && KdaFolderIsEnumerable(context, list);
  ILFree(list);
  if (!enumerable) {
    const HRESULT read = KluFolderReadError(path_);
    return FAILED(read) ? read : E_FAIL;
  }
  tagKdaAlbumAttr album{};
  album.mask = KDA_ALBUM_NAMESPACE_EXTENSION;
  if (!KdaAlbumGetAlbumAttrW(path_.c_str(), &album)) album.namespaceExtension = GUID{};
  const bool archive = IsEqualGUID(album.namespaceExtension, kKdaOfflineArchiveNamespace);
  if (!archive && album.namespaceExtension != GUID{}) return E_NOINTERFACE;
  if (IsEqualIID(iid, IID_IKdaFolder)) {
    return CreateVirtualFolder(context, this, reinterpret_cast<IKdaFolder**>(object));
  }
  if (archive) return BindArchive(context, iid, object);
  if (IsEqualIID(iid, IID_IKluFolderSource)) {
    return CKluFolderSource_Shell_Sync::Create(context, path_, list_, reinterpret_cast<IKluFolderSource**>(object));
  }
  return E_NOINTERFACE;
}

// A folder standing for a medium of the offline archive: its source and manager come from the
// archive that the folder's database holds.
HRESULT CKluPath_Shell::BindArchive(tagKdaContext* context, REFIID iid, void** object) {
  if (IsEqualIID(iid, IID_IKluFolderSource)) {
    kp::ComPtr<CKdaArchiveManager> manager;
    manager.Attach(KdaArchiveFindManager(context, path_.c_str()));
    ArchiveFolder* folder = manager ? KdaArchiveCurrentFolder(manager.Get()) : nullptr;
    return folder ? KdaArchiveCreateFolderSource(context, manager.Get(), folder, object) : E_FAIL;
  }
  if (IsEqualIID(iid, IID_KdaArchiveManager)) {
    PIDLIST_ABSOLUTE list = list_ ? nullptr : ILCreateFromPathW(path_.c_str());
    *object = KdaArchiveGetManagerObject(context, path_.c_str(), list_ ? list_ : list);
    ILFree(list);
    return *object ? S_OK : E_FAIL;
  }
  return E_NOINTERFACE;
}

// A folder of the shell without a path string: the computer folder.
HRESULT CKluPath_Shell::BindShellFolder(tagKdaContext* context, REFIID iid, void** object) {
  if (IsEqualIID(iid, IID_IKdaFolder)) {
    return CreateVirtualFolder(context, this, reinterpret_cast<IKdaFolder**>(object));
  }
  if (IsEqualIID(iid, IID_IKluFolderSource)) {
    return CKluFolderSource_Shell_Sync::Create(context, path_, list_, reinterpret_cast<IKluFolderSource**>(object));
  }
  return E_NOINTERFACE;
}

bool KluIsMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES;
}

// Opening the folder for listing asks the system for the rights to read its entries, without
// reading any: a search would list the whole folder (thousands of names) to answer.
HRESULT KluFolderReadError(const std::wstring& folder) {
  const HANDLE opened = CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened != INVALID_HANDLE_VALUE) {
    CloseHandle(opened);
    return S_OK;
  }
  const DWORD error = GetLastError();
  return KluIsMissingError(error) ? S_OK : HRESULT_FROM_WIN32(error);
}

std::wstring KluBoundLocation(const std::wstring& path) {
  std::wstring location = CanonicalPath(path);
  if (wchar_t resolved[MAX_PATH]; kp::Utf16Length(location) < MAX_PATH) {
    std::wcsncpy(resolved, location.c_str(), MAX_PATH);
    if (Kba::PathResolveToFinalPath(resolved, MAX_PATH, 1, nullptr, nullptr)) location = resolved;
  }
  return location;
}

CKluPath_Shell* KluShellPathOf(IKluPath* path) {
  CLSID clsid{};
  if (!path || FAILED(path->GetClassID(&clsid)) || !IsEqualIID(clsid, CLSID_KluPath_Shell)) return nullptr;
  // A pre-binded path names the class of the path it wraps.
  return static_cast<CKluPath_Shell*>(KluUnwrappedPath(path));
}

HRESULT KluCreateShellPathFromPath(const wchar_t* path, IKluPath** out) {
  return KluCreateShellPathWithInfo(path, nullptr, out);
}

HRESULT KluCreateShellPathWithInfo(const wchar_t* path, IKluItemRuntimeInfoSource* info, IKluPath** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!path || !path[0]) return E_INVALIDARG;
  // A path the persisted form cannot hold is refused, never cut: a cut path names another file.
  if (kp::Utf16Length(path) >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  auto* made = new (std::nothrow) CKluPath_Shell(path, info);
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *out = made;
  return S_OK;
}

HRESULT KluGetPathStringFromShellPathObjHack(IKluPath* path, wchar_t* buffer, size_t length) {
  if (buffer && length > 0) buffer[0] = L'\0';
  if (!path || !buffer || length == 0) return E_INVALIDARG;
  CLSID clsid{};
  if (const HRESULT hr = path->GetClassID(&clsid); FAILED(hr)) return hr;
  const CKluPath_Shell* shell = KluShellPathOf(path);
  if (!shell) return E_NOTIMPL;
  if (shell->PathString().empty()) return E_FAIL;
  KdaCopyItemText(shell->PathString().c_str(), buffer, length);
  return S_OK;
}

HRESULT KluGetPidlFromShellPathObjHack(IKluPath* path, PIDLIST_ABSOLUTE* out, int create) {
  if (out) *out = nullptr;
  if (!path || !out) return E_INVALIDARG;
  const CKluPath_Shell* shell = KluShellPathOf(path);
  if (!shell) return E_NOTIMPL;
  if (shell->IdList()) {
    *out = ILClone(shell->IdList());
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  if (!create) return E_UNEXPECTED;
  *out = ILCreateFromPathW(shell->PathString().c_str());
  return *out ? S_OK : KDA_E_LOCATION_GONE;
}

HRESULT KluCreateShellPathFromPidl(PIDLIST_ABSOLUTE list, int copy, IKluPath** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!list) return E_OUTOFMEMORY;
  auto* made = new (std::nothrow) CKluPath_Shell(list, copy != 0);
  if (!made) {
    if (!copy) ILFree(list);
    return E_OUTOFMEMORY;
  }
  made->AddRef();
  *out = made;
  return S_OK;
}

IUnknown* KluConstructShellPath(int) { return static_cast<IKluPath*>(new (std::nothrow) CKluPath_Shell); }
