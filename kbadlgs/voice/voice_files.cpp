// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/voice_files.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string_view>

#include "kba/kim_streams.h"
#include "kba/media_util.h"

wchar_t* GetVoiceNoteFileName(const wchar_t* path) {
  if (!path || !*path) return nullptr;
  const std::wstring_view whole(path);
  const size_t name_start = whole.find_last_of(L"/\\") + 1;  // 0 without a separator
  const size_t dot = whole.rfind(L'.');
  const size_t stem = dot != std::wstring_view::npos && dot >= name_start ? dot : whole.size();
  constexpr std::wstring_view kExtension = L".wav";
  wchar_t* name = new (std::nothrow) wchar_t[stem + kExtension.size() + 1];
  if (!name) return nullptr;
  std::copy_n(path, stem, name);
  std::copy(kExtension.begin(), kExtension.end(), name + stem);
  name[stem + kExtension.size()] = L'\0';
  return name;
}

BOOL FileExistsNonEmptyPath(const wchar_t* path) { return KdaUtilFileExistsW(path); }

BOOL OpenFileStreamA(const char* name, const char* mode, tagSTREAMCB* stream, BOOL no_lock) {
  return KimOpenFileStreamA(name, mode, 0, stream, no_lock);
}

BOOL OpenFileStreamW(const wchar_t* name, const wchar_t* mode, tagSTREAMCB* stream, BOOL no_lock) {
  return KimOpenFileStream(name, mode, 0, stream, no_lock);
}

void CloseFileStream(tagSTREAMCB* stream, BOOL no_lock) { KimCloseFileStream(stream, no_lock); }
