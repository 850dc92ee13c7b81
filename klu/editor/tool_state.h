// SPDX-License-Identifier: GPL-3.0-or-later
// The tool state every undo step carries: the tool that was current and the geometry of the
// tools whose work is undoable (crop, rotate, perspective, collinearity, morphing mesh and
// Droste). The tools own the meaning of the fields; the record carries them unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct SKluToolStatePoint {
  double x = 0;
  double y = 0;
  bool operator==(const SKluToolStatePoint&) const = default;
};

struct SKluDrosteState {
  int32_t value = 0;
  std::array<SKluToolStatePoint, 4> corners{};
  double first = 0;
  double second = 1.0;
  bool operator==(const SKluDrosteState&) const = default;
};

struct SKluToolState {
  int32_t toolId = 0;
  std::array<int32_t, 28> geometry{};
  std::vector<SKluToolStatePoint> mesh;
  SKluDrosteState droste;

  void Clear() { *this = SKluToolState(); }
  bool operator==(const SKluToolState&) const = default;
};
