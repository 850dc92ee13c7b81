// SPDX-License-Identifier: GPL-3.0-or-later
// Taking paths apart, putting them together, normalising and validating them, creating folder
// chains, unique names, file tests and the side files that travel with a photo. Paths are
// POSIX paths in wide texts of at most 260 characters (MAX_PATH); both '/' and '\' separate,
// '/' is what is added. The root is the run of leading separators: there are no drive letters
// or network share roots (shares are mounted into the tree), so the share switches change
// nothing. Where the support library has the operation (kba/media_util.h,
// kba/media_side_files.h), it is the one implementation. Results report failures; nothing
// shows a message.
#pragma once

#include <string>
#include <string_view>

#include "kba/media_side_files.h"
#include "platform/win/clock.h"
#include "platform/win/types.h"

// The later of the last '/' and '\'; null when there is none or path is null.
const wchar_t* FindLastSlash(const wchar_t* path);
const char* FindLastSlashA(const char* path);
// Its index, -1 when there is none.
int FindLastSlashIndex(const wchar_t* path);
// The last dot when it stands after the last separator; null otherwise.
const wchar_t* FindExtension(const wchar_t* path);
// Whether the last separator is the last character.
BOOL EndsWithSlash(const wchar_t* path);
// Extension ".jpg", ".jpe", ".jpeg" or ".jps" in any case.
BOOL IsJpegFileName(const wchar_t* path);
// False for a name no folder can hold under it as one entry, whether typed by the user or
// given by another program's drop: empty, "." or "..", or holding a "/" or NUL.
bool IsAcceptableItemName(std::wstring_view name);
// The part after the root.
const wchar_t* SkipPathRoot(const wchar_t* path, BOOL skipShare);
// The folder part with its trailing separator ("/a/b.jpg": "/a/"), and the name with its
// extension ("b.jpg"); out holds MAX_PATH characters.
void GetFolderOfPath(const wchar_t* path, wchar_t* out);
void GetFileNameOfPath(const wchar_t* path, wchar_t* out);
// A non-empty path naming a file that is not a folder; a failed query counts as absent.
BOOL FileExists(const wchar_t* path);
// The path names a folder; with isFilePath the folder of the path is tested ("/x.jpg": "/").
BOOL DirectoryExists(const wchar_t* path, BOOL isFilePath);
// The path names a file or folder.
BOOL PathExists(const wchar_t* path);

// Appends '/' within size unless the path is null, empty or ends in a separator.
void AppendSlash(wchar_t* path, size_t size);
void AddTrailingBackslash(std::wstring& str);
// Removes one trailing separator ("/" becomes ""); null and empty are ignored.
void RemoveTrailingSlash(wchar_t* path);
// Removes one trailing separator of the part after the root: "/" stays, "/a/" becomes "/a".
void RemoveTrailingSlashKeepRoot(wchar_t* path);
// Removes a trailing separator after the root, then cuts the text after the last separator
// ("/a/b/" gives "/a/"); FALSE and no change when nothing follows the root.
BOOL RemoveLastPathComponent(wchar_t* path, BOOL skipShare);
// In place within size, in this order: with trimBlanks or dropTrailingDots, white space at
// both ends and before each separator goes; '\' becomes '/'; with addSlash a '/' is appended;
// with dropTrailingDots the dots that end a name go ("a.." but not ".."); with canonicalize an
// absolute path loses its "." and ".." levels. FALSE for null or ".." above the root.
BOOL NormalizePath(wchar_t* path, size_t size, BOOL addSlash, BOOL trimBlanks, BOOL dropTrailingDots,
                   BOOL canonicalize);
// Removes "." and ".." levels of an absolute path; FALSE when ".." would climb above the root.
BOOL CanonicalizePath(wchar_t* path);

