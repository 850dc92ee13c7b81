// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's stock objects: one shared object per class for some of its classes,
// created by class identifier on first request and kept until the engine stops.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

// The cached object of the class queried for the interface (one reference added), or null
// when the object does not answer it. A class not cached yet is created through the component
// engine when `create` is non-zero (else null) and cached with a reference of its own. The
// lock is not held while an object is made: two threads that ask at once may both make one,
// and the newer is found first.
IUnknown* KvdGetStockClassObject(REFCLSID clsid, REFIID iid, int create);
// The same into *object: 0, or E_FAIL when there is no object (*object is null then).
HRESULT KvdGetStockClassObjectQuery(REFCLSID clsid, REFIID iid, IUnknown** object, int create);
// Releases every cached object and empties the cache.
void KvdFreeStockObjects();
