// SPDX-License-Identifier: GPL-3.0-or-later
// The tool state every undo step carries: the tool that was current and the geometry of the
// tools whose work is undoable (crop, rotate, perspective, collinearity, morphing mesh and
// Droste). The tools own the meaning of the fields; the record carries them unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/types.h"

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

// A node of the morphing mesh, normalised to the picture: where it lies undistorted (rest) and
// where the user moved it.
struct SKluMeshNode {
  float restX = 0, restY = 0, x = 0, y = 0;
  bool operator==(const SKluMeshNode&) const = default;
};

// The morphing mesh: up to 15 x 15 nodes, node (row r, column c) at c * 15 + r, the selection
// saved with it and a counted reference to the undistorted picture it warps (with its
// transparency), shared by every undo step that holds the same mesh.
struct SKluMeshState {
  static constexpr int kMaxLines = 15;
  int32_t columns = 0, rows = 0;
  int32_t selectedColumn = -1, selectedRow = -1;
  std::array<SKluMeshNode, kMaxLines * kMaxLines> nodes{};
  std::shared_ptr<void> source;

  SKluMeshNode& At(int row, int column) { return nodes[static_cast<size_t>(column * kMaxLines + row)]; }
  const SKluMeshNode& At(int row, int column) const { return nodes[static_cast<size_t>(column * kMaxLines + row)]; }
  bool operator==(const SKluMeshState&) const = default;
};

struct SKluToolState {
  int32_t toolId = 0;
  std::array<int32_t, 28> geometry{};
  SKluMeshState mesh;
  SKluDrosteState droste;

  void Clear() { *this = SKluToolState(); }
  bool operator==(const SKluToolState&) const = default;
};

// Four points in the geometry from `first` on: a valid flag of 1, then x and y of each.
inline void StoreFourPoints(SKluToolState& record, size_t first, const std::array<POINT, 4>& points) {
  record.geometry[first] = 1;
  for (size_t i = 0; i < 4; ++i) {
    record.geometry[first + 1 + 2 * i] = points[i].x;
    record.geometry[first + 2 + 2 * i] = points[i].y;
  }
}
inline std::array<POINT, 4> ReadFourPoints(const SKluToolState& record, size_t first) {
  std::array<POINT, 4> points{};
  for (size_t i = 0; i < 4; ++i) points[i] = POINT{record.geometry[first + 1 + 2 * i], record.geometry[first + 2 + 2 * i]};
  return points;
}
