// SPDX-License-Identifier: GPL-3.0-or-later
// The search engine (`CKdaSearchEngine`) and the folder source of a search-result folder
// (`CKluFolderSource_SearchResult`), whose worker walks the root folders and hands every file
// that passes the condition to the folder.
#pragma once

#include "kba/folder_search.h"

// Makes the engine over the roots (disk paths only) with a working copy of the condition,
// and the source over it; the source's answer for `iid` in `object`.
HRESULT CreateSearchResultSource(tagKdaContext* context, IKluPath* const* roots, int count, int includeSubfolders,
                                 IKdaFilter* condition, void** object);
