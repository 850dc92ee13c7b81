// SPDX-License-Identifier: GPL-3.0-or-later
// The enumerators of a selection of filters: one over their plug-in classes, one over their
// capability objects (which it holds a reference to, and hands out with one more).
#pragma once

#include <vector>

#include "kba/orv_filters.h"

// Each with one reference for the caller, or null when memory runs out.
IOrvEnumFilter* KvdNewFilterIdEnumerator(const std::vector<GUID>& ids);
IOrvEnumFilterCaps* KvdNewFilterCapsEnumerator(const std::vector<IOrvIEFilterCaps*>& filters);
