// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/envelope_categories.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "klu/wizards/envelope_ini_copy.h"
#include "platform/win/file_ops.h"
#include "platform/win/profile.h"

namespace {

namespace fs = std::filesystem;

// Turns an envelopes folder into an ordered list of named categories, a category folder into its
// sorted preview files, and a preview's path into the path of its frame picture. Both listings go
// through one sorted directory scan, so an index into a result keeps its meaning as long as the
// folder's contents stay the same. Nothing is cached: a new listing reads the disk again.
constexpr wchar_t kPreviewPrefix[] = L"preview_";
// The array's size counts the terminating null, hence the minus one: 8 characters.
constexpr size_t kPreviewPrefixLength = sizeof(kPreviewPrefix) / sizeof(wchar_t) - 1;

// The names of the folder's entries that pass `keep`, in ordinal order (the file system's own
// order differs between file systems and runs).
template <typename Keep>
std::vector<std::wstring> SortedEntries(const fs::path& folder, Keep keep) {
  std::vector<std::wstring> names;
  std::error_code error;
  // A missing folder sets the error in the constructor and gives an empty list; an error while
  // stepping on ends the scan with the names found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (keep(*it)) names.push_back(it->path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::wstring ReadEnvelopeCategoryName(const std::wstring& iniPath) {
  // A file of the Windows code page is read through its UTF-16 copy, deleted after the read.
  std::wstring copy;
  const bool copied = ConvertEnvelopeIni(iniPath, &copy);
  wchar_t name[kEnvelopeCategoryNameSize] = {};
  GetPrivateProfileStringW(L"general", L"category", L"", name, kEnvelopeCategoryNameSize,
                           copied ? copy.c_str() : iniPath.c_str());
  if (copied) DeleteFileW(copy.c_str());
  return name;
}

std::vector<EnvelopeCategory> ListEnvelopeCategories(const std::wstring& envelopesFolder, size_t most) {
  const fs::path root(envelopesFolder);
  std::vector<EnvelopeCategory> categories;
  const auto folders = SortedEntries(root, [](const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_directory(error);
  });
  for (const std::wstring& folder : folders) {
    // The limit counts named categories, not folders, so an unnamed subfolder takes no index: with
    // A unnamed and B named, B is category 0.
    if (categories.size() >= most) break;
    std::wstring name = ReadEnvelopeCategoryName((root / folder / "envelopes.ini").wstring());
    if (!name.empty()) categories.push_back({folder, std::move(name)});
  }
  return categories;
}

std::vector<std::wstring> ListEnvelopePreviews(const std::wstring& categoryFolder) {
  const fs::path folder(categoryFolder);
  auto previews = SortedEntries(folder, [](const fs::directory_entry& entry) {
    std::error_code error;
    // Searching backwards from position 0 can match only at the start of the name, and it is
    // case-sensitive.
    return !entry.is_directory(error) && entry.path().filename().wstring().rfind(kPreviewPrefix, 0) == 0;
  });
  for (std::wstring& preview : previews) preview = (folder / preview).wstring();
  return previews;
}

std::wstring EnvelopeFrameOfPreview(const std::wstring& previewPath) {
  const fs::path preview(previewPath);
  std::wstring name = preview.filename().wstring();
  // The search restarts from the beginning after each removal, so repeated prefixes go too:
  // "preview_preview_a.png" becomes "a.png". Only the file name is changed, not a folder that has
  // the same text in its name.
  for (size_t at = name.find(kPreviewPrefix); at != std::wstring::npos; at = name.find(kPreviewPrefix)) {
    name.erase(at, kPreviewPrefixLength);
  }
  return (preview.parent_path() / name).wstring();
}
