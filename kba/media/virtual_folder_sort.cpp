// SPDX-License-Identifier: GPL-3.0-or-later
// The folder's order: sort modes, the comparison of two items with its keys and tie-breaks,
// and the user's own order, kept per disk folder in the sort-order file.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>

#include "kba/media/logical_name_order.h"
#include "kba/media/sort_file.h"
#include "kba/media/util.h"
#include "kba/media/virtual_folder_internal.h"
#include "platform/shell/file_info.h"
#include "platform/shell/namespace.h"
#include "platform/shell/string_compare.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/stdio_files.h"
#include "platform/win/text.h"

namespace {

using kba::media::IsPathSeparator;

constexpr int32_t kModeNone = 0;
constexpr int32_t kModeName = 2;
constexpr int32_t kModeSize = 3;
constexpr int32_t kModeExtension = 4;
constexpr int32_t kModeTypeName = 5;
constexpr int32_t kModeModified = 6;
constexpr int32_t kModeUser = 7;
constexpr int32_t kModeTargetFolder = 9;
constexpr int32_t kModePixels = 10;
constexpr int32_t kModePixelBits = 11;
constexpr int32_t kModeDate = 12;
constexpr int32_t kModeFirstMetadata = 1000;
constexpr int32_t kModeLastMetadata = 1180;
constexpr uint32_t kMaxDetailId = 181;
constexpr uint16_t kDetailNeedsBuffer = 0x4;
constexpr size_t kMaxLineBytes = 519;
// The room made for each record's name key before a sort: a camera's file name and its one
// run of digits fit, so the buffer seldom grows.
constexpr size_t kNameKeyRoom = 24;
constexpr const wchar_t* kSortFileName = L"_@KdaSortData.kda";
constexpr const char* kSortFileHeader = "[SortIndex]";

// The folder being sorted: a sort that finds one running does nothing.
CKluVirtualFolder* g_sorting = nullptr;

bool IsMetadataMode(int32_t mode) { return mode >= kModeFirstMetadata && mode <= kModeLastMetadata; }

// The item's file path, written into `buffer`; empty when it has none. Only the first unit is
// cleared: an item writes its path with its end, or nothing.
std::wstring_view FilePathIn(IKdaItem* item, wchar_t (&buffer)[MAX_PATH]) {
  buffer[0] = L'\0';
  return item->GetFilePath(buffer, MAX_PATH) < 0 ? std::wstring_view() : std::wstring_view(buffer);
}

std::wstring FilePathOf(IKdaItem* item) {
  wchar_t path[MAX_PATH];
  return std::wstring(FilePathIn(item, path));
}

// The part after the last separator (one trailing separator dropped first); the whole text
// when nothing follows a separator.
std::wstring_view NameOfPath(std::wstring_view path) {
  if (path.size() > 1 && IsPathSeparator(path.back())) path.remove_suffix(1);
  // A scan from the end: the search for any of a set of characters looks the set up for each
  // character, and a large folder's sort asks this of every item.
  size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  if (start == 0 || start == path.size()) return path;
  return path.substr(start);
}

// Appends the order key of the name the item sorts by: the last part of its file path, or its
// display name without one; nothing without a name.
void AppendSortNameKey(IKdaItem* item, std::wstring_view path, std::u32string* keys) {
  if (!path.empty()) return AppendLogicalNameOrderKey(NameOfPath(path), keys);
  wchar_t name[MAX_PATH] = {};
  item->GetDisplayName(name, MAX_PATH);
  if (name[0]) AppendLogicalNameOrderKey(name, keys);
}

// Two names by their order keys: an empty name goes after every other.
int CompareNames(std::u32string_view a, std::u32string_view b) {
  if (a.empty() != b.empty()) return a.empty() ? 1 : -1;
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int Sign(int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

uint64_t SizeOf(IKdaItem* item) {
  uint32_t low = 0;
  uint32_t high = 0;
  item->GetFileSize(&low, &high);
  return (uint64_t{high} << 32) | low;
}

std::wstring ExtensionOf(IKdaItem* item) {
  const std::wstring path = FilePathOf(item);
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  return path.substr(dot);
}

FILETIME ModifiedOf(IKdaItem* item) {
  FILETIME modified{};
  item->GetFileTimes(nullptr, &modified);
  return modified;
}

std::wstring TargetFolderOf(IKdaItem* item) {
  wchar_t target[MAX_PATH] = {};
  BOOL isFile = 0;
  item->GetTargetPath(target, MAX_PATH, &isFile);
  std::wstring text = target;
  const size_t slash = text.find_last_of(L"\\/");
  return slash == std::wstring::npos ? text : text.substr(0, slash);
}

// Pixel counts of {width, height, depth}: a negative width or height sorts after every
// measured item.
int CompareSizes(const int32_t (&a)[3], const int32_t (&b)[3], bool withDepth) {
  const bool negativeA = a[0] < 0 || a[1] < 0;
  const bool negativeB = b[0] < 0 || b[1] < 0;
  if (negativeA || negativeB) return negativeA == negativeB ? 0 : negativeA ? 1 : -1;
  auto product = [withDepth](const int32_t (&size)[3]) {
    const uint64_t pixels = uint64_t(size[0]) * uint64_t(size[1]);
    return withDepth ? pixels * uint64_t(std::max(size[2], 0)) : pixels;
  };
  return product(a) < product(b) ? -1 : product(a) > product(b) ? 1 : 0;
}

FILETIME DateOf(const KdaFolderItemRecord* record) {
  if (record->sortValue.id == KDA_DETAIL_ITEM_DATE && record->sortValue.type == kInfoTypeFileTime) {
    return record->sortValue.value.time;
  }
  FILETIME date{};
  record->item->GetFileTimes(&date, nullptr);
  return date;
}

bool IsDriveRoot(std::wstring_view path) {
  return path.size() == 3 && iswalpha(path[0]) && path[1] == L':' && IsPathSeparator(path[2]);
}

// The display names of the computer, network, control panel and recycle bin folders, in this
// order; the ones this system does not have stay empty.
const std::vector<std::wstring>& SpecialFolderNames() {
  static const std::vector<std::wstring> names = [] {
    std::vector<std::wstring> found(4);
    PIDLIST_ABSOLUTE drives = nullptr;
    SHFILEINFOW info{};
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)) &&
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(drives), 0, &info, sizeof(info), SHGFI_PIDL | SHGFI_DISPLAYNAME)) {
      found[0] = info.szDisplayName;
    }
    ILFree(drives);
    return found;
  }();
  return names;
}

}  // namespace

