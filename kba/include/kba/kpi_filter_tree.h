// SPDX-License-Identifier: GPL-3.0-or-later
// The filter tree: a catalogue of plug-in filters sorted by category, with the folders they were
// found in, saved to and loaded from a small text file of its own so that the folders need not
// be scanned on every start. Strings are narrow (ANSI) and every export answers an HRESULT.
#pragma once

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct KPIFilterTree;

// S_OK with a new empty tree; E_INVALIDARG for null; E_OUTOFMEMORY.
extern "C" KBA_API HRESULT KPICreateMenuTree(KPIFilterTree** tree);
// S_OK after freeing every category, filter and folder and the tree; E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIDestroyMenuTree(KPIFilterTree* tree);
// S_OK with the number of filters in all categories; E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIMenuFilterCount(KPIFilterTree* tree, int* count);
// Saves the folders and the filters: CR LF lines, the header "[PlugInHeader]", the version
// "7678", "[PlugInPath]", one line per folder, then per category "[name]" and three lines per
// filter (name, plug-in path, index). The file is written beside the target and moved over it,
// so a failed write keeps the old file. S_OK; E_FAIL when the file cannot be written or a string
// could not be read back (a CR or LF in it, a name starting with "[", a category holding "]",
// or a line over the reader's limits); E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIWriteFilterTree(KPIFilterTree* tree, const char* path);
// Adds the folders and filters of a saved file to the tree without scanning anything. Each folder
// is put at the front of the list unless it or a folder holding it is listed already. S_OK, also
// for a file cut short; E_FAIL when the file cannot be opened, does not start with the header,
// has another version or a line over its limit (paths 271 bytes, names, header and version 255,
// index 23), with what was read before staying in the tree; E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIReadFilterTree(KPIFilterTree* tree, const char* path);
// S_FALSE when the folder, or a folder holding it, is listed; otherwise puts it at the front of
// the list and adds the filters of every ".8bf" file in it and its subfolders (those whose names
// start with "." are left out; files that cannot be read are skipped): S_OK, or E_OUTOFMEMORY
// when the folder cannot be listed. E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIAppendFilterDir(KPIFilterTree* tree, const char* folder);
// S_OK after removing the listed folder equal to the given one (without regard to case) and
// scanning the others again; S_FALSE when none is equal. E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIRemoveFilterDir(KPIFilterTree* tree, const char* folder);
// S_OK after dropping every filter and scanning every listed folder again. E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIRescanFilters(KPIFilterTree* tree);
