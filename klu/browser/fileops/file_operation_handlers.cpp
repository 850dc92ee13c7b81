// SPDX-License-Identifier: GPL-3.0-or-later
// The three follow-up handlers of file operations and the factories that decide which
// operation gets them.
#include <filesystem>

#include "kba/album.h"
#include "kba/drag_drop.h"
#include "kba/folder_items.h"
#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/clipboard.h"
#include "platform/win/text.h"
#include "platform/win/tree_size.h"

namespace fs = std::filesystem;

// Provides path helpers and the handlers that run on the cookie's owner thread once an operation
// has ended. The factories are called before the operation and capture what OnUIEnd needs later:
// folders to rescan, an album's expected size, or the clipboard's data object. They return null
// when there is nothing to follow up.
std::wstring ParentFolderOf(const std::wstring& path) {
  std::wstring text = path;
  // Drops the long-path prefix: "\\?\C:\a\b.jpg" becomes "C:\a\b.jpg" and gives "C:\a\".
  if (text.rfind(L"\\\\?\\", 0) == 0) text.erase(0, 4);
  while (text.size() > 1 && (text.back() == L'/' || text.back() == L'\\')) text.pop_back();
  const size_t separator = text.find_last_of(L"/\\");
  // A bare name has no separator, and "/" has nothing after its own; both give an empty result.
  // "/a/b/" has lost its trailing separator by now and gives "/a/".
  if (separator == std::wstring::npos || separator + 1 >= text.size()) return std::wstring();
  return text.substr(0, separator + 1);
}

std::vector<std::wstring> SplitFileList(const wchar_t* files) {
  std::vector<std::wstring> list;
  // Each step skips the entry and its zero: in "a\0bc\0\0" the entries start at 0 and 2, and the
  // empty string at 5 ends the list. Null gives an empty list.
  for (const wchar_t* at = files; at && *at; at += list.back().size() + 1) list.emplace_back(at);
  return list;
}

uint64_t SumFileSizes(const std::vector<std::wstring>& files) {
  uint64_t size = 0;
  for (const std::wstring& file : files) size += kp::TreeFileBytes(fs::path(kp::WideToUtf8(file)));
  return size;
}

// Ignores the outcome, since a failed operation may already have changed some of the files.
void CFOCH_ForceRescanFromPath::OnUIEnd(BOOL) {
  for (const std::wstring* folder : {&first_, &second_}) {
    if (!folder->empty()) KdaFolderForceRescanFromPathW(GetAppMediaContext(), folder->c_str());
  }
}

CFileOperationCookieHandler* CreateForceRescanHandler(int type, const wchar_t* target, const wchar_t* files) {
  // The conversion stops at the first zero, so only the first entry of the list decides the source
  // folder.
  const std::wstring firstFile = files && *files ? files : L"";
  const std::wstring targetPath = target ? target : L"";
  std::wstring first, second;
  switch (type) {
    // A copy leaves the source folder as it was. The folder rescanned is the one holding the
    // target: "/photos/new" gives "/photos/".
    case FileOperationCopy: first = ParentFolderOf(targetPath); break;
    case FileOperationDelete:
    case FileOperationRename:
    case FileOperationDeletePermanently: first = ParentFolderOf(firstFile); break;
    case FileOperationMove:
      first = ParentFolderOf(firstFile);
      second = ParentFolderOf(targetPath);
      break;
    // The remaining types, links and the two multi-file ones, leave both folders empty and so get
    // no handler.
    default: break;
  }
  if (first.empty() && second.empty()) return nullptr;
  return new (std::nothrow) CFOCH_ForceRescanFromPath(first, second);
}

// storedSize_ already assumes that all files left. With 1000 bytes stored and 300 listed it is
// 700; if the operation fails with 100 bytes still there, 800 is written.
void CFOCH_SetCDBurnSize::OnUIEnd(BOOL success) {
  if (root_.empty()) return;
  // Files that did not leave count again.
  if (!success) storedSize_ += SumFileSizes(files_);
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN_SIZE;
  attributes.cdBurnSize = storedSize_;
  KdaAlbumSetAlbumAttrW(root_.c_str(), &attributes);
}

// Must run before the operation, while the listed files still exist and can be measured.
CFileOperationCookieHandler* CreateCDBurnSizeHandler(int type, const wchar_t* files, BOOL inAlbum) {
  if (!inAlbum || !files || !*files) return nullptr;
  if (type != FileOperationMove && type != FileOperationDelete && type != FileOperationDeletePermanently) return nullptr;
  wchar_t root[MAX_PATH] = {};
  // Copies only the first entry of the list, so its album stands for all the files.
  wcsncpy(root, files, MAX_PATH - 1);
  if (!KdaAlbumIsolateRootW(root)) return nullptr;
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_CD_BURN_SIZE;
  if (!KdaAlbumGetAlbumAttrW(root, &attributes) || !attributes.cdBurnAlbum) return nullptr;
  const std::vector<std::wstring> list = SplitFileList(files);
  const uint64_t listed = SumFileSizes(list);
  // The sizes are unsigned: 200 stored less 300 listed must give 0 instead of wrapping to a huge
  // number.
  const uint64_t stored = attributes.cdBurnSize > listed ? attributes.cdBurnSize - listed : 0;
  return new (std::nothrow) CFOCH_SetCDBurnSize(root, list, stored);
}

CFOCH_PasteFromClipboard::CFOCH_PasteFromClipboard(IDataObject* data, DWORD effect) : data_(data), effect_(effect) {
  // Holds the data object until the paste ends, even if the caller releases its own reference
  // earlier.
  if (data_) data_->AddRef();
}

CFOCH_PasteFromClipboard::~CFOCH_PasteFromClipboard() {
  if (data_) data_->Release();
}

// Whatever the outcome, the source learns which effect the paste carried out: "Paste Succeeded"
// stays 0 after a move, so a source that cut its files never deletes them on this report, and a
// move that failed halfway leaves what did not move where it was.
void CFOCH_PasteFromClipboard::OnUIEnd(BOOL) {
  if (!data_) return;
  // Only a single effect is reported; a combination such as copy and move together counts as 0.
  const DWORD performed = effect_ == DROPEFFECT_COPY || effect_ == DROPEFFECT_MOVE || effect_ == DROPEFFECT_LINK
                              ? effect_
                              : 0;
  Kda::DataObj_SetDWORD(data_, Kda::GetCF_LOGICALPERFORMEDDROPEFFECT(), performed);
  Kda::DataObj_SetDWORD(data_, Kda::GetCF_PERFORMEDDROPEFFECT(), performed);
  if (effect_ == DROPEFFECT_MOVE) Kda::DataObj_SetDWORD(data_, Kda::GetCF_PASTESUCCEEDED(), 0);
  // Released and cleared here so that the destructor does not release it again and a repeated call
  // does nothing.
  data_->Release();
  data_ = nullptr;
  // The cut files have moved: what the clipboard offered is gone.
  if (effect_ == DROPEFFECT_MOVE && OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

CFileOperationCookieHandler* CreatePasteHandler(IDataObject* data, DWORD effect) {
  if (!data) return nullptr;
  return new (std::nothrow) CFOCH_PasteFromClipboard(data, effect);
}
