// SPDX-License-Identifier: GPL-3.0-or-later
// The recycle bin is the desktop's trash: for the volume that holds the user's data folder the
// trash in it ($XDG_DATA_HOME/Trash), for another volume "<top>/.Trash/<uid>" when "<top>/.Trash"
// is a sticky folder and no link, else "<top>/.Trash-<uid>".
#pragma once

#include <cstdint>

#include "platform/win/export.h"
#include "platform/win/types.h"

struct SHQUERYRBINFO {
  DWORD cbSize;
  int64_t i64Size;      // bytes of the trashed files
  int64_t i64NumItems;  // trashed entries
};

// S_OK with the size and count of what lies in the trash of the volume holding the path (a
// null or empty path: the user's own trash) when that trash exists or can be made there;
// E_FAIL for a missing path or a volume whose trash cannot be made; E_INVALIDARG without a
// record or with a wrong record size.
extern "C" KPLATFORM_API HRESULT SHQueryRecycleBinW(LPCWSTR pszRootPath, SHQUERYRBINFO* pSHQueryRBInfo);

#include <string>

namespace kp::shell {

// What a move into the trash did.
enum class TrashResult {
  kTrashed,   // the entry lies in the trash, with its record of where it came from
  kNoTrash,   // its volume has no trash that can be used: only a permanent delete remains
  kRefused,   // "/", a mount point or the home folder, which are never trashed
  kMissing,   // nothing of that name
  kFailed,    // the trash exists but the move failed (the error says why)
};

// Whether the folder is one that no delete may take: "/", a mount point or the home folder.
KPLATFORM_API bool IsProtectedFolder(const std::wstring& path);

// Removes a file, or a folder with all it holds, for good; links are removed, never followed.
// False for a protected folder (which is left alone) or when anything could not be removed.
KPLATFORM_API bool DeletePermanently(const std::wstring& path);

// Whether the volume holding the path has a trash, or can have one made there, without
// looking at what lies in it; false for a missing path.
KPLATFORM_API bool HasTrash(const std::wstring& path);

// Moves a file, folder or link into the trash of its volume: the entry goes to
// "<trash>/files/<name>" and its record "<trash>/info/<name>.trashinfo" holds the
// percent-encoded original path and the deletion time. The record is created exclusively
// first, so two deletes of the same name never share one; a failed move removes it again.
// The system's error number is stored in *error when given.
KPLATFORM_API TrashResult MoveToTrash(const std::wstring& path, int* error = nullptr);

// Puts back the most recently trashed entry of the trash of that path's volume whose record
// names the path, without replacing anything that now lies there, and removes its record.
// False when there is no such entry or the place is taken.
KPLATFORM_API bool RestoreFromTrash(const std::wstring& path);

// Called once an entry was moved away from where it lay: when that was "<trash>/files/<name>" of
// the trash of its volume, the entry has left the trash, and its record goes too, so the trash
// no longer lists it. True when a record was removed.
KPLATFORM_API bool ForgetTrashEntry(const std::wstring& formerPath);

}  // namespace kp::shell