// ---- Modes ----

HRESULT CKluVirtualFolder::CheckSortMode(int32_t mode) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  const int32_t key = mode < 0 ? -mode : mode;
  const bool valid = key == kModeNone || (key >= kModeName && key <= kModeUser) ||
                     (key >= kModeTargetFolder && key <= kModeDate) || IsMetadataMode(key);
  return valid ? S_OK : S_FALSE;
}

HRESULT CKluVirtualFolder::SetSortMode(int32_t mode) {
  if (const HRESULT hr = CheckSortMode(mode); hr != S_OK) return hr;
  if (mode == sortMode_) return S_OK;
  sortMode_ = mode;
  if ((mode == kModeUser || mode == -kModeUser) && !userOrderLoaded_ && !LoadUserOrder()) NumberCurrentOrder();
  SortList();
  NotifyFolder(KDA_FOLDER_ORDER_CHANGED);
  NotifyFolder(KDA_FOLDER_CONTENT_CHANGED);
  return S_OK;
}

HRESULT CKluVirtualFolder::GetSortMode(int32_t* mode) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!mode) return E_INVALIDARG;
  *mode = sortMode_;
  return S_OK;
}

// ---- Sorting ----

void CKluVirtualFolder::FetchSortValue(KdaFolderItemRecord* record, uint32_t id) {
  record->sortBuffer.reset();
  record->sortValue = InfoItemDetails{};
  if (id == 0 || id > kMaxDetailId || !record->item) return;
  record->sortValue.id = id;
  if (FAILED(record->item->GetDetailValue(nullptr, &record->sortValue))) {
    record->sortValue = InfoItemDetails{};
    return;
  }
  if (!(record->sortValue.flags & kDetailNeedsBuffer) || record->sortValue.size == 0) return;
  record->sortBuffer.reset(new (std::nothrow) BYTE[record->sortValue.size]);
  if (!record->sortBuffer || FAILED(record->item->GetDetailValue(record->sortBuffer.get(), &record->sortValue))) {
    record->sortBuffer.reset();
    record->sortValue = InfoItemDetails{};
  }
}

