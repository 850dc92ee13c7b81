// SPDX-License-Identifier: GPL-3.0-or-later
// The walk-safe list lives with the public headers, because the keyword sets of the dialogs
// library are built on it; the media layer's sources include it from here.
#pragma once

#include "kba/walk_list.h"
