// SPDX-License-Identifier: GPL-3.0-or-later
// The vector engine's stock objects: one shared object per class for some of its classes.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

// The stock object of the class queried for the interface (one reference added), or null when
// there is none. With `create` non-zero a missing one would be made and registered. The
// engine holds one stock object so far, the process's font manager, made on its first use.
IUnknown* KvdGetStockClassObject(REFCLSID clsid, REFIID iid, int create);
