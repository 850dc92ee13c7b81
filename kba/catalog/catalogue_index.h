// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of a media context: one SQLite file in the context's cache folder that holds a
// row per indexed photo with its file data, its main metadata values, two full-text rows and a
// GPS box, and the indexing thread that fills it in the background.
#pragma once

#include "kba/catalog.h"
#include "platform/com/hresult.h"

struct KluIndexingThread;  // the handle object of an indexing thread
struct tagKdaContext;

// Opens (or creates) the catalogue file of a cache folder: S_OK with one reference;
// E_INVALIDARG for a null out or an empty folder; E_FAIL when the file can be neither opened
// nor created.
HRESULT KluCreateIndex(IKluIndex** index, const wchar_t* cacheFolder);
// Starts an indexing thread for the context (null: one that only serves deletions and
// requests): S_OK with its handle; E_FAIL when no thread can be started. The first thread
// started in the process takes the marks, requests and deletions.
HRESULT KluIndexingThreadStart(KluIndexingThread** thread, tagKdaContext* context);
// Stops the thread and frees its record: S_OK; E_INVALIDARG for null.
HRESULT KluIndexingThreadStop(KluIndexingThread* thread);
// Puts the path on the work list of the process's indexing thread: S_OK; S_FALSE when none
// runs; E_INVALIDARG for an empty path.
HRESULT KluIndexingThreadMarkPath(const wchar_t* path);
