// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's open and save dialogs: file types from the format lists of the bitmap core and
// the vector preview layer, the file type and the folder remembered per caller below its own
// registry key, the extension rules of a proposed and a chosen name, and several files at once.
// The process's current folder is the same after either dialog.
#pragma once

#include "kbadlgs/export.h"
#include "platform/win/types.h"

// Flags of both dialogs (see each function for which apply).
constexpr UINT OSD_RASTER_FORMATS = 0x0008;    // a row per readable / writable raster format
constexpr UINT OSD_VECTOR_FORMATS = 0x0010;    // a row per readable (not preview-only) / writable vector format
constexpr UINT OSD_SAVE_IN_INIT_PATH = 0x0080;  // save: start in the remembered folder
constexpr UINT OSD_SAVE_PREFER_INIT_PATH = 0x0100;  // save: the remembered folder when there is one
constexpr UINT OSD_PROPOSE_NEW_NAME = 0x0200;  // save: a proposed name that names no file yet
constexpr UINT OSD_KEEP_BUFFER = 0x0400;  // the buffer's name is kept and its extension picks the row
constexpr UINT OSD_MULTIPLE_SELECTION = 0x0800;  // open: several files

extern "C" {

// The open dialog. The filter (rows "description|patterns|"), when not null, replaces the rows
// of the flags; a row of every supported format comes first. IDOK: the buffer holds the path,
// or with OSD_MULTIPLE_SELECTION each path ended by a zero and the list by an empty one (paths
// that do not fit are left out). IDCANCEL when cancelled, and at once for a null buffer or a
// length of 2 or less. The owner is used only to resolve a remembered folder that is a link.
KBADLGS_API int OsdDoOpenDialogW(UINT flags, const wchar_t* key, HWND owner, const wchar_t* filter, wchar_t* buffer,
                                 int length);
// The save dialog: the buffer proposes a path or name (kept only with OSD_KEEP_BUFFER); a
// chosen path without an extension gets the chosen row's. IDOK: the buffer holds the path;
// IDCANCEL when cancelled, when the path does not fit the buffer, and at once for a null buffer
// or a length of 0 or less.
KBADLGS_API int OsdDoSaveDialogW(UINT flags, const wchar_t* key, HWND owner, const wchar_t* filter, wchar_t* buffer,
                                 int length);

}  // extern "C"
