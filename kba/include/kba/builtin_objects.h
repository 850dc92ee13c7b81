// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers that the support library exports beside its built-in class objects.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// The point at t along the line from `first` to `second`, each coordinate rounded by adding
// 0.5 and truncating toward zero; answers out->y.
extern "C" KBA_API int table2Line(const POINT* first, const POINT* second, const double* t, POINT* out);
