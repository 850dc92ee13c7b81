// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own folders: the photo folder, the data folder with the folders derived
// from it, and the keywords folder that holds the keyword tree of the media context.
#include <string>

#include "kba/album.h"
#include "kba/media_context.h"
#include "kba/media_util.h"
#include "kba/strings.h"
#include "klu/browser/keywords/keyword_store_setup.h"
#include "klu/shell/carry_over/carry_over.h"
#include "klu/shell/options/options_record.h"
#include "klu/utils/path_helpers.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

// Names of the derived folders in the language module.
constexpr UINT kDerivedNames[4] = {30986, 30987, 30988, 30992};
// What fills each derived folder once it is made: the previous data folder's, else what the
// user chose to carry over from an older version.
constexpr void (*kCarryOvers[4])(HWND, const wchar_t*, const wchar_t*) = {
    CarryOverDataSubfolderA, CarryOverDataSubfolderB, CarryOverHtmlSites, CarryOverArchive};
constexpr wchar_t kKeywordsFolderName[] = L"_@Keywords";
// The offline archive's kind of folder (the folder model's new-folder kinds).
constexpr int kArchiveFolderKind = 3;

bool FolderExists(const std::wstring& path) { return KdaUtilFolderExistsW(path.c_str(), FALSE) != FALSE; }

bool MakeFolder(const std::wstring& path) {
  return KdaUtilCreateDirectoryRecursiveW(nullptr, path.c_str(), FALSE, FALSE) != 0;
}

bool KeywordStoragePresent(const std::wstring& folder) {
  return GetFileAttributesW((folder + L"keywords.xml").c_str()) != INVALID_FILE_ATTRIBUTES ||
         GetFileAttributesW((folder + L"keywordsredirector.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring WithSeparator(std::wstring path) {
  if (!path.empty() && path.back() != L'/') path += L'/';
  return path;
}

std::wstring DerivedName(UINT id) {
  std::wstring name;
  Kba::LoadStringExW(AfxGetResourceHandle(), id, name);
  return name;
}

// Hides the keywords folder as a system folder that the browser never lists, and fills it: the
// keyword tree of the previous data folder when there was one, else the default keywords.
void SetUpKeywordsFolder(const std::wstring& folder, const wchar_t* previous) {
  KdaAlbumMakeSystemFolderW(folder.c_str());
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(folder.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
  tagKdaAlbumAttr attr{};
  attr.mask = KDA_ALBUM_FORCE_HIDE;
  attr.forceHide = 1;
  KdaAlbumSetAlbumAttrW(folder.c_str(), &attr);
  SetUpKeywordStore(folder.c_str(), previous, GetCarryOverChoices().keywordFile);
}

}  // namespace

void GetDefaultMyPicturesFolder(wchar_t* out, int length) {
  wchar_t path[MAX_PATH] = {};
  if (length <= 0) return;
  out[0] = L'\0';
  if (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, 0, path) != S_OK) return;
  KdaUtilWcsCopyN(out, path, static_cast<size_t>(length));
}

void GetDefaultCacheFolder(wchar_t* out, int length) {
  if (length <= 0) return;
  const std::wstring folder = kp::shell::CacheHomeFolder() + L"/kelvo/";
  CreateFolderPath(folder.c_str(), FALSE, FALSE);
  KdaUtilWcsCopyN(out, folder.c_str(), static_cast<size_t>(length));
}

void GetDefaultDataFolder(wchar_t* out, int length) {
  wchar_t path[MAX_PATH] = {};
  if (length <= 0) return;
  out[0] = L'\0';
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path) != S_OK) return;
  KdaUtilWcsCopyN(out, (WithSeparator(path) + L"KLU13/").c_str(), static_cast<size_t>(length));
}

void CKluCoordinator::SetDataFolder(const wchar_t* value) {
  if ((!value || !*value) && strDataFolder.empty()) return;
  const std::wstring previous = strDataFolder;
  strDataFolder = value ? value : L"";
  ChangeMask |= OC_DATA_FOLDER;
  DeriveFolders(previous.empty() ? nullptr : previous.c_str());
}

void CKluCoordinator::DeriveFolders(const wchar_t* previous) {
  for (std::wstring& folder : strDerivedFolders) folder.clear();
  strKeywordsFolder.clear();
  if (strDataFolder.empty()) return;
  strDataFolder = WithSeparator(strDataFolder);
  for (int index = 0; index < 4; ++index) {
    strDerivedFolders[index] = WithSeparator(strDataFolder + DerivedName(kDerivedNames[index]));
  }
  strKeywordsFolder = strDataFolder + kKeywordsFolderName + L"/";
  if (previous) EnsureDataFolders(previous);
  // Keyword filters of the media context expand categories through the tree kept here.
  if (pMediaContext) KdaContextSetKeywordStorage(pMediaContext, strKeywordsFolder.c_str());
}

