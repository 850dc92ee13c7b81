// SPDX-License-Identifier: GPL-3.0-or-later
// The shell namespace of this system, as item identifier lists. The empty list is the
// desktop (the user's desktop folder); below it lies the computer folder, whose children are
// volumes: the root "/" and any other mounted folder named by its full path. A file-system
// path's list is the computer folder, the volume "/" and one item per path component.
//
// Item content (after each item's 16-bit size): one tag byte, then the item's text in
// UTF-16LE without a terminator. Tags: computer folder (no text), volume (its full path),
// path component (one name).
#pragma once

#include <string>
#include <vector>

#include "platform/shell/idlist.h"
#include "platform/win/export.h"
#include "platform/win/volumes.h"
#include "platform/win/types.h"

// Special folders of SHGetSpecialFolderLocation.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_DRIVES = 0x0011;

// The list of an absolute file-system path ("/" separated; "\" is not a separator here);
// null for a relative, empty or null path or when memory runs out. The file need not exist.
extern "C" KPLATFORM_API PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path);
// The file-system path of a list into a buffer of MAX_PATH characters: the desktop folder for
// the empty list; FALSE with an empty buffer for the computer folder, a list this system did
// not make, or a path that does not fit.
extern "C" KPLATFORM_API BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
// A new list of `first` followed by `second` (either may be null); null when both are null or
// memory runs out.
extern "C" KPLATFORM_API PIDLIST_ABSOLUTE ILCombine(PCIDLIST_ABSOLUTE first, PCUIDLIST_RELATIVE second);
// The part of `child` below `parent` when `parent`'s items begin `child`, else null.
extern "C" KPLATFORM_API PUIDLIST_RELATIVE ILFindChild(PCIDLIST_ABSOLUTE parent, PCIDLIST_ABSOLUTE child);
// The last item of the list (the terminator for the empty list); null for null.
extern "C" KPLATFORM_API PUITEMID_CHILD ILFindLastID(PCUIDLIST_RELATIVE list);
// Cuts the last item off in place: FALSE when the list is null or empty.
extern "C" KPLATFORM_API BOOL ILRemoveLastID(PUIDLIST_RELATIVE list);
// TRUE when both lists hold the same items byte for byte.
extern "C" KPLATFORM_API BOOL ILIsEqual(PCIDLIST_ABSOLUTE a, PCIDLIST_ABSOLUTE b);
// The list of CSIDL_DESKTOP (empty) or CSIDL_DRIVES (the computer folder); E_INVALIDARG for
// other folders or a null out pointer, E_OUTOFMEMORY. The window is not used.
extern "C" KPLATFORM_API HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* list);

namespace kp::shell {

// The desktop folder: "$HOME/Desktop" when it exists, else the home folder.
KPLATFORM_API std::wstring DesktopFolder();

// TRUE for the computer folder's list.
KPLATFORM_API bool IsComputerFolder(PCIDLIST_ABSOLUTE list);

// The volumes of the computer folder: "/", the home folder, then the removable and optical
// volumes of the mount table (their mount points, in mount order, each once).
KPLATFORM_API std::vector<std::wstring> ComputerVolumes(const std::vector<kp::MountedVolume>& mounted);

// The absolute lists of the children of a folder that has no path string of its own, or of
// the desktop: the desktop holds the computer folder and the entries of the desktop folder
// (hidden ones too); the computer folder holds the volumes of ComputerVolumes for the mount
// table now. Folders and other entries as asked. Other lists have no children here (their folders are listed
// through the file system). The caller frees each list with ILFree.
KPLATFORM_API std::vector<PIDLIST_ABSOLUTE> ShellChildren(PCIDLIST_ABSOLUTE folder, bool folders, bool others);

}  // namespace kp::shell
