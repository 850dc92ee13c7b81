// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/clipboard_operations.h"

#include <cstring>
#include <string>

#include "kba/drag_drop.h"
#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/operations/item_operations.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

// A movable global block holding the bytes.
HGLOBAL GlobalCopyOf(const void* bytes, size_t size) {
  // GHND asks for movable, zero-filled memory. The handle is not an address, so the bytes are
  // reached through GlobalLock, and the block belongs to the caller.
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
  // The offset of the first name, counted from the start of the header; the names follow the
  // header directly.
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block.data(), &header, sizeof header);
  // The list brings its own terminators: "/a" and "/b" arrive as seven characters, with one zero
  // after each path and one more at the end. None is added here.
  std::memcpy(block.data() + sizeof header, files.data(), files.size() * sizeof(wchar_t));
  return GlobalCopyOf(block.data(), block.size());
}

// The selection's files on the OLE clipboard: a copy, or a cut whose files go to the trash
// when another program's paste reports that it moved them.
BOOL PutSelection(const CBrowserFolder& folder, BOOL test, DWORD effect) {
  if (!folder.HasSelection()) return FALSE;
  // The test ends before any path is collected, so the command can be enabled and the real call
  // still answer FALSE when no selected item has a file.
  if (test) return TRUE;
  const std::wstring files = SelectionFileList(folder);
  if (files.empty()) return FALSE;
  kp::ComPtr<IDataObject> data;
  // Only a cut registers DeleteCutFiles with the data object; a copy must never lead to a
  // deletion.
  const HRESULT made = effect == DROPEFFECT_MOVE ? Kda::CreateDataObject_FileCut(data.Put(), DeleteCutFiles)
                                                 : Kda::CreateDataObject(data.Put());
  if (FAILED(made)) return FALSE;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = DropFilesOf(files);
  // TRUE hands the block over to the data object, but only when SetData succeeds. After a failure
  // it still belongs to this function and is freed here.
  if (!medium.hGlobal || FAILED(data->SetData(&format, &medium, TRUE))) {
    if (medium.hGlobal) GlobalFree(medium.hGlobal);
    return FALSE;
  }
  // PasteFilesFromClipboard reads this value back to tell a cut from a copy.
  if (FAILED(Kda::DataObj_SetDWORD(data.Get(), Kda::GetCF_PREFERREDDROPEFFECT(), effect))) return FALSE;
  return SUCCEEDED(OleSetClipboard(data.Get())) ? TRUE : FALSE;
}

bool HoldsBitmap() { return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP); }

}  // namespace

bool ClipboardOffersPicture() { return IsClipboardFormatAvailable(Kda::GetCF_KLU_EDITOR_HEADER()) || HoldsBitmap(); }

BOOL CopySelection(HWND /*owner*/, const CBrowserFolder& folder, BOOL test) {
  return PutSelection(folder, test, DROPEFFECT_COPY);
}

BOOL CutSelection(HWND /*owner*/, const CBrowserFolder& folder, BOOL test) {
  return PutSelection(folder, test, DROPEFFECT_MOVE);
}

void DeleteCutFiles(const wchar_t* files) {
  CFileOperationCookieImpl* cookie = CreateFileOperationCookie();
  if (!cookie) return;
  // There is no owner window to pass on here. The reference from CreateFileOperationCookie is
  // given up after the call.
  RunFileOperationWithCookie(cookie, nullptr, nullptr, files, FileOperationDelete, FALSE, FALSE, FALSE);
  cookie->Release();
}

BOOL PasteIntoFolder(HWND owner, const CBrowserFolder& folder, BOOL asLinks, BOOL test) {
  const std::wstring target = folder.GetFolderText();
  if (target.empty()) return FALSE;
  if (HoldsBitmap()) {
    // The command is posted, so TRUE is answered before it runs and does not say that a picture
    // was opened.
    if (!test) ::PostMessageW(owner, WM_COMMAND, kNewImageFromClipboardCommand, 0);
    return TRUE;
  }
  return PasteFilesFromClipboard(owner, target.c_str(), asLinks, test);
}

BOOL PasteFilesFromClipboard(HWND owner, const wchar_t* target, BOOL asLinks, BOOL test) {
  if (!target || !*target) return FALSE;
  // Looks only at the format on offer, without fetching the data object, which keeps the enabling
  // check cheap.
  if (test) return IsClipboardFormatAvailable(CF_HDROP);
  kp::ComPtr<IDataObject> data;
  if (FAILED(OleGetClipboard(data.Put())) || !data) return FALSE;
  const DWORD preferred = Kda::DataObj_GetDWORD(data.Get(), Kda::GetCF_PREFERREDDROPEFFECT(), DROPEFFECT_COPY);
  // `asLinks` wins over a cut. The files are moved only when the preferred effect is exactly
  // DROPEFFECT_MOVE; a combined value such as 5 (copy and link) gives a copy, as does a missing
  // one.
  const DWORD effect = asLinks ? DROPEFFECT_LINK : preferred == DROPEFFECT_MOVE ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return FALSE;
  DWORD done = 0;
  if (CFileOperationCookieImpl* cookie = CreateFileOperationCookie()) {
    // At the end the data object hears what the paste did; a move empties the clipboard.
    if (CFileOperationCookieHandler* told = CreatePasteHandler(data.Get(), effect)) AddCookieHandler(cookie, told);
    // The drop list is read in place, so the block stays locked until the call returns. GlobalSize
    // gives the size of the block, which may be larger than the list in it.
    done = RunDropFilesOperation(cookie, owner, target, static_cast<const DROPFILES*>(GlobalLock(medium.hGlobal)),
                                 GlobalSize(medium.hGlobal), effect, TRUE);
    GlobalUnlock(medium.hGlobal);
    cookie->Release();
  }
  // Frees what GetData delivered, also when no cookie could be made; `done` is then still 0 and
  // the answer FALSE.
  ReleaseStgMedium(&medium);
  return done ? TRUE : FALSE;
}
