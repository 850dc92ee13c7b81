// SPDX-License-Identifier: GPL-3.0-or-later
// The FILE opens of the codecs that read files directly and of the format-signature check;
// during an information call its file is not opened again.
#include <string_view>

#include "kba/kim/info_file.h"
#include "kba/kim_streams.h"
#include "platform/win/stdio_files.h"

namespace {

// Exactly "rb" keeps writers out while the file is read; every other mode shares as fopen does.
template <typename Char>
int ShareFlagFor(std::basic_string_view<Char> mode, std::basic_string_view<Char> shared_read) {
  return mode == shared_read ? _SH_DENYWR : _SH_DENYNO;
}

}  // namespace

FILE* KimFOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  return _fsopen(path, mode, ShareFlagFor<char>(mode, "rb"));
}

FILE* KimFOpenW(const wchar_t* path, const wchar_t* mode) {
  if (!path || !mode) return nullptr;
  if (std::wstring_view(mode) == L"rb") {
    if (FILE* held = KimInfoFileScope::Reopen(path)) return held;
  }
  return _wfsopen(path, mode, ShareFlagFor<wchar_t>(mode, L"rb"));
}
