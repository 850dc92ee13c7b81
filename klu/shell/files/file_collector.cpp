// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/files/file_collector.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>

#include "kba/paths.h"
#include "klu/shell/files/folder_identity.h"

namespace {

struct Walk {
  CAlignedArray<SCollectedFile>* files;
  std::vector<wchar_t*>* folders;
  BOOL followLinks;
  CollectFilesCallback callback;
  void* callbackData;
  int allowance;
  // The folders from the start of the walk down to the one being searched.
  std::vector<FolderIdentity> ancestors;
};

wchar_t* Copy(const std::wstring& text) {
  auto* copy = new wchar_t[text.size() + 1];
  std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void Append(CAlignedArray<SCollectedFile>* files, const std::wstring& path, const WIN32_FIND_DATAW& data) {
  files->SetAtGrow(files->GetSize(), SCollectedFile{Copy(path), data});
}

bool IsLink(const std::wstring& path) { return Kba::PathIsSymbolicLink(path.c_str(), nullptr, nullptr) != 0; }

bool IsFolder(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool IsDotEntry(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

// Whether a followed link would lead back into a folder of the walk's own path.
bool LeadsBack(const Walk& walk, const std::wstring& folder) {
  const std::optional<FolderIdentity> identity = FolderIdentityOf(folder);
  return !identity || std::find(walk.ancestors.begin(), walk.ancestors.end(), *identity) != walk.ancestors.end();
}

// Lists the folder's entries, descending while depth is not 0. FALSE when the walk was stopped
// or the folder cannot be searched.
bool SearchFolder(Walk& walk, const std::wstring& folder, int depth) {
  const std::optional<FolderIdentity> identity = walk.followLinks ? FolderIdentityOf(folder) : std::nullopt;
  const bool tracked = identity.has_value();
  if (tracked) walk.ancestors.push_back(*identity);
  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileW((folder + L"/*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    if (tracked) walk.ancestors.pop_back();
    return false;
  }
  bool completed = true;
  do {
    if (IsDotEntry(data.cFileName)) continue;
    const std::wstring path = (folder == L"/" ? folder : folder + L"/") + data.cFileName;
    if (!IsFolder(data)) {
      Append(walk.files, path, data);
      if (walk.allowance > 0) --walk.allowance;
      if (walk.callback && !walk.callback(walk.callbackData, path.c_str())) completed = false;
      continue;
    }
    const bool link = IsLink(path);
    if (link && walk.followLinks && LeadsBack(walk, path)) continue;
    if (walk.folders) walk.folders->push_back(Copy(path));
    if (walk.callback && !walk.callback(walk.callbackData, folder.c_str())) {
      completed = false;
    } else if ((!link || walk.followLinks) && !SearchFolder(walk, path, depth - 1)) {
      completed = false;
    }
  } while (completed && walk.allowance != 0 && FindNextFileW(search, &data));
  FindClose(search);
  if (tracked) walk.ancestors.pop_back();
  return completed;
}

}  // namespace

BOOL CollectFiles(const wchar_t* path, CAlignedArray<SCollectedFile>* files, std::vector<wchar_t*>* folders,
                  BOOL addCompanions, const CompanionFileOptions* companionOptions, BOOL followLinks,
                  CollectFilesCallback callback, void* callbackData, int depth, int allowance) {
  if (!path || !files || allowance == 0) return FALSE;
  std::wstring start = path;
  while (start.size() > 1 && start.back() == L'/') start.pop_back();
  WIN32_FIND_DATAW data{};
  const HANDLE found = FindFirstFileW(start.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(found);
  Append(files, start, data);
  if (IsFolder(data)) {
    if (depth == 0 || (!followLinks && IsLink(start))) return TRUE;
    Walk walk{files, folders, followLinks, callback, callbackData, allowance, {}};
    return SearchFolder(walk, start, depth) && files->GetSize() > 0;
  }
  if (addCompanions) {
    CompanionFileList companions;
    FindCompanionFiles(start.c_str(), &companions, companionOptions);
    for (const KdaSideFileEntry& entry : companions.entries) Append(files, entry.path, entry.found);
  }
  return TRUE;
}

void FreeCollectedFiles(CAlignedArray<SCollectedFile>* files) {
  for (int i = 0; i < files->GetSize(); ++i) delete[] (*files)[i].path;
  files->AlignedFreeAndClear();
}
