// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/namespace.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"

namespace {

constexpr BYTE kTagComputer = 0x1F;
constexpr BYTE kTagVolume = 0x2F;
constexpr BYTE kTagComponent = 0x31;
constexpr size_t kSizeField = 2;
constexpr size_t kMaxItemBytes = 0xFFFF;

const BYTE* Bytes(PCUIDLIST_RELATIVE list) { return reinterpret_cast<const BYTE*>(list); }
size_t ItemSize(const BYTE* item) { return static_cast<size_t>(item[0] | (item[1] << 8)); }

// Appends one item of the tag and text; false when the item would not fit its size field.
bool AppendItem(std::vector<BYTE>& list, BYTE tag, std::wstring_view text) {
  const std::string utf16 = kp::WideToUtf16LEBytes(text, false);
  const size_t size = kSizeField + 1 + utf16.size();
  if (size > kMaxItemBytes) return false;
  list.push_back(static_cast<BYTE>(size & 0xFF));
  list.push_back(static_cast<BYTE>(size >> 8));
  list.push_back(tag);
  list.insert(list.end(), utf16.begin(), utf16.end());
  return true;
}

// A copy of the bytes with the terminator, from the shell allocator.
PIDLIST_ABSOLUTE Finish(std::vector<BYTE> list) {
  list.push_back(0);
  list.push_back(0);
  void* copy = CoTaskMemAlloc(list.size());
  if (!copy) return nullptr;
  std::memcpy(copy, list.data(), list.size());
  return static_cast<PIDLIST_ABSOLUTE>(copy);
}

// The tag and text of one item; tag 0 for an item without content.
BYTE ItemTag(const BYTE* item) { return ItemSize(item) > kSizeField ? item[kSizeField] : 0; }
std::wstring ItemText(const BYTE* item) {
  const size_t size = ItemSize(item);
  if (size <= kSizeField + 1) return {};
  return kp::Utf16LEBytesToWide(item + kSizeField + 1, size - kSizeField - 1);
}

}  // namespace

