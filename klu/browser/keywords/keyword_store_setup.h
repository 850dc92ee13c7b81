// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing the user's keyword folder: the keyword list texts from which default and older
// keyword sets are built, the carry-over of "keywords.xml" from an earlier data folder or an
// earlier version, and the writing of a set as "keywords.xml".
#pragma once

#include "kba/keyword_hierarchy.h"

// Adds the keywords of a keyword list text: names end at ";", a name ended by ":" opens a
// category that takes the following names until ";;" closes it; categories nest. Names that
// cannot be added (empty, taken) are dropped; a category that cannot be added takes nothing
// and its names go to the current parent.
void AddKeywordsFromText(CKdaKeywordSet<int>& set, const wchar_t* text);

// Adds the default keyword list of the language module (text 30259).
void AddDefaultKeywords(CKdaKeywordSet<int>& set);

// Adds the string value "Keywords" of the current user's key under one top-level category
// named by text 30794; FALSE when the key or the value is missing.
BOOL ImportRegistryKeywords(CKdaKeywordSet<int>& set, const wchar_t* keyPath);

// Writes the set as "keywords.xml" into the folder, replacing the old file safely; FALSE for
// no folder or when the file cannot be written (the old file then as it was).
BOOL WriteKeywordsFile(CKdaKeywordSet<int>& set, const wchar_t* folder);

// Copies "keywords.xml" from the "_@Keywords" folder inside the data folder that the string
// value "DataFolder" of the current user's key names; never over a file already in the
// folder. TRUE when copied.
BOOL CopyEarlierKeywordsFile(const wchar_t* folder, const wchar_t* keyPath);

// Fills a keyword folder that holds no keyword file: from the "_@Keywords" folder of the
// previous data folder when one is given (never replacing a file), else, when the user chose
// to carry the keyword file over, from an earlier version's data folder or the predecessor's
// keyword list, and finally with the default keywords. Nothing for no folder.
void SetUpKeywordStore(const wchar_t* folder, const wchar_t* previousDataFolder, bool carryOverChosen);

// Replaces the keyword file of the folder with the default keywords; nothing for no folder.
void ResetKeywordsToDefault(const wchar_t* folder);