bool CKluCoordinator::EnsureDataFolders(const wchar_t* previous) {
  if (!strMyPicturesFolder.empty() && !FolderExists(strMyPicturesFolder) && !MakeFolder(strMyPicturesFolder)) {
    wchar_t fallback[MAX_PATH];
    GetDefaultMyPicturesFolder(fallback, MAX_PATH);
    strMyPicturesFolder = fallback;
    ChangeMask |= OC_MYPICTURES;
    MakeFolder(strMyPicturesFolder);
  }
  if (!strDataFolder.empty() && !FolderExists(strDataFolder) && !MakeFolder(strDataFolder)) {
    wchar_t fallback[MAX_PATH];
    GetDefaultDataFolder(fallback, MAX_PATH);
    SetDataFolder(fallback);
    MakeFolder(strDataFolder);
  }
  for (int index = 0; index < 3; ++index) {
    if (strDerivedFolders[index].empty() || FolderExists(strDerivedFolders[index])) continue;
    MakeFolder(strDerivedFolders[index]);
    kCarryOvers[index](nullptr, strDerivedFolders[index].c_str(), previous);
  }
  if (!strDerivedFolders[3].empty() && !FolderExists(strDerivedFolders[3])) {
    wchar_t made[MAX_PATH] = {};
    const std::wstring name = DerivedName(kDerivedNames[3]);
    // The archive kind needs the offline archive's database; without it the folder is plain.
    if (!KdaUtilCreateNewFolderW(nullptr, strDataFolder.c_str(), made, name.c_str(), kArchiveFolderKind)) {
      MakeFolder(strDerivedFolders[3]);
    }
    kCarryOvers[3](nullptr, strDerivedFolders[3].c_str(), previous);
  }
  if (strKeywordsFolder.empty()) return false;
  const bool created = !FolderExists(strKeywordsFolder) && MakeFolder(strKeywordsFolder);
  if (!created && KeywordStoragePresent(strKeywordsFolder)) return true;
  SetUpKeywordsFolder(strKeywordsFolder, previous);
  return false;
}

void CKluCoordinator::EnsureDefaultFolders(bool force) {
  bool changed = false;
  wchar_t path[MAX_PATH];
  if (strMyPicturesFolder.empty() || force) {
    GetDefaultMyPicturesFolder(path, MAX_PATH);
    strMyPicturesFolder = path;
    ChangeMask |= OC_MYPICTURES;
    changed = true;
  }
  if (strDataFolder.empty() || force) {
    GetDefaultDataFolder(path, MAX_PATH);
    SetDataFolder(path);
    changed = true;
  }
  if (changed) EnsureDataFolders(nullptr);
}

const wchar_t* CKluCoordinator::GetMyPicturesFolder(bool check) {
  if (check && !strMyPicturesFolder.empty() && !FolderExists(strMyPicturesFolder)) EnsureDataFolders(nullptr);
  return strMyPicturesFolder.c_str();
}

const wchar_t* CKluCoordinator::GetDataFolder(bool check) {
  if (check && !strDataFolder.empty() && !FolderExists(strDataFolder)) EnsureDataFolders(nullptr);
  return strDataFolder.c_str();
}

const wchar_t* CKluCoordinator::DerivedFolder(int index, bool check) {
  std::wstring& folder = strDerivedFolders[index];
  if (folder.empty()) return nullptr;
  if (check && !FolderExists(folder)) EnsureDataFolders(nullptr);
  return folder.empty() ? nullptr : folder.c_str();
}

const wchar_t* CKluCoordinator::GetKeywordsDataFolder(bool check) {
  if (strKeywordsFolder.empty()) return nullptr;
  if (check && (!FolderExists(strKeywordsFolder) || !KeywordStoragePresent(strKeywordsFolder))) {
    EnsureDataFolders(nullptr);
  }
  return strKeywordsFolder.empty() ? nullptr : strKeywordsFolder.c_str();
}

bool CKluCoordinator::ShellPath(const wchar_t* folder, kp::ComPtr<IKluPath>& out) {
  out.Reset();
  if (!folder || !*folder) return false;
  return SUCCEEDED(KluCreateShellPathFromPath(folder, out.Put()));
}