namespace kp::shell {

std::wstring DesktopFolder() {
  const char* home = std::getenv("HOME");
  const std::string base = home && *home ? home : "/";
  const std::string desktop = (base.back() == '/' ? base : base + "/") + "Desktop";
  struct stat info {};
  if (::stat(desktop.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kp::Utf8ToWide(desktop);
  return kp::Utf8ToWide(base);
}

bool IsComputerFolder(PCIDLIST_ABSOLUTE list) {
  if (!list) return false;
  const BYTE* item = Bytes(list);
  return ItemSize(item) != 0 && ItemTag(item) == kTagComputer && ItemSize(item + ItemSize(item)) == 0;
}

std::vector<std::wstring> ComputerVolumes(const std::vector<kp::MountedVolume>& mounted) {
  std::vector<std::wstring> volumes = {L"/"};
  const char* home = std::getenv("HOME");
  const std::wstring homeFolder = home && *home ? kp::Utf8ToWide(home) : std::wstring();
  if (homeFolder.find_first_not_of(L'/') != std::wstring::npos) volumes.push_back(homeFolder);
  for (auto it = mounted.begin(); it != mounted.end(); ++it) {
    const kp::MountedVolume& volume = *it;
    if (volume.drive_type != DRIVE_REMOVABLE && volume.drive_type != DRIVE_CDROM) continue;
    // A later mount at the same point covers this one.
    const auto covers = [&](const kp::MountedVolume& later) { return later.root == volume.root; };
    if (std::any_of(std::next(it), mounted.end(), covers)) continue;
    std::wstring root = volume.root;
    while (root.size() > 1 && root.back() == L'/') root.pop_back();
    if (std::find(volumes.begin(), volumes.end(), root) == volumes.end()) volumes.push_back(root);
  }
  return volumes;
}

std::vector<PIDLIST_ABSOLUTE> ShellChildren(PCIDLIST_ABSOLUTE folder, bool folders, bool others) {
  std::vector<PIDLIST_ABSOLUTE> children;
  if (IsComputerFolder(folder)) {
    if (!folders) return children;
    for (const std::wstring& volume : ComputerVolumes(kp::CurrentMountedVolumes())) {
      std::vector<BYTE> list;
      AppendItem(list, kTagComputer, {});
      if (AppendItem(list, kTagVolume, volume)) children.push_back(Finish(std::move(list)));
    }
  } else if (ILIsEmpty(folder) && folder) {
    if (folders) {
      std::vector<BYTE> computer;
      AppendItem(computer, kTagComputer, {});
      children.push_back(Finish(std::move(computer)));
    }
    const std::string desktop = kp::WideToUtf8(DesktopFolder());
    if (DIR* dir = ::opendir(desktop.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        const std::string full = desktop + "/" + name;
        const bool isFolder = ::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (isFolder ? !folders : !others) continue;
        if (PIDLIST_ABSOLUTE child = ILCreateFromPathW(kp::Utf8ToWide(full).c_str())) children.push_back(child);
      }
      ::closedir(dir);
    }
  }
  children.erase(std::remove(children.begin(), children.end(), nullptr), children.end());
  return children;
}

}  // namespace kp::shell

PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path) {
  if (!path || path[0] != L'/') return nullptr;
  std::vector<BYTE> list;
  AppendItem(list, kTagComputer, {});
  AppendItem(list, kTagVolume, L"/");
  const std::wstring_view text(path);
  for (size_t start = 1; start < text.size();) {
    const size_t end = std::min(text.find(L'/', start), text.size());
    if (end > start && !AppendItem(list, kTagComponent, text.substr(start, end - start))) return nullptr;
    start = end + 1;
  }
  return Finish(std::move(list));
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  if (!path) return FALSE;
  path[0] = L'\0';
  if (!list) return FALSE;
  std::wstring result;
  const BYTE* item = Bytes(list);
  if (ItemSize(item) == 0) {
    result = kp::shell::DesktopFolder();
  } else {
    if (ItemTag(item) != kTagComputer) return FALSE;
    item += ItemSize(item);
    if (ItemSize(item) == 0 || ItemTag(item) != kTagVolume) return FALSE;
    result = ItemText(item);
    for (item += ItemSize(item); ItemSize(item) != 0; item += ItemSize(item)) {
      if (ItemTag(item) != kTagComponent) return FALSE;
      if (result.back() != L'/') result.push_back(L'/');
      result += ItemText(item);
    }
  }
  if (result.empty() || kp::Utf16Length(result) >= MAX_PATH) return FALSE;
  std::wmemcpy(path, result.c_str(), result.size() + 1);
  return TRUE;
}

PIDLIST_ABSOLUTE ILCombine(PCIDLIST_ABSOLUTE first, PCUIDLIST_RELATIVE second) {
  if (!first && !second) return nullptr;
  const size_t firstBytes = first ? ILGetSize(first) - kSizeField : 0;
  const size_t secondBytes = second ? ILGetSize(second) : kSizeField;
  auto* combined = static_cast<BYTE*>(CoTaskMemAlloc(firstBytes + secondBytes));
  if (!combined) return nullptr;
  if (first) std::memcpy(combined, first, firstBytes);
  if (second) {
    std::memcpy(combined + firstBytes, second, secondBytes);
  } else {
    combined[firstBytes] = combined[firstBytes + 1] = 0;
  }
  return reinterpret_cast<PIDLIST_ABSOLUTE>(combined);
}

PUIDLIST_RELATIVE ILFindChild(PCIDLIST_ABSOLUTE parent, PCIDLIST_ABSOLUTE child) {
  if (!parent || !child) return nullptr;
  const BYTE* p = Bytes(parent);
  const BYTE* c = Bytes(child);
  for (; ItemSize(p) != 0; p += ItemSize(p), c += ItemSize(c)) {
    if (ItemSize(c) != ItemSize(p) || std::memcmp(c, p, ItemSize(p)) != 0) return nullptr;
  }
  return const_cast<PUIDLIST_RELATIVE>(reinterpret_cast<PCUIDLIST_RELATIVE>(c));
}

PUITEMID_CHILD ILFindLastID(PCUIDLIST_RELATIVE list) {
  if (!list) return nullptr;
  const BYTE* last = Bytes(list);
  for (const BYTE* item = last; ItemSize(item) != 0; item += ItemSize(item)) last = item;
  return const_cast<PUITEMID_CHILD>(reinterpret_cast<PCUITEMID_CHILD>(last));
}

BOOL ILRemoveLastID(PUIDLIST_RELATIVE list) {
  if (ILIsEmpty(list)) return FALSE;
  auto* last = reinterpret_cast<BYTE*>(ILFindLastID(list));
  last[0] = last[1] = 0;
  return TRUE;
}

BOOL ILIsEqual(PCIDLIST_ABSOLUTE a, PCIDLIST_ABSOLUTE b) {
  if (!a || !b) return FALSE;
  const UINT size = ILGetSize(a);
  return size == ILGetSize(b) && std::memcmp(a, b, size) == 0 ? TRUE : FALSE;
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, PIDLIST_ABSOLUTE* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  std::vector<BYTE> bytes;
  if (folder == CSIDL_DRIVES) {
    AppendItem(bytes, kTagComputer, {});
  } else if (folder != CSIDL_DESKTOP) {
    return E_INVALIDARG;
  }
  *list = Finish(std::move(bytes));
  return *list ? S_OK : E_OUTOFMEMORY;
}
