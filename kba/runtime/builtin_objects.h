// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's own classes, created by class identifier.
#pragma once

#include "platform/com/unknown.h"

// A new object of the class, with one reference for the caller; null for an unknown class.
IUnknown* KbaCreateBuiltInObject(REFCLSID clsid);
