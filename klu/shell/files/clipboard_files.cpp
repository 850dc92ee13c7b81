// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/files/clipboard_files.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace {

constexpr DWORD kListOffset = sizeof(DROPFILES);

// The characters of a multi-string up to and with its closing zero.
size_t MultiStringLength(const wchar_t* list) {
  size_t length = 0;
  while (list[length]) length += std::wcslen(list + length) + 1;
  return length + 1;
}

// The multi-string's texts, each one pointer into it.
std::vector<const wchar_t*> Texts(const wchar_t* list) {
  std::vector<const wchar_t*> texts;
  for (const wchar_t* text = list; text && *text; text += std::wcslen(text) + 1) texts.push_back(text);
  return texts;
}

// A copy of the file list of a CF_HDROP block of `size` bytes; null when the header is not
// this program's form or the list does not end inside the block.
wchar_t* CopyFileList(const BYTE* block, size_t size) {
  if (size < kListOffset) return nullptr;
  DROPFILES header;
  std::memcpy(&header, block, sizeof header);
  if (header.pFiles != kListOffset || !header.fWide || header.pt.x != 0 || header.pt.y != 0 || header.fNC) {
    return nullptr;
  }
  const size_t units = (size - kListOffset) / sizeof(wchar_t);
  std::vector<wchar_t> list(units);
  std::memcpy(list.data(), block + kListOffset, units * sizeof(wchar_t));
  // The list ends at its first empty text: a zero at its start or right after a zero.
  for (size_t i = 0; i < units; ++i) {
    if (list[i] != 0 || (i > 0 && list[i - 1] != 0)) continue;
    auto* copy = new wchar_t[i + 1];
    std::memcpy(copy, list.data(), (i + 1) * sizeof(wchar_t));
    return copy;
  }
  return nullptr;
}

}  // namespace

BOOL PutFilesOnClipboard(const wchar_t* files) {
  if (!files) return FALSE;
  const size_t length = MultiStringLength(files);
  const size_t bytes = kListOffset + length * sizeof(wchar_t);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return FALSE;
  auto* data = static_cast<BYTE*>(GlobalLock(block));
  if (!data) {
    GlobalFree(block);
    return FALSE;
  }
  DROPFILES header{};
  header.pFiles = kListOffset;
  header.fWide = TRUE;
  std::memcpy(data, &header, sizeof header);
  std::memcpy(data + kListOffset, files, length * sizeof(wchar_t));
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return FALSE;
  }
  BOOL done = EmptyClipboard();
  if (done && !SetClipboardData(CF_HDROP, block)) done = FALSE;
  if (!done) GlobalFree(block);
  return CloseClipboard() && done;
}

wchar_t* GetClipboardFileList() {
  if (!OpenClipboard(nullptr)) return nullptr;
  wchar_t* list = nullptr;
  if (const HANDLE block = GetClipboardData(CF_HDROP)) {
    if (const auto* data = static_cast<const BYTE*>(GlobalLock(block))) {
      list = CopyFileList(data, GlobalSize(block));
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return list;
}

BOOL MultiStringContains(const wchar_t* list, const wchar_t* other) {
  for (const wchar_t* text : Texts(list)) {
    for (const wchar_t* candidate : Texts(other)) {
      if (std::wcscmp(text, candidate) == 0) return TRUE;
    }
  }
  return FALSE;
}

BOOL GetClipboardImageSize(SIZE* size) {
  if (!size) return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
  if (!OpenClipboard(nullptr)) return FALSE;
  SIZE found{0, 0};
  if (const HANDLE dib = GetClipboardData(CF_DIB); dib && GlobalSize(dib) >= sizeof(BITMAPINFOHEADER)) {
    if (const auto* data = static_cast<const BYTE*>(GlobalLock(dib))) {
      BITMAPINFOHEADER header;
      std::memcpy(&header, data, sizeof header);
      found = {header.biWidth, header.biHeight};
      GlobalUnlock(dib);
    }
  }
  if (found.cx <= 0 || found.cy <= 0) {
    found = {0, 0};
    if (const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
      BITMAP info{};
      if (GetObjectW(bitmap, sizeof info, &info)) found = {info.bmWidth, info.bmHeight};
    }
  }
  CloseClipboard();
  *size = found;
  return found.cx >= 1 && found.cy >= 1;
}
