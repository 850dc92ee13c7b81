// SPDX-License-Identifier: GPL-3.0-or-later
// A group's begin or end marker for tests, until the group classes come: an object of that type
// and nothing else. It starts with no reference.
#pragma once

#include "kba/vector/objects/std_shape_obj.h"

namespace kelvo::test {

class GroupMarker final : public CStdShapeObj {
 public:
  explicit GroupMarker(int type) : type_(type) {}
  int GetType() override { return type_; }
  uint32_t StyleMask() override { return 0; }

 private:
  int type_;
};

}  // namespace kelvo::test