// What the comparison reads of one record, taken once before a sort.
struct CKluVirtualFolder::SortKey {
  KdaFolderItemRecord* record = nullptr;
  bool hasPath = false;
  bool driveRoot = false;  // the file path is a drive's root
  // The order key of the name (empty without a name), in the buffer that holds the keys of
  // every record of the sort: where it starts there, how long it is, and the key itself once
  // the buffer is complete.
  size_t nameAt = 0;
  size_t nameLength = 0;
  std::u32string_view name;
  std::wstring displayName;
  bool hasDisplayName = false;
  bool folder = false;
  std::wstring text;  // extension, type name or target folder, by the mode
  uint64_t size = 0;
  FILETIME time{};
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
};

CKluVirtualFolder::SortKey CKluVirtualFolder::KeyOf(KdaFolderItemRecord* record, int32_t mode,
                                                    std::u32string* names) const {
  SortKey key;
  key.nameAt = names->size();
  key.record = record;
  IKdaItem* item = record->item.Get();
  if (!item) return key;
  wchar_t buffer[MAX_PATH];
  const std::wstring_view path = FilePathIn(item, buffer);
  key.hasPath = !path.empty();
  key.driveRoot = IsDriveRoot(path);
  AppendSortNameKey(item, path, names);
  key.nameLength = names->size() - key.nameAt;
  int32_t kind = 0;
  item->GetKind(&kind);
  key.folder = kind == KDA_KIND_FOLDER;
  if (isDesktop_ && mode == kModeName) {
    wchar_t name[MAX_PATH] = {};
    key.hasDisplayName = SUCCEEDED(item->GetDisplayName(name, MAX_PATH));
    key.displayName = name;
  }
  switch (mode) {
    case kModeSize:
      key.size = SizeOf(item);
      break;
    case kModeExtension:
      key.text = ExtensionOf(item);
      break;
    case kModeTypeName: {
      wchar_t type[MAX_PATH] = {};
      item->GetTypeName(type, MAX_PATH);
      key.text = type;
      break;
    }
    case kModeModified:
      key.time = ModifiedOf(item);
      break;
    case kModeTargetFolder:
      key.text = TargetFolderOf(item);
      break;
    case kModePixels:
    case kModePixelBits:
      item->GetImageInfo(nullptr, &key.width, &key.height, &key.depth, nullptr);
      break;
    case kModeDate:
      key.time = DateOf(record);
      break;
    default:
      break;
  }
  return key;
}

void CKluVirtualFolder::SortList() {
  if (g_sorting) return;
  const int32_t mode = sortMode_ < 0 ? -sortMode_ : sortMode_;
  if (mode == kModeNone) return;
  std::vector<KdaFolderItemRecord*> records;
  for (auto* node = items_.First(); node; node = items_.Next(node)) {
    if (!node->value->Retired()) records.push_back(node->value);
  }
  if (IsMetadataMode(mode) || mode == kModeDate) {
    const uint32_t id = mode == kModeDate ? KDA_DETAIL_ITEM_DATE : static_cast<uint32_t>(mode - 999);
    for (KdaFolderItemRecord* record : records) FetchSortValue(record, id);
  }
  g_sorting = this;
  if (mode == kModeUser && !userOrderLoaded_) LoadUserOrder();
  // The name keys of all records share one buffer: a large folder makes one allocation for
  // them, not one per record.
  std::u32string names;
  names.reserve(records.size() * kNameKeyRoom);
  std::vector<SortKey> keys;
  keys.reserve(records.size());
  for (KdaFolderItemRecord* record : records) keys.push_back(KeyOf(record, mode, &names));
  for (SortKey& key : keys) key.name = std::u32string_view(names).substr(key.nameAt, key.nameLength);
  // The keys stay in place and only pointers to them move: the sort makes the same comparisons
  // and the same moves either way, so items that compare equal keep the order they had.
  std::vector<const SortKey*> order;
  order.reserve(keys.size());
  for (const SortKey& key : keys) order.push_back(&key);
  const auto before = [this](const SortKey* a, const SortKey* b) { return Compare(*a, *b) < 0; };
  // A list already in the order asked for without ties (a folder listed in name order) stays as
  // it is: the sort would give it the same order.
  const auto notBefore = [&](const SortKey* a, const SortKey* b) { return !before(a, b); };
  if (std::adjacent_find(order.begin(), order.end(), notBefore) != order.end()) {
    std::sort(order.begin(), order.end(), before);
    for (size_t i = 0; i < order.size(); ++i) records[i] = order[i]->record;
    Relink(records);
  }
  g_sorting = nullptr;
}

