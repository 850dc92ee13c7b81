// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/catalogue/index_folders_walk.h"

#include <cwchar>
#include <functional>
#include <optional>
#include <string>

#include "kba/cache_manager.h"
#include "kba/paths.h"
#include "klu/dialogs/progress/modal_progress.h"
#include "klu/shell/files/folder_identity.h"
#include "platform/com/hresult.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

// Called after every entry of the walk, with the matching file's path or null; a nonzero
// answer ends the walk (also in the enclosing folders) with it.
using EntryVisitor = std::function<int(const std::wstring* file)>;

// One recursive walk serves two passes over the folder list: the first counts the matching files
// to get a total, the second queues each of them and moves the progress display. What differs is
// the visitor, whose nonzero answer travels back through the enclosing folders and ends the walk.
// Both passes apply the same extension and link rules but read the disk separately, so files that
// come or go in between make the final count differ from the total.
bool IsDotEntry(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

std::optional<dev_t> DeviceOf(const std::wstring& folder) {
  const std::optional<FolderIdentity> identity = FolderIdentityOf(folder);
  return identity ? std::optional<dev_t>(identity->first) : std::nullopt;
}

// A subfolder the walk enters: no link, no mount point and nothing of another device.
bool StaysInTree(const std::wstring& subfolder, const std::optional<dev_t>& device) {
  // The device test below cannot replace this one, because a link back to an ancestor usually
  // leads to the same device and would recurse without end.
  if (Kba::PathIsSymbolicLink(subfolder.c_str(), nullptr, nullptr) ||
      Kba::PathIsVolumeMountOrJunctionPoint(subfolder.c_str(), nullptr, nullptr)) {
    return false;
  }
  // Two empty optionals compare equal, so without has_value() an unreadable folder and an
  // unreadable subfolder would pass as one device.
  return device.has_value() && DeviceOf(subfolder) == device;
}

int WalkFolder(const std::wstring& folder, std::wstring_view extensions, const EntryVisitor& visit) {
  const std::wstring prefix = folder == L"/" ? folder : folder + L"/";
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW((prefix + L"*").c_str(), &entry);
  // Zero means "go on", so a folder that cannot be listed is passed over and its siblings are
  // still walked.
  if (search == INVALID_HANDLE_VALUE) return 0;
  const std::optional<dev_t> device = DeviceOf(folder);
  int result = 0;
  do {
    // The "." entry would make the folder recurse into itself; `continue` still evaluates the loop
    // condition, so the search advances.
    if (IsDotEntry(entry.cFileName)) continue;
    const std::wstring path = prefix + entry.cFileName;
    const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder && StaysInTree(path, device)) result = WalkFolder(path, extensions, visit);
    if (result == 0) {
      const bool matching = !isFolder && MatchesExtensionText(extensions, entry.cFileName);
      // Folders and other files are reported too, as null, which lets a visitor cancel in places
      // without photos.
      result = visit(matching ? &path : nullptr);
    }
  } while (result == 0 && FindNextFileW(search, &entry));
  FindClose(search);
  return result;
}

// The folder without a trailing separator; "/" stays itself.
std::wstring WalkRoot(const wchar_t* folder) {
  std::wstring root = folder;
  while (root.size() > 1 && root.back() == L'/') root.pop_back();
  return root;
}

}  // namespace

bool MatchesExtensionText(std::wstring_view extensions, std::wstring_view name) {
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos) return false;
  // "B.JPG" becomes ".jpg;", which occurs in "*.jpg;*.png;". The semicolon keeps "h.jp" from
  // matching as a prefix, so the text's last extension needs one as well.
  std::wstring element = kp::ToLowerSimple(name.substr(dot));
  element += L';';
  return kp::ToLowerSimple(extensions).find(element) != std::wstring::npos;
}

int CountIndexableFiles(const KdaExtFilter* filter, const wchar_t* folder) {
  if (filter == nullptr || folder == nullptr || *folder == L'\0') return E_INVALIDARG;
  const wchar_t* extensions = KdaFormatGetExtString(filter);
  if (extensions == nullptr) return 1;
  int count = 0;
  WalkFolder(WalkRoot(folder), extensions, [&count](const std::wstring* file) {
    if (file != nullptr) ++count;
    return 0;
  });
  return count;
}

int PrefetchFolderFiles(tagKdaContext* context, CModalProgress* progress, const KdaExtFilter* filter,
                        const wchar_t* folder, int* counter, int total) {
  if (context == nullptr || progress == nullptr || filter == nullptr || folder == nullptr || *folder == L'\0' ||
      counter == nullptr) {
    return E_INVALIDARG;
  }
  const wchar_t* extensions = KdaFormatGetExtString(filter);
  if (extensions == nullptr) return 0;
  return WalkFolder(WalkRoot(folder), extensions, [&](const std::wstring* file) {
    if (file != nullptr) {
      ++*counter;
      // The media worker loads it later; a file it cannot read is its own affair.
      KdaCachePrefetchImage(context, file->c_str(), nullptr);
      progress->SetPos(*counter, total);
    }
    return progress->IsCancelled() ? kIndexingCancelled : 0;
  });
}

int IndexFolderList(tagKdaContext* context, CModalProgress* progress, const KdaExtFilter* filter,
                    const wchar_t* folders) {
  if (folders == nullptr) return E_INVALIDARG;
  int total = 0;
  for (const wchar_t* folder = folders; *folder != L'\0'; folder += std::wcslen(folder) + 1) {
    const int count = CountIndexableFiles(filter, folder);
    if (count < 0) return count;
    total += count;
  }
  if (total == 0) return 1;
  // One counter runs through all folders: after 5 files in the first, the second folder starts at
  // 6.
  int done = 0;
  int result = 0;
  for (const wchar_t* folder = folders; *folder != L'\0'; folder += std::wcslen(folder) + 1) {
    result = PrefetchFolderFiles(context, progress, filter, folder, &done, total);
    // The cancel code is a positive number, so the test for negative failures does not cover it.
    if (result < 0 || result == kIndexingCancelled) break;
  }
  return result;
}
