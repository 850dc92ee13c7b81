// SPDX-License-Identifier: GPL-3.0-or-later
// The style manager behind a target that the exported style functions are given: the target
// itself when it is a style manager, else the style manager of the document it is.
#pragma once

#include "kba/styles.h"

// The manager with one reference, or null.
IOrvStyleManager* KvdStyleManagerOf(IUnknown* target);
// The style of an id in the target's manager as IOrvStyle (one reference), or null.
IOrvStyle* KvdStyleOf(IUnknown* target, uint32_t id);