void CKluVirtualFolder::Relink(const std::vector<KdaFolderItemRecord*>& order) {
  for (KdaFolderItemRecord* record : order) items_.Remove(std::exchange(record->node, nullptr));
  for (KdaFolderItemRecord* record : order) record->node = items_.Append(record);
}

int CKluVirtualFolder::Compare(const SortKey& a, const SortKey& b) const {
  const int32_t mode = sortMode_ < 0 ? -sortMode_ : sortMode_;
  const bool descending = sortMode_ < 0 && mode != kModeUser;
  auto directed = [descending](int answer) { return descending ? -answer : answer; };
  if (isDesktop_ && mode == kModeName && a.hasDisplayName && b.hasDisplayName) {
    for (const std::wstring& special : SpecialFolderNames()) {
      const bool isA = !special.empty() && kp::EqualsNoCase(a.displayName, special);
      const bool isB = !special.empty() && kp::EqualsNoCase(b.displayName, special);
      if (isA && isB) return 0;
      if (isA != isB) return directed(isA ? -1 : 1);
    }
  }
  if (isComputer_ && mode == kModeName && a.hasPath && b.hasPath) {
    if (a.driveRoot != b.driveRoot) return a.driveRoot ? -1 : 1;
  }
  if (a.folder != b.folder) return a.folder ? -1 : 1;
  if (a.hasPath != b.hasPath) return a.hasPath ? -1 : 1;
  int answer = 0;
  switch (mode) {
    case kModeName:
      return directed(CompareNames(a.name, b.name));
    case kModeSize:
      answer = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
      break;
    case kModeExtension:
      answer = a.text.empty() != b.text.empty() ? (a.text.empty() ? 1 : -1)
                                                : StrCmpLogicalW(a.text.c_str(), b.text.c_str());
      break;
    case kModeTypeName:
      answer = Sign(lstrcmpiW(a.text.c_str(), b.text.c_str()));
      break;
    case kModeModified:
    case kModeDate:
      answer = CompareFileTime(&a.time, &b.time);
      break;
    case kModeUser: {
      const auto indexA = static_cast<uint32_t>(a.record->userSortIndex);
      const auto indexB = static_cast<uint32_t>(b.record->userSortIndex);
      answer = indexA < indexB ? -1 : indexA > indexB ? 1 : 0;
      break;
    }
    case kModeTargetFolder:
      answer = StrCmpLogicalW(a.text.c_str(), b.text.c_str());
      break;
    case kModePixels:
    case kModePixelBits:
      answer = CompareSizes({a.width, a.height, a.depth}, {b.width, b.height, b.depth}, mode == kModePixelBits);
      break;
    default: {
      // Metadata modes: the metadata layer's order, then the names in the same direction.
      const KdaFolderItemRecord* first = descending ? b.record : a.record;
      const KdaFolderItemRecord* second = descending ? a.record : b.record;
      const int metadata = KimInfoCompareDetails(&first->sortValue, first->sortBuffer.get(), 0, &second->sortValue,
                                                 second->sortBuffer.get(), 0);
      if (metadata != 0) return Sign(metadata);
      return directed(CompareNames(a.name, b.name));
    }
  }
  if (answer == 0) answer = CompareNames(a.name, b.name);
  return mode == kModeUser ? answer : directed(answer);
}

// ---- The user order ----

std::wstring CKluVirtualFolder::SortFilePath() const {
  if (!fileSystemPath_[0]) return {};
  std::wstring path = fileSystemPath_;
  if (!IsPathSeparator(path.back())) path.push_back(L'/');
  return path + kSortFileName;
}

