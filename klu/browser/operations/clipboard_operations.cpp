// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/clipboard_operations.h"

#include <cstring>
#include <string>

#include "kba/drag_drop.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/operations/item_operations.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

// A movable global block holding the bytes.
HGLOBAL GlobalCopyOf(const void* bytes, size_t size) {
  const HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// A file drop list of wide names for the double-zero-terminated list.
HGLOBAL DropFilesOf(const std::wstring& files) {
  std::string block(sizeof(DROPFILES) + files.size() * sizeof(wchar_t), '\0');
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, files.data(), files.size() * sizeof(wchar_t));
  return GlobalCopyOf(block.data(), block.size());
}

BOOL PutSelection(HWND owner, const CBrowserFolder& folder, BOOL test, DWORD effect) {
  if (!folder.HasSelection()) return FALSE;
  if (test) return TRUE;
  const std::wstring files = SelectionFileList(folder);
  if (files.empty() || !OpenClipboard(owner)) return FALSE;
  EmptyClipboard();
  const HGLOBAL drop = DropFilesOf(files);
  const HGLOBAL preferred = GlobalCopyOf(&effect, sizeof effect);
  const bool put = drop && SetClipboardData(CF_HDROP, drop) &&
                   preferred && SetClipboardData(Kda::GetCF_PREFERREDDROPEFFECT(), preferred);
  if (!put) EmptyClipboard();
  CloseClipboard();
  return put ? TRUE : FALSE;
}

bool HoldsPicture() { return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP); }

DWORD PreferredEffect() {
  const HANDLE data = GetClipboardData(Kda::GetCF_PREFERREDDROPEFFECT());
  DWORD effect = DROPEFFECT_COPY;
  if (data && GlobalSize(data) >= sizeof effect) {
    std::memcpy(&effect, GlobalLock(data), sizeof effect);
    GlobalUnlock(data);
  }
  return effect & DROPEFFECT_MOVE && !(effect & DROPEFFECT_COPY) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

}  // namespace

BOOL CopySelection(HWND owner, const CBrowserFolder& folder, BOOL test) {
  return PutSelection(owner, folder, test, DROPEFFECT_COPY);
}

BOOL CutSelection(HWND owner, const CBrowserFolder& folder, BOOL test) {
  return PutSelection(owner, folder, test, DROPEFFECT_MOVE);
}

BOOL PasteIntoFolder(HWND owner, const CBrowserFolder& folder, BOOL asLinks, BOOL test) {
  const std::wstring target = folder.GetFolderText();
  if (target.empty()) return FALSE;
  if (HoldsPicture()) {
    if (!test) ::PostMessageW(owner, WM_COMMAND, kPasteImageAsFileCommand, 0);
    return TRUE;
  }
  if (test) return IsClipboardFormatAvailable(CF_HDROP);
  if (!OpenClipboard(owner)) return FALSE;
  const HANDLE drop = GetClipboardData(CF_HDROP);
  const DWORD effect = asLinks ? DROPEFFECT_LINK : PreferredEffect();
  DWORD done = 0;
  if (drop) {
    CFileOperationCookieImpl* cookie = CreateFileOperationCookie();
    if (cookie) {
      done = RunDropFilesOperation(cookie, owner, target.c_str(), static_cast<const DROPFILES*>(GlobalLock(drop)),
                                   GlobalSize(drop), effect, TRUE);
      GlobalUnlock(drop);
      cookie->Release();
    }
  }
  // Cut files are on their way: a second paste finds nothing to move.
  if (done == DROPEFFECT_MOVE) EmptyClipboard();
  CloseClipboard();
  return done ? TRUE : FALSE;
}
