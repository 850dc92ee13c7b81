// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxtypes.h"

#include <utility>

#include "platform/ui/user.h"

void CRect::NormalizeRect() {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
}

BOOL CRect::IntersectRect(const RECT& first, const RECT& second) { return ::IntersectRect(this, &first, &second); }

BOOL CRect::UnionRect(const RECT& first, const RECT& second) { return ::UnionRect(this, &first, &second); }

CRect CRect::operator&(const RECT& other) const {
  CRect result;
  result.IntersectRect(*this, other);
  return result;
}

CRect CRect::operator|(const RECT& other) const {
  CRect result;
  result.UnionRect(*this, other);
  return result;
}
