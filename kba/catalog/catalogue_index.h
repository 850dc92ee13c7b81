// SPDX-License-Identifier: GPL-3.0-or-later
// What the media layer asks of the catalogue: its index in a cache folder and its indexing
// thread. The catalogue does not exist yet: each call answers that there is none.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

struct KluIndexingThread;  // the handle object of an indexing thread
struct tagKdaContext;

// The catalogue index of a cache folder; its operations come with the catalogue.
struct IKluIndex : IUnknown {
 protected:
  ~IKluIndex() = default;
};

// E_NOTIMPL: there is no catalogue to open.
HRESULT KluIndexOpen(IKluIndex** index, const wchar_t* cacheFolder);
// E_NOTIMPL: no indexing thread can be started.
HRESULT KluIndexingThreadStart(KluIndexingThread** thread, tagKdaContext* context);
void KluIndexingThreadStop(KluIndexingThread* thread);
// E_INVALIDARG for an empty path, else S_FALSE: no indexing thread runs.
HRESULT KluIndexingThreadMarkPath(const wchar_t* path);