bool KdaReadSortFile(const std::wstring& file, std::vector<std::wstring>* names) {
  names->clear();
  FILE* stream = _wfopen(file.c_str(), L"rt");
  if (!stream) return false;
  // One line of at most 519 bytes, without its line end; false at the end of the file.
  auto readLine = [stream](std::wstring& line) {
    char bytes[kMaxLineBytes + 1];
    if (!std::fgets(bytes, sizeof(bytes), stream)) return false;
    std::string text = bytes;
    if (text.empty() || text.back() != '\n') {
      // A longer line: the rest is skipped.
      for (int c = std::fgetc(stream); c != EOF && c != '\n'; c = std::fgetc(stream)) {
      }
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    line = kp::Utf8ToWide(text).substr(0, MAX_PATH - 1);
    return true;
  };
  std::wstring line;
  const bool header = readLine(line) && kp::EqualsNoCase(line, L"[SortIndex]");
  while (header && readLine(line)) names->push_back(line);
  std::fclose(stream);
  return header;
}

bool CKluVirtualFolder::LoadUserOrder() {
  if (userOrderLoaded_) return true;
  const std::wstring file = SortFilePath();
  std::vector<std::wstring> names;
  if (file.empty() || !KdaReadSortFile(file, &names)) return false;
  int32_t counter = 0;
  for (const std::wstring& name : names) {
    for (auto* node = items_.First(); node; node = items_.Next(node)) {
      KdaFolderItemRecord* record = node->value;
      if (record->Retired() || record->userSortIndex != -1 || !record->item) continue;
      if (kp::EqualsNoCase(NameOfPath(FilePathOf(record->item.Get())), name)) {
        record->userSortIndex = counter++;
        break;
      }
    }
  }
  if (counter > 0) userOrderLoaded_ = 1;
  return true;
}

void CKluVirtualFolder::NumberCurrentOrder() {
  int32_t index = 0;
  for (auto* node = items_.First(); node; node = items_.Next(node)) {
    if (!node->value->Retired()) node->value->userSortIndex = index++;
  }
  userOrderLoaded_ = 1;
}

void CKluVirtualFolder::SaveUserOrder() {
  if (!userOrderLoaded_ || !userOrderChanged_ || items_.Empty()) return;
  const std::wstring file = SortFilePath();
  if (file.empty()) return;
  std::vector<KdaFolderItemRecord*> records;
  for (auto* node = items_.First(); node; node = items_.Next(node)) {
    if (!node->value->Retired()) records.push_back(node->value);
  }
  std::vector<KdaFolderItemRecord*> table(records.size(), nullptr);
  for (KdaFolderItemRecord* record : records) {
    if (record->userSortIndex >= 0 && static_cast<size_t>(record->userSortIndex) < table.size()) {
      table[record->userSortIndex] = record;
    }
  }
  std::string text = std::string(kSortFileHeader) + "\r\n";
  for (KdaFolderItemRecord* record : table) {
    if (!record || !record->item) continue;
    const std::wstring path = FilePathOf(record->item.Get());
    if (path.empty()) continue;
    const std::wstring_view name = NameOfPath(path);
    // A name with a line break cannot be written as one line; it keeps no place in the file.
    if (name.find_first_of(L"\r\n") != std::wstring_view::npos) continue;
    const std::string bytes = kp::WideToUtf8(name);
    if (bytes.size() > kMaxLineBytes) continue;
    text += bytes + "\r\n";
  }
  if (WriteSortFile(file, text)) userOrderChanged_ = 0;
}

// Writes the file through a temporary file beside it renamed over the old one, so a crash
// never leaves half a file; the result carries the hidden and system attributes.
bool CKluVirtualFolder::WriteSortFile(const std::wstring& file, const std::string& text) {
  if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  const std::wstring temporary = file + L".tmp";
  FILE* stream = _wfopen(temporary.c_str(), L"wb");
  if (!stream) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  if (std::fclose(stream) != 0 || !written || !MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return true;
}

HRESULT CKluVirtualFolder::SortMoveItemsAfter(KDAITEM* items, int32_t count, KDAITEM after) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (!items || count <= 0) return E_INVALIDARG;
  std::vector<KdaFolderItemRecord*> moved;
  for (int32_t i = 0; i < count; ++i) {
    if (items[i] && !items[i]->Retired() && std::find(moved.begin(), moved.end(), items[i]) == moved.end()) {
      moved.push_back(items[i]);
    }
  }
  std::vector<KdaFolderItemRecord*> order;
  if (!after) order = moved;
  for (auto* node = items_.First(); node; node = items_.Next(node)) {
    KdaFolderItemRecord* record = node->value;
    if (record->Retired()) continue;
    if (std::find(moved.begin(), moved.end(), record) == moved.end()) order.push_back(record);
    if (record == after) order.insert(order.end(), moved.begin(), moved.end());
  }
  Relink(order);
  NumberCurrentOrder();
  userOrderChanged_ = 1;
  SaveUserOrder();
  NotifyFolder(KDA_FOLDER_ORDER_CHANGED);
  NotifyFolder(KDA_FOLDER_CONTENT_CHANGED);
  return S_OK;
}

HRESULT CKluVirtualFolder::ResetSortIndex() {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (const std::wstring file = SortFilePath(); !file.empty()) {
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(file.c_str());
  }
  userOrderLoaded_ = 0;
  userOrderChanged_ = 0;
  return S_OK;
}
