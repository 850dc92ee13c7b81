// SPDX-License-Identifier: GPL-3.0-or-later
// The global object's construction and class registration inside the support library.
#pragma once

#include "kba/orv_global.h"

// The global object for the table of built-in classes, with no reference added: the cached
// stock object while there is one (for either class), else a new one.
IUnknown* KvdConstructGlobal(int);
// Makes both of its classes known to the component engine (or withdraws them).
void KvdRegisterGlobalClasses(bool registered);
