// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile replay: an enhanced or Windows metafile picture of a metafile object record
// (type 57) turned into the engine's own records (curves, rectangles, ellipses, bitmaps and
// texts with their pen, fill and text styles) sent one by one, inside one group, to a
// receiver. The replay deletes the metafile once it has played it.
#pragma once

#include <cstdint>

#include "kba/vector/transport/transport_records.h"
#include "platform/com/hresult.h"
#include "platform/gdi/metafile.h"

struct IUnknown;

// Replays the enhanced metafile of a record whose `enhanced` is 1 and deletes it: S_OK, or
// E_OUTOFMEMORY when a record's conversion failed half way (memory, or a receiver out of it:
// the objects sent so far stay in their closed group). E_OUTOFMEMORY also when the reference
// context cannot be made: then nothing is sent and the metafile is kept.
HRESULT xmfPlayEnhMetaFile(const tagORVMETAFILE_RT* record, IUnknown* receiver, uint32_t flags, void* context);
// The same for a Windows metafile (`enhanced` 0), converted first: E_FAIL when it has no bytes
// or cannot be converted (the metafile is kept), else the replay's answer.
HRESULT xmfPlayWinMetaFile(const tagORVMETAFILE_RT* record, IUnknown* receiver, uint32_t flags, void* context);

// How the replay walks the metafile's records: EnumEnhMetaFile, or a stand-in of the tests
// (one that refuses to enumerate onto a DC leads to the second enumeration with re-issue).
using XmfEnumerator = BOOL (*)(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC callback, LPVOID data, const RECT* rect);
HRESULT xmfPlayEnhMetaFileWith(const tagORVMETAFILE_RT* record, IUnknown* receiver, uint32_t flags, void* context,
                               XmfEnumerator enumerate);
