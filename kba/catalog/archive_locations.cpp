// SPDX-License-Identifier: GPL-3.0-or-later
// The item id lists that name places inside an archive, and the folders of path ids.
//
// An element: its size (16 bits, itself included), the magic 0xA1B2111D, the kind (0 a
// numeric id, 1 a name), then the id (32 bits) or the name in UTF-16 with its terminating
// zero; all little-endian and unaligned. A list names the folders below the root from the top
// down and may end with the IMG_ID of an image.
#include <cstring>
#include <string>
#include <vector>

#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_path.h"
#include "kba/folder_items.h"
#include "kba/media/media_context.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"

namespace {

// ReadElement compares this in each element, so a list in another format is refused instead of
// being misread. Written low byte first, it stands in the list as 1D 11 B2 A1.
constexpr uint32_t kElementMagic = 0xA1B2111D;
constexpr uint32_t kKindId = 0;
constexpr uint32_t kKindName = 1;
constexpr size_t kHeaderBytes = 10;  // size, magic, kind
// The 10 header bytes plus the 4 bytes of the id.
constexpr size_t kIdElementBytes = 14;

// Splitting by shifts gives the low byte first on a host of either byte order: 14 becomes 0E 00.
void PutU16(std::string& bytes, uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

// The bytes are read one at a time because an element may start at an odd address. The top byte is
// widened to unsigned first: a BYTE promotes to int, and 0x80 or more shifted by 24 would run into
// the sign bit.
uint32_t GetU32(const BYTE* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t GetU16(const BYTE* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void PutIdElement(std::string& bytes, int32_t id) {
  PutU16(bytes, kIdElementBytes);
  PutU32(bytes, kElementMagic);
  PutU32(bytes, kKindId);
  PutU32(bytes, static_cast<uint32_t>(id));
}

void PutNameElement(std::string& bytes, const std::wstring& name) {
  // The terminating zero counts towards the size, so "ab" takes 6 bytes and its element 16, and an
  // empty name still makes an element of 12.
  const std::string utf16 = kp::WideToUtf16LEBytes(name, true);
  PutU16(bytes, static_cast<uint16_t>(kHeaderBytes + utf16.size()));
  PutU32(bytes, kElementMagic);
  PutU32(bytes, kKindName);
  bytes += utf16;
}

// A copy of the element bytes, terminated, from the shell allocator.
HRESULT Allocate(const std::string& elements, PCUIDLIST_RELATIVE tail, PIDLIST_RELATIVE* list) {
  // ILGetSize counts the tail's own terminator, so copying the tail also ends the joined list.
  // Without a tail, two zero bytes are added as a size of 0, which is where the readers stop: one
  // numeric element takes 14 + 2 = 16 bytes.
  const size_t tailBytes = tail ? ILGetSize(tail) : 2;
  auto* memory = static_cast<BYTE*>(CoTaskMemAlloc(elements.size() + tailBytes));
  if (!memory) return E_OUTOFMEMORY;
  std::memcpy(memory, elements.data(), elements.size());
  if (tail) {
    std::memcpy(memory + elements.size(), tail, tailBytes);
  } else {
    memory[elements.size()] = 0;
    memory[elements.size() + 1] = 0;
  }
  *list = reinterpret_cast<PIDLIST_RELATIVE>(memory);
  return S_OK;
}

// One element of a list, checked as far as its own size says.
struct Element {
  uint32_t kind;
  // Set for kKindId only and otherwise left uninitialized, so look at the kind first.
  int32_t id;
  std::wstring name;
};

// The element at `bytes`: false when it is not of the archive's format.
bool ReadElement(const BYTE* bytes, Element& element) {
  const uint16_t size = GetU16(bytes);
  // The minimum size also guarantees that NextElement moves on by at least 10 bytes after an
  // accepted element.
  if (size < kHeaderBytes || GetU32(bytes + 2) != kElementMagic) return false;
  // An unknown kind still counts as read. The callers decide what it means: GetIdFromIdList
  // answers E_FAIL, ResolveFolder S_FALSE.
  element.kind = GetU32(bytes + 6);
  if (element.kind == kKindId) {
    if (size < kIdElementBytes) return false;
    element.id = static_cast<int32_t>(GetU32(bytes + 10));
  } else if (element.kind == kKindName) {
    // The stored length includes the terminator, which would otherwise stay in the text and spoil
    // comparisons with folder names; the loop below strips it.
    element.name = kp::Utf16LEBytesToWide(bytes + kHeaderBytes, size - kHeaderBytes);
    while (!element.name.empty() && element.name.back() == L'\0') element.name.pop_back();
  }
  return true;
}

// Use it only after ReadElement has accepted the element: a size of 0 would return the same
// address and a loop would not end.
const BYTE* NextElement(const BYTE* bytes) { return bytes + GetU16(bytes); }

}  // namespace

HRESULT CKdaArchiveManager::MakeIdList(int32_t id, PIDLIST_RELATIVE* list) {
  // -1 means "no id" in GetIdFromIdList, so it can't be stored as one; 0 is accepted.
  if (!list || id == -1) return E_INVALIDARG;
  *list = nullptr;
  std::string bytes;
  PutIdElement(bytes, id);
  return Allocate(bytes, nullptr, list);
}

HRESULT CKdaArchiveManager::MakeNameIdList(const ArchiveFolder* folder, PIDLIST_RELATIVE* list) {
  if (!folder || !list) return E_INVALIDARG;
  *list = nullptr;
  std::string bytes;
  // A folder without a parent is a root and gets an empty name instead of its display name.
  PutNameElement(bytes, folder->parent() ? folder->name() : std::wstring());
  return Allocate(bytes, nullptr, list);
}

HRESULT CKdaArchiveManager::MakeFolderIdList(const ArchiveFolder* folder, PCUIDLIST_RELATIVE tail,
                                             PIDLIST_RELATIVE* list) {
  if (!folder || !list) return E_INVALIDARG;
  *list = nullptr;
  std::vector<const ArchiveFolder*> chain;
  // The walk goes from the folder upwards and the loop below writes the chain in reverse: for root
  // > A > B it collects B, A and writes A, B. The root is left out since it has no parent, so the
  // root itself gives just the tail or an empty list.
  for (const ArchiveFolder* at = folder; at->parent() && !at->name().empty(); at = at->parent()) chain.push_back(at);
  std::string bytes;
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) PutNameElement(bytes, (*at)->name());
  return Allocate(bytes, tail, list);
}

HRESULT CKdaArchiveManager::GetIdFromIdList(PCUIDLIST_RELATIVE list, int32_t* id) {
  // Set before the arguments are checked, so the caller reads -1 after each failure too.
  if (id) *id = -1;
  if (!list || !id) return E_INVALIDARG;
  for (const auto* bytes = reinterpret_cast<const BYTE*>(list); GetU16(bytes) != 0; bytes = NextElement(bytes)) {
    Element element;
    if (!ReadElement(bytes, element)) return E_UNEXPECTED;
    if (element.kind == kKindId) {
      *id = element.id;
      return S_OK;
    }
    if (element.kind != kKindName) return E_FAIL;
  }
  return S_FALSE;
}

HRESULT CKdaArchiveManager::ResolveFolder(ArchiveFolder* start, PCUIDLIST_RELATIVE list, ArchiveFolder** folder) {
  if (folder) *folder = nullptr;
  if (!start || !list || !folder) return E_INVALIDARG;
  ArchiveFolder* current = start;
  for (const auto* bytes = reinterpret_cast<const BYTE*>(list); GetU16(bytes) != 0; bytes = NextElement(bytes)) {
    Element element;
    if (!ReadElement(bytes, element)) return E_UNEXPECTED;
    // A numeric element names an image, not a folder; the out pointer is still null here.
    if (element.kind != kKindName) return S_FALSE;
    ArchiveFolder* child = current->FindChild(element.name.c_str());
    // A name without a folder is no error: the deepest folder reached is returned with S_OK, and
    // an empty list returns `start`.
    if (!child) break;
    current = child;
  }
  *folder = current;
  return S_OK;
}

// ---- Folders by path id ----

HRESULT CKdaArchiveManager::GetFolderPathOfPathId(std::wstring& path, int32_t pathId) {
  path.clear();
  if (!pathTree_) return E_UNEXPECTED;
  if (pathId == -1) return S_FALSE;
  ArchiveFolder* folder = pathTree_->FindByPathId(pathId);
  if (!folder) return E_FAIL;
  const ArchiveMedium* medium = folder->GetMedium();
  if (!medium) return E_UNEXPECTED;
  // An unmounted medium falls back to the path stored in its row, so a returned path need not be
  // reachable at the moment.
  path = medium->IsMounted() ? medium->mountPath() : std::wstring(medium->row.path);
  if (path.empty() || (path.back() != L'/' && path.back() != L'\\')) path += L'/';
  path += folder->GetRelativePath();
  return path.empty() ? S_FALSE : S_OK;
}

BOOL CKdaArchiveManager::IsPathIdMounted(int32_t pathId) {
  ArchiveFolder* folder = pathId == -1 || !pathTree_ ? nullptr : pathTree_->FindByPathId(pathId);
  return folder && folder->IsMediumMounted();
}

int32_t CKdaArchiveManager::GetMediumIdOfPathId(int32_t pathId) {
  // The id -1, a missing tree and an unknown id all end as -1, which FindMedium answers with null;
  // GetMediumRowOfPathId relies on that for its E_FAIL.
  ArchiveFolder* folder = pathId == -1 || !pathTree_ ? nullptr : pathTree_->FindByPathId(pathId);
  return folder ? folder->GetMediumId() : -1;
}

HRESULT CKdaArchiveManager::GetMediumRowOfPathId(int32_t pathId, ADOBMediumRecord* row) {
  if (pathId == -1 || !row) return E_INVALIDARG;
  const ArchiveMedium* medium = FindMedium(GetMediumIdOfPathId(pathId));
  if (!medium) return E_FAIL;
  row->CopyFrom(medium->row);
  return S_OK;
}

// ---- Locations ----

HRESULT CKdaArchiveManager::CreatePath(const ArchiveFolder* folder, PCUIDLIST_RELATIVE tail, IKluPath** out) {
  if (out) *out = nullptr;
  if (!folder || !out) return E_INVALIDARG;
  if (!folderList_) return E_UNEXPECTED;
  // With a tail, even the browse root takes the archive branch below, because the tail has to be
  // part of the location.
  if (folder == browseRoot_.Get() && !tail) {
    PIDLIST_ABSOLUTE copy = reinterpret_cast<PIDLIST_ABSOLUTE>(ILClone(folderList_));
    if (!copy) return E_OUTOFMEMORY;
    return KluCreateShellPathFromPidl(copy, 0, out);
  }
  if (archiveFolderPath_.empty()) return E_FAIL;
  PIDLIST_RELATIVE list = nullptr;
  if (const HRESULT made = MakeFolderIdList(folder, tail, &list); FAILED(made)) return made;
  const HRESULT hr = KdaArchiveCreatePath(archiveFolderPath_.c_str(), list, 0, out);
  // The list is freed here only when no path was made; after success it stays with the new path.
  if (FAILED(hr)) CoTaskMemFree(list);
  return hr;
}

HRESULT CKdaArchiveManager::CreatePathForId(const ArchiveFolder* folder, int32_t id, IKluPath** out) {
  if (out) *out = nullptr;
  if (!folder || !out || id == -1) return E_INVALIDARG;
  if (!folderList_) return E_UNEXPECTED;
  PIDLIST_RELATIVE tail = nullptr;
  if (const HRESULT made = MakeIdList(id, &tail); FAILED(made)) return made;
  const HRESULT hr = CreatePath(folder, tail, out);
  // MakeFolderIdList copies the tail's bytes into its own list, so the tail can go whether or not
  // the path was made.
  CoTaskMemFree(tail);
  return hr;
}

HRESULT CKdaArchiveManager::GetRootPath(IKluPath** path) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  if (!browseRoot_) return E_UNEXPECTED;
  return CreatePath(browseRoot_.Get(), nullptr, path);
}

HRESULT CKdaArchiveManager::GetAllImagesPath(IKluPath** path) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  if (!browseRoot_ || browseRoot_->children().empty()) return E_UNEXPECTED;
  // RebuildFolders appends the folder of all images after sorting, so it is the last child.
  // Anything appended behind it would be returned here instead.
  return CreatePath(browseRoot_->children().back().Get(), nullptr, path);
}
