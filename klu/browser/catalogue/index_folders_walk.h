// SPDX-License-Identifier: GPL-3.0-or-later
// The walk that prepares folder trees for the catalogue: every file below the folders whose
// extension the extension filter holds is counted, then handed to the media services, which
// load its thumbnail into the disk cache and pass the file to the catalogue on the way. The
// walk stays inside each tree: it enters no symbolic link, no mount point and no folder of
// another device, so a link back to an ancestor is never followed.
#pragma once

#include <string_view>

#include "kba/media_formats.h"
#include "platform/win/types.h"

class CModalProgress;
struct tagKdaContext;

// The result of a walk the user cancelled.
constexpr int kIndexingCancelled = 0x20000400;

// Whether the file's extension, dot included and followed by ";", occurs in the extension text
// in any letter case; a name without an extension never matches.
bool MatchesExtensionText(std::wstring_view extensions, std::wstring_view name);

// The matching files below the folder; E_INVALIDARG for a missing argument, 1 for a filter
// without extensions. A folder that cannot be listed counts nothing.
int CountIndexableFiles(const KdaExtFilter* filter, const wchar_t* folder);

// Queues the thumbnail of every matching file below the folder on the context, counting the
// files done in `counter` and showing them against `total`; kIndexingCancelled once the
// progress dialog was cancelled (read after each entry), else 0 or E_INVALIDARG.
int PrefetchFolderFiles(tagKdaContext* context, CModalProgress* progress, const KdaExtFilter* filter,
                        const wchar_t* folder, int* counter, int total);

// Counts the files of every folder of the double-zero-terminated list, then prefetches them
// folder by folder: 1 when there is no file at all, a negative count's result, or the last
// prefetch's result (stopping at a failure or a cancel).
int IndexFolderList(tagKdaContext* context, CModalProgress* progress, const KdaExtFilter* filter,
                    const wchar_t* folders);
