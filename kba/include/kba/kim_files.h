// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's move, copy and delete of image files, and two small file services.
// Moves and copies replace an existing target safely (it is set aside under a temporary
// name and put back when the operation fails), can carry an image's side files along, and
// report every change to the folder change journal. None of them sets the thread's last
// error: the result tells success. Paths are at most 260 characters; narrow paths are UTF-8.
#pragma once

#include "kba/export.h"

// Moves a file onto the target path; an existing target is replaced. The temporary name of a
// set-aside target lies in the target's folder when `temp_beside_target` is set, else in the
// temporary folder. With `with_side_files` the voice note, XMP side file and EXIF backup of
// an image file move along. Answers nonzero when the file (and its side files) moved.
extern "C" KBA_API int KMoveFileW(const wchar_t* source, const wchar_t* target, int temp_beside_target,
                                  int with_side_files);
extern "C" KBA_API int KMoveFileA(const char* source, const char* target, int temp_beside_target,
                                  int with_side_files);
// The same as KMoveFileW for a copy; the source stays.
extern "C" KBA_API int KCopyFileW(const wchar_t* source, const wchar_t* target, int temp_beside_target,
                                  int with_side_files);

// Deletes a file (read-only or not) and, with `notify`, reports the removal. Answers 0 for a
// null path, 1 when there is no such file (or the path is a folder), otherwise whether the
// file was deleted. KDeleteFileA answers 1 for a null path.
extern "C" KBA_API int KDeleteFileW(const wchar_t* path, int notify);
extern "C" KBA_API int KDeleteFileA(const char* path, int notify);

// Gives the target the source's creation and last-write times (Linux cannot set a creation
// time: only the last-write time travels); the access time stays. 1, or 0 when either file
// cannot be opened.
extern "C" KBA_API int KimTransferFileTimeW(const wchar_t* source, const wchar_t* target);

// Writes the bytes to a new file "kim????.tmp" in the temporary folder, through plain
// buffered file calls (`plain` 1) or a file stream (0), and answers its path as a new[]
// buffer of 260 characters (freed with delete[]), or null; a failed write leaves no file.
extern "C" KBA_API wchar_t* KimWriteDataToTempFileW(const void* data, int length, int plain);
extern "C" KBA_API char* KimWriteDataToTempFileA(const void* data, int length, int plain);
