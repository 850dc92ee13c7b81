// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system item's file operations: renaming the file with its side files and copying
// it into another folder under a free name. Both report to the change journal.
#include <cwchar>
#include <cwctype>
#include <string>

#include "kba/change_journal.h"
#include "kba/media/folder_handles.h"
#include "kba/media/media_context.h"
#include "kba/media/shell_item.h"
#include "kba/media/util.h"
#include "kba/media_side_files.h"
#include "kba/folder_api.h"
#include "platform/com/malloc.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

constexpr int kMaxCopyNumber = 999;

bool StartsWithNoCase(std::wstring_view text, std::wstring_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    if (std::towlower(text[i]) != std::towlower(start[i])) return false;
  }
  return true;
}

// The folder part of a path with its separator, and the name after it.
std::pair<std::wstring, std::wstring> SplitFolder(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {std::wstring(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The name without its extension (from the last dot on; a leading dot is part of the name).
std::wstring Stem(const std::wstring& name) {
  const size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// A new name may not lead out of the folder.
bool IsPlainName(const wchar_t* name) {
  const std::wstring_view text(name);
  return text != L"." && text != L".." && text.find_first_of(L"\\/") == std::wstring_view::npos;
}

}  // namespace

HRESULT CKluShellItem::Rename(const wchar_t* newName, BOOL checkOnly) {
  wchar_t path[MAX_PATH] = {};
  GetFilePath(path, MAX_PATH);
  const std::wstring oldPath = path;
  if (oldPath.empty() || KdaFolderIsPureDiskPathW(path) || KdaFolderIsPureNetworkPathW(path) ||
      kba::media::RootLength(oldPath) == oldPath.size()) {
    return S_FALSE;
  }
  if (checkOnly) return S_OK;
  if (!newName || !newName[0] || !IsPlainName(newName)) return E_INVALIDARG;
  if (tagKdaContext* context = Context()) {
    if (const HRESULT hr = KdaContextCheckThread(context); FAILED(hr)) return hr;
  }
  // The side files are found before the image changes its name.
  KdaSideFileList sideFiles;
  KdaCollectSideFiles(oldPath.c_str(), &sideFiles, nullptr);
  const auto [folder, oldName] = SplitFolder(oldPath);
  const std::wstring newPath = folder + newName;
  if (kp::Utf16Length(newPath) >= MAX_PATH || !MoveFileW(oldPath.c_str(), newPath.c_str())) {
    FreeSideFileEntries(&sideFiles);
    return S_FALSE;
  }
  KluJournalTransaction transaction;
  KluJournalNotifyRenameFileOrFolder(oldPath.c_str(), newPath.c_str(), &transaction);
  const std::wstring oldStem = Stem(oldName);
  const std::wstring newStem = Stem(newName);
  for (const KdaSideFileEntry& entry : sideFiles.entries) {
    const auto [sideFolder, sideName] = SplitFolder(entry.path);
    std::wstring renamed;
    if (StartsWithNoCase(sideName, oldName)) {
      renamed = newName + sideName.substr(oldName.size());
    } else if (StartsWithNoCase(sideName, oldStem)) {
      renamed = newStem + sideName.substr(oldStem.size());
    } else {
      continue;
    }
    const std::wstring sideNew = sideFolder + renamed;
    if (renamed == sideName || kp::Utf16Length(sideNew) >= MAX_PATH) continue;
    // A side file that cannot follow is left where it is: the image's rename stands.
    if (MoveFileW(entry.path.c_str(), sideNew.c_str())) {
      KluJournalNotifyRenameFileOrFolder(entry.path.c_str(), sideNew.c_str(), &transaction);
    }
  }
  FreeSideFileEntries(&sideFiles);
  KluJournalNotifyFlushTransaction(&transaction);
  return S_OK;
}

HRESULT CKluShellItem::CopyToFolder(uintptr_t reason, const wchar_t* folder, wchar_t** newPath) {
  if (newPath) *newPath = nullptr;
  if (!reason || !folder || !newPath) return E_INVALIDARG;
  const DWORD folderAttributes = GetFileAttributesW(folder);
  if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) return E_FAIL;
  if (const HRESULT hr = CheckValid(reason); FAILED(hr)) return hr;
  wchar_t target[MAX_PATH] = {};
  BOOL isFile = FALSE;
  if (FAILED(GetTargetPath(target, MAX_PATH, &isFile)) || !target[0]) return E_FAIL;
  if (!isFile || (record_.flags & kba::media::item_flags::kFolder)) return KDA_E_NO_REAL_FILE;
  const std::wstring name = SplitFolder(target).second;
  const std::wstring stem = Stem(name);
  const std::wstring extension = name.substr(stem.size());
  std::wstring base = folder;
  if (base.empty() || (base.back() != L'/' && base.back() != L'\\')) base.push_back(L'/');
  std::wstring candidate;
  for (int number = 0; number <= kMaxCopyNumber && candidate.empty(); ++number) {
    std::wstring next = base + stem + (number ? L" (" + std::to_wstring(number) + L")" : L"") + extension;
    if (GetFileAttributesW(next.c_str()) == INVALID_FILE_ATTRIBUTES) candidate = std::move(next);
  }
  // A name the folder cannot take is refused, never cut: a cut name is another file.
  if (candidate.empty() || kp::Utf16Length(candidate) >= MAX_PATH) return E_FAIL;
  const size_t bytes = (candidate.size() + 1) * sizeof(wchar_t);
  *newPath = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (!*newPath) return E_OUTOFMEMORY;
  std::wmemcpy(*newPath, candidate.c_str(), candidate.size() + 1);
  if (!CopyFileW(target, candidate.c_str(), TRUE)) {
    CoTaskMemFree(*newPath);
    *newPath = nullptr;
    return E_FAIL;
  }
  KluJournalNotifyChangeOrAddFileOrFolder(candidate.c_str(), 0, nullptr);
  const DWORD copied = GetFileAttributesW(candidate.c_str());
  if (copied != INVALID_FILE_ATTRIBUTES && (copied & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(candidate.c_str(), copied & ~FILE_ATTRIBUTE_READONLY);
  }
  return S_OK;
}
