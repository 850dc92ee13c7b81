// SPDX-License-Identifier: GPL-3.0-or-later
// Albums: disk folders that the suite has marked (the folder's read-only mark, a hidden
// "desktop.ini" with icon and tooltip, a hidden copy of the kind's icon file) and that keep
// their attributes and per-folder settings in the hidden profile file "_@KdaAlbumData.kda".
//
// Paths are POSIX paths; both '/' and '\' separate components and '/' is what gets added. A
// "root" is a path made only of separators. Narrow text ("ANSI code page") is UTF-8, which
// represents every path, so the short-path fallback of the attribute functions never applies.
// Functions return nonzero for success unless said otherwise; none throws.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/win/types.h"

// The class id that marks an offline-archive folder in "NamespaceExtension".
constexpr GUID kKdaOfflineArchiveNamespace = {0x1DECE69A, 0xCB23, 0x4541, {0xAA, 0x5F, 0x61, 0x1A, 0x00, 0x5B, 0x14, 0xB8}};

// Mask bits of tagKdaAlbumAttr: which attributes to read or write.
constexpr uint32_t KDA_ALBUM_SEARCH_RESULT_MODE = 0x1;
constexpr uint32_t KDA_ALBUM_NAMESPACE_EXTENSION = 0x2;
constexpr uint32_t KDA_ALBUM_CONNECTION_STRING = 0x4;
constexpr uint32_t KDA_ALBUM_CD_BURN = 0x8;
constexpr uint32_t KDA_ALBUM_CD_BURN_SIZE = 0x10;
constexpr uint32_t KDA_ALBUM_HTML_SITE = 0x20;
constexpr uint32_t KDA_ALBUM_FORCE_HIDE = 0x40;
constexpr uint32_t KDA_ALBUM_VIRTUAL_SEARCH_RESULT = 0x80;
constexpr uint32_t KDA_ALBUM_RESCAN_DISABLED = 0x100;
constexpr uint32_t KDA_ALBUM_SEARCH_RESULT_FOLDER = 0x200;

// The attributes of the section "Attributes".
struct tagKdaAlbumAttr {
  uint32_t mask;
  int32_t searchResultMode;
  GUID namespaceExtension;
  wchar_t* connectionString;        // the caller's buffer; null when writing deletes the key
  uint32_t connectionStringSize;    // its size in bytes
  int32_t cdBurnAlbum;
  uint64_t cdBurnSize;
  int32_t htmlSiteAlbum;
  int32_t forceHide;
  int32_t virtualSearchResult;
  int32_t rescanDisabled;
  int32_t searchResultFolder;
};

// The path of the folder's album data file, cut to length; 0 for a missing argument (out
// emptied when there is one).
extern "C" KBA_API BOOL KdaAlbumGetIniNameW(const wchar_t* folder, wchar_t* out, int length);

// Writes every attribute whose mask bit is set. 0 for a missing argument, a root, a folder
// that does not exist or lacks the read-only mark. Creates the file (hidden, system) when
// missing. The disc size is kept crosswise: "CDBurnSizeLow" holds its upper 32 bits and
// "CDBurnSizeHigh" its lower 32 bits, each as a signed decimal.
extern "C" KBA_API BOOL KdaAlbumSetAlbumAttrW(const wchar_t* folder, const tagKdaAlbumAttr* attr);
// Clears the search result mode, namespace extension, disc album and size, HTML site album
// and force hide, then reads every attribute whose mask bit is set (1 without reading when the
// file does not exist). The connection string fills at most connectionStringSize /
// sizeof(wchar_t) units. 0 only for a missing argument.
extern "C" KBA_API BOOL KdaAlbumGetAlbumAttrW(const wchar_t* folder, tagKdaAlbumAttr* attr);

// "FolderPreview": a file name inside the folder or a path; null deletes it. 0 for a root or
// a folder that does not exist; creates the file when missing.
extern "C" KBA_API BOOL KdaAlbumSetFolderPreviewW(const wchar_t* folder, const wchar_t* picture);
// 0 when the file or the value is missing (out emptied).
extern "C" KBA_API BOOL KdaAlbumGetFolderPreviewW(const wchar_t* folder, wchar_t* out, int length);

// Any section and key; values are escaped in the file (line feed "\n", carriage return "\r",
// quotes "\"" and "\'", backslash "\\") so that every value is one line. A null value deletes
// the key. 0 for a missing argument, a root or a folder that does not exist; creates the file
// when missing.
extern "C" KBA_API BOOL KdaAlbumSetAttrW(const wchar_t* folder, const wchar_t* section, const wchar_t* key,
                                         const wchar_t* value);
// out starts as the default (or empty); 0 for a missing argument, a missing file or an empty
// answer; otherwise the unescaped value, or the default when the key is missing.
extern "C" KBA_API BOOL KdaAlbumGetAttrW(const wchar_t* folder, const wchar_t* section, const wchar_t* key,
                                         const wchar_t* defaultValue, wchar_t* out, int length);
// Deletes the section when the file exists; 0 otherwise.
extern "C" KBA_API BOOL KdaAlbumDeleteSectionW(const wchar_t* folder, const wchar_t* section);
// Replaces the target folder's section with the source folder's (a missing target file is
// created, without the hidden and system marks); 0 when the source file does not exist or
// the section is empty or missing.
extern "C" KBA_API BOOL KdaAlbumCopySectionW(const wchar_t* sourceFolder, const wchar_t* targetFolder,
                                             const wchar_t* section);

// Cuts the path in place to the album root at or above it: the nearest folder that counts as
// read-only (the read-only mark, or the name "KCDViewer") and holds an album data file. 1
// when found; 0 otherwise, with the path cut to where the search stopped.
extern "C" KBA_API BOOL KdaAlbumIsolateRootW(wchar_t* path);
// 1 when the path lies in an album (the same search on a copy).
extern "C" KBA_API BOOL KdaAlbumIsAlbumPathW(const wchar_t* path);
// 0 when the name is one of the suite's reserved file names, compared without case (with
// secondList nonzero the user sort-order file is allowed); 1 otherwise and for null.
extern "C" KBA_API BOOL KdaAlbumIsValidNameW(const wchar_t* name, BOOL secondList);
// Gives the folder the read-only mark that makes its "desktop.ini" count.
extern "C" KBA_API BOOL KdaAlbumMakeSystemFolderW(const wchar_t* folder);

// Creates a uniquely named folder in parent: baseName, else "baseName (1)" up to
// "baseName (999)". Kind 0 a plain folder; 1 an album, 5 a disc album, 6 an HTML site: each
// needs its icon file ("_@KdaAlbum.ico", "_@KdaCDBurn.ico", "_@KdaHtmlSite.ico") in the
// folder of the running program. Kind 3, an offline archive ("_@KdaArchive.ico"), also gets
// its empty archive database; when that cannot be made, the folder goes again and the call
// fails. Other kinds are refused. outName (260 units) receives the name used.
extern "C" KBA_API BOOL KdaUtilCreateNewFolderW(void* reserved, const wchar_t* parent, wchar_t* outName,
                                                const wchar_t* baseName, int kind);
// The same with UTF-8 text; outName holds 260 bytes.
extern "C" KBA_API BOOL KdaUtilCreateNewFolderA(void* reserved, const char* parent, char* outName,
                                                const char* baseName, int kind);
