// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's own keyword sets read and write "keywords.xml" through the shared
// reader and writer.
#include "kba/keyword_hierarchy.h"

#include "kba/keywords_file.h"

int KdaLoadKeywordHierarchy(CKdaKeywordSet<int>& set, const wchar_t* folder) { return KdaReadKeywordsFile(set, folder); }

BOOL KdaSaveKeywordHierarchy(CKdaKeywordSet<int>& set, const wchar_t* folder) {
  return KdaWriteKeywordsFile(set, folder);
}
