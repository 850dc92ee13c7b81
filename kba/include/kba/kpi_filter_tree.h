// SPDX-License-Identifier: GPL-3.0-or-later
// The filter tree: a catalogue of plug-in filters sorted by category, with the folders they were
// found in, saved to and loaded from a small text file of its own so that the folders need not
// be scanned on every start, and turned into a menu of the filters and a list of the folders.
// Strings are narrow (UTF-8 here) and every export answers an HRESULT.
#pragma once

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct KPIFilterTree;
struct KPIPlugInState;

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

// Adds one popup per category, named after it, at the menu's end as it was (so the categories
// show in ascending order), each listing its filters in ascending order with menu ids from
// `firstId` on, in list order; the construction stops once the next id would pass `lastId`.
// Filters left without an item have no id. S_OK; E_INVALIDARG for a null tree or menu.
extern "C" KBA_API HRESULT KPICreateFilterMenu(KPIFilterTree* tree, HMENU menu, int firstId, unsigned lastId);
// Opens the plug-in of the filter with that menu id and walks it to the filter: the answer of
// the last KPIEnumFilter (S_OK: the filter is current in `*state`); the error of KPIOpenPlugIn or
// of the walk, with `*state` null; E_FAIL when no filter has this id; E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIMenuOpenPlugIn(KPIFilterTree* tree, int id, KPIPlugInState** state);
// Empties the list box and inserts every folder at the top in list order, so that it shows the
// folders in the order they were added. S_OK; E_INVALIDARG for a null tree or list box.
extern "C" KBA_API HRESULT KPISetLBDir(KPIFilterTree* tree, HWND listBox);