// Whether a normalised copy of the path is well formed: not empty, no empty names and no
// control characters (a name may hold anything but '/' and NUL). isAbsolute and endsWithName
// (the path ends neither in a separator nor in a dot) are optional outputs.
BOOL IsValidPath(const wchar_t* path, BOOL* isAbsolute = nullptr, BOOL* endsWithName = nullptr);
// Resolves path against the folder base into out (MAX_PATH characters): an absolute path
// stands as it is, a relative one is appended to base and canonicalised. With an empty base
// the path must be absolute. FALSE for null arguments, invalid paths, a relative base or ".."
// above the root. The fourth argument is not used.
BOOL ResolvePath(const wchar_t* base, const wchar_t* path, wchar_t* out, void* reserved, BOOL addSlashToPath);
// Creates every missing folder of the path (with isFilePath, of the folder holding it),
// reporting each one to the change journal; TRUE when the folder exists at the end.
BOOL CreateFolderPath(const wchar_t* path, BOOL trimBlanks, BOOL isFilePath);
BOOL CreateFolderPathEx(const wchar_t* path, BOOL trimBlanks, BOOL isFilePath);
// A free name for path in out (size characters): the path itself when nothing has it, else
// "name (n).ext" from n = 2, or from the number a "name (n)" already carries. With asFolder the
// extension belongs to the name; with reserve (files only) the name is created exclusively as
// an empty file. FALSE when reserving fails for a reason other than a taken name.
BOOL MakeUniqueFileName(const wchar_t* path, BOOL asFolder, wchar_t* out, size_t size, BOOL reserve);
// Whether a file can be created, written and deleted in the folder.
BOOL IsFolderWritable(const wchar_t* folder);
// Both files exist, have the same size and the same bytes.
BOOL FilesAreIdentical(const wchar_t* a, const wchar_t* b);
// Removes every root entry ("/" and the like) from a double-zero list; the first character of
// the list that remains (nonzero while entries remain).
wchar_t RemoveRootPaths(wchar_t* list);
// Removes from a double-zero list every folder that is never deleted as a whole: the roots,
// every mount point of the system and the home folder (with or without a trailing separator);
// the first character of the list that remains (nonzero while entries remain).
wchar_t RemoveRootPathsFromList(wchar_t* list);
// The path of an open file into out (MAX_PATH characters, emptied first).
BOOL GetFileNameFromHandle(HANDLE file, wchar_t* out);
// UTC to local time in place, with the offset in force now, or (ByZone) by the time-zone
// rules in force at that date; null is ignored.
void FileTimeToLocal(FILETIME* ft);
void FileTimeToLocalByZone(FILETIME* ft);
// Starts the program of the command line, split into arguments by the Windows rules and never
// handed to a shell, with the show state. Above 31 on success, else 0, ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND or ERROR_BAD_FORMAT.
UINT WinExecW(const wchar_t* commandLine, UINT show);
// The program's folder without a trailing separator: the suite's helper programs lie there too.
std::wstring ProgramFolderPath();
// The same, cut to MAX_PATH characters.
void GetProgramFolder(wchar_t* out);
// The process's current folder (MAX_PATH characters).
void GetCurrentFolder(wchar_t* out);
// The suite's resources folder, "/<language>" below it unless noLanguage; see
// KdaUtilGetResourcesFolder.
void GetResourcesFolder(wchar_t* out, int size, BOOL relative, BOOL noLanguage, BOOL addSlash);

// Which side files to collect: EXIF backup, voice note, XMP side file, camera thumbnail, every
// other file of the same name. Null means the first four.
using CompanionFileOptions = tagKdaSideFileKinds;
// The side files found, each with its full path and directory entry.
struct CompanionFileList : KdaSideFileList {
  void FreePaths();
  // Removes later entries naming an earlier entry's path; how many.
  int RemoveDuplicates();
};
// Appends the existing side files of the photo at path.
void FindCompanionFiles(const wchar_t* path, CompanionFileList* list, const CompanionFileOptions* options);
void DeleteCompanionFileList(CompanionFileList* list);
