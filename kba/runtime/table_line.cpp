// SPDX-License-Identifier: GPL-3.0-or-later
// The vector pack builds this file into itself as well: both libraries export the function.
#include "kba/builtin_objects.h"

int table2Line(const POINT* first, const POINT* second, const double* t, POINT* out) {
  out->x = first->x + static_cast<LONG>((second->x - first->x) * *t + 0.5);
  out->y = first->y + static_cast<LONG>((second->y - first->y) * *t + 0.5);
  return out->y;
}
