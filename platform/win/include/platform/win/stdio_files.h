// SPDX-License-Identifier: GPL-3.0-or-later
// The C library's wide-path and share-mode opens of FILE streams, as the Windows run-time
// library has them. The share modes take part in the emulation of file_handles.h; a plain
// open (`_wfopen`, or `_SH_DENYNO`) lets everyone read and write and is held back by nothing
// but a failed open. Files have no text mode here: 't' and 'b' change nothing.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/win/export.h"
#include "platform/win/types.h"

// Share flags of _fsopen and _wfsopen.
constexpr int _SH_DENYRW = 0x10;
constexpr int _SH_DENYWR = 0x20;
constexpr int _SH_DENYRD = 0x30;
constexpr int _SH_DENYNO = 0x40;

// The mode is "r", "w" or "a", optionally followed by '+', 'b', 't' and 'x' (with "w": only
// a new file). On failure null with errno set: EINVAL for a bad mode or share flag, EACCES
// when the share modes refuse the open, else the error of the open. "w" truncates only once
// the share check passed.
extern "C" KPLATFORM_API FILE* _wfsopen(const wchar_t* filename, const wchar_t* mode, int shflag);
extern "C" KPLATFORM_API FILE* _fsopen(const char* filename, const char* mode, int shflag);
extern "C" KPLATFORM_API FILE* _wfopen(const wchar_t* filename, const wchar_t* mode);

namespace kp {

// The owner of a FILE stream, which closes it.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

}  // namespace kp
