// SPDX-License-Identifier: GPL-3.0-or-later
// What the document's compound-file storage shares: streams of a storage opened, made and
// removed by narrow names, and a whole document read from and written to a stream as object
// blocks closed by an end marker.
#pragma once

#include <cstdint>

#include "platform/com/storage.h"

namespace vexport {

class CKWDoc;
class CObjBase;
class CStream;

// The storage's own answers; E_OUTOFMEMORY when the name cannot be converted.
HRESULT OpenStreamA(IStorage* storage, const char* name, DWORD mode, IStream** stream);
HRESULT CreateStreamA(IStorage* storage, const char* name, DWORD mode, IStream** stream);
HRESULT DestroyElementA(IStorage* storage, const char* name);

// Reads the blocks up to the end marker: each object block into `object` (the last one read
// stays there, the earlier ones are released), other blocks skipped. 0 after the end marker, 1
// when the load was cancelled, E_FAIL for a block that cannot be read or loaded (nothing is then
// left in `object`).
int32_t StreamLoadDocument(CStream* stream, CObjBase** object, CObjBase* parent);
// The document as one compressed object block (written whole or in part, as `partial` says)
// and the end marker. 0, or E_FAIL.
int32_t StreamSaveDocument(CStream* stream, CKWDoc* document, int32_t partial);

// The object's IPersistStorage load (or the failure of asking for it).
HRESULT LoadFromStorage(IStorage* storage, IUnknown* object);
// The object saves into the storage with its document's save compression set to `compression`
// and, when one is given, its comment replaced for the save; then completes the save: on the
// storage when it moves there (`switch_to_new` without `same_as_load`), else on its own.
HRESULT SaveToStorage(IStorage* storage, IUnknown* object, BOOL same_as_load, int32_t compression,
                      int32_t switch_to_new, const char* comment);

}  // namespace vexport
