// SPDX-License-Identifier: GPL-3.0-or-later
// What the pack sets up when it is loaded into a process and undoes when it is unloaded: the
// loading thread, the platform flag, and the clipboard formats of the document model, which
// keep their numbers while the pack is loaded. Also the two bounded code-page conversions the
// document code shares.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace vexport {

// The clipboard formats registered at load, in the order they are registered; `table` is the
// document model's table (its first entry names the format of the pack's compound files).
struct ModuleClipboardFormats {
  UINT text;
  UINT rich_text;
  UINT table[13];
};

// The names of the fifteen formats, in the order of ModuleClipboardFormats.
extern const wchar_t* const kModuleClipboardFormatNames[15];

const ModuleClipboardFormats& ClipboardFormats();
// The thread that loaded the pack.
DWORD LoadingThread();
// Whether the system is of the old consumer family: never on this platform.
bool IsOldConsumerSystem();

// The whole narrow text (its terminator included) in the code page as wide characters; a
// given buffer always ends terminated, a longer text cut. The characters written, 0 on failure.
int WideFromAnsi(const char* text, wchar_t* buffer, int capacity, UINT code_page, DWORD flags);
// The same from wide to narrow text; `capacity` counts bytes.
int AnsiFromWide(const wchar_t* text, char* buffer, int capacity, UINT code_page, DWORD flags,
                 const char* default_char, BOOL* default_used);

}  // namespace vexport
