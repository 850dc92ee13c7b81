// SPDX-License-Identifier: GPL-3.0-or-later
// The search for the folder that holds the photos of a freshly inserted card.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "klu/acquire/import/disk_device_engine.h"
#include "klu/utils/text_helpers.h"
#include "platform/win/text.h"

namespace {

using Directory = std::unique_ptr<DIR, int (*)(DIR*)>;

Directory OpenFolder(const std::string& folder) { return Directory(::opendir(folder.c_str()), ::closedir); }

std::string Child(const std::string& folder, const char* name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool HoldsMatchingFile(const std::string& folder, const std::string& mask) {
  Directory dir = OpenFolder(folder);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (::fnmatch(mask.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
    struct stat info {};
    if (::lstat(Child(folder, entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
  }
  return false;
}

// The folder itself, else (recursive) its subfolders depth first, in the directory's order.
bool SearchFolder(const std::string& folder, const std::string& mask, bool recursive, std::string* found) {
  if (HoldsMatchingFile(folder, mask)) {
    *found = folder;
    return true;
  }
  if (!recursive) return false;
  Directory dir = OpenFolder(folder);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = Child(folder, entry->d_name);
    struct stat info {};
    if (::lstat(child.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    if (SearchFolder(child, mask, recursive, found)) return true;
  }
  return false;
}

std::vector<std::string> SplitMasks(const std::string& masks) {
  std::vector<std::string> list;
  size_t start = 0;
  for (size_t bar = masks.find('|');; bar = masks.find('|', start)) {
    const std::string mask = masks.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!mask.empty()) list.push_back(mask);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return list;
}

}  // namespace

BOOL FindPhotoFolder(wchar_t* result, const wchar_t* root, const wchar_t* masks, BOOL recursive) {
  if (result == nullptr || root == nullptr || *root == L'\0' || masks == nullptr) return FALSE;
  const std::string folder = kp::WideToUtf8(root);
  for (const std::string& mask : SplitMasks(kp::WideToUtf8(masks))) {
    std::string found;
    if (!SearchFolder(folder, mask, recursive != FALSE, &found)) continue;
    // The root is handed back as it was passed in, without an added separator.
    const std::wstring wide = found == folder ? std::wstring(root) : kp::Utf8ToWide(found);
    if (wide.size() >= MAX_PATH) continue;
    SafeWcsNCpy(result, wide.c_str(), MAX_PATH);
    return TRUE;
  }
  return FALSE;
}
