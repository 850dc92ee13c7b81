// SPDX-License-Identifier: GPL-3.0-or-later
// The opens and the final-path query behind the path utilities.
#pragma once

#include "platform/win/types.h"

// The system's final path of an open handle (see GetFinalPathNameByHandleW).
DWORD KbaGetFinalPathNameByHandle(HANDLE handle, wchar_t* buffer, DWORD capacity, DWORD flags);
// Opens a file or folder with backup semantics; the privileges the system would enable for it
// do not exist here.
HANDLE KbaOpenForFinalPath(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
