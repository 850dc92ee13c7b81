// SPDX-License-Identifier: GPL-3.0-or-later
// Stored path data of paths that hold other objects: raw little-endian fields, and each held
// object as its class identifier followed by its own data, re-created through the component
// engine when read.
#pragma once

#include <functional>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

HRESULT KluWriteBytes(IStream* stream, const void* data, ULONG size);
// A short read is E_FAIL; a read error is returned unchanged.
HRESULT KluReadBytes(IStream* stream, void* data, ULONG size);
HRESULT KluSaveObject(IStream* stream, IPersistStream* object, BOOL clearDirty);
// Adds the object's own size and its class identifier's to `size`.
HRESULT KluAddObjectSize(IPersistStream* object, ULARGE_INTEGER* size);
// Runs the load of a path that holds other paths: stored data is hostile, so loads nested
// inside each other are bounded (E_FAIL past 8 levels); memory shortage gives E_OUTOFMEMORY.
HRESULT KluLoadNested(const std::function<HRESULT()>& load);
// Reads a class identifier, creates the object in-process for IPersistStream, loads it and
// queries `iid` into `out`.
HRESULT KluLoadObject(IStream* stream, REFIID iid, void** out);
