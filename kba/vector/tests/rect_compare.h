// SPDX-License-Identifier: GPL-3.0-or-later
// Points and rectangles compared and printed in tests' expectations.
#pragma once

#include <ostream>

#include "platform/win/types.h"

// Compares POINT and RECT member by member and prints them in parentheses, so that gtest's
// EXPECT_EQ can take them directly and a failed expectation shows coordinates such as (3, 4)
// rather than raw bytes.
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << '(' << p.x << ", " << p.y << ')'; }
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}
