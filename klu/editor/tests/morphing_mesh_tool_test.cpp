// SPDX-License-Identifier: GPL-3.0-or-later
// The morphing mesh tool: the lattice, drag limits, keeping nodes apart, insertion and deletion
// of lines as hand-computed cases; on a real view a node drag warps the picture as one step
// that undo takes back, the displacement held within a pixel to a thin-plate spline solved here
// from the nodes (the kernel r² log r with its affine part, solved densely), Escape and Delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The thin-plate spline through the control points (from -> to), solved with its affine part.
class ReferenceSpline {
 public:
  ReferenceSpline(const std::vector<std::array<double, 2>>& from, const std::vector<std::array<double, 2>>& to)
      : from_(from) {
    const size_t n = from.size(), m = n + 3;
    std::vector<std::vector<double>> a(m, std::vector<double>(m + 2, 0));
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) a[i][j] = Kernel(from[i], from[j]);
      const double p[3] = {1, from[i][0], from[i][1]};
      for (size_t k = 0; k < 3; ++k) a[i][n + k] = a[n + k][i] = p[k];
      a[i][m] = to[i][0];
      a[i][m + 1] = to[i][1];
    }
    for (size_t col = 0; col < m; ++col) {
      size_t pivot = col;
      for (size_t r = col + 1; r < m; ++r) {
        if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
      }
      std::swap(a[col], a[pivot]);
      for (size_t r = 0; r < m; ++r) {
        if (r == col || a[r][col] == 0) continue;
        const double f = a[r][col] / a[col][col];
        for (size_t k = col; k < m + 2; ++k) a[r][k] -= f * a[col][k];
      }
    }
    weights_.resize(m);
    for (size_t i = 0; i < m; ++i) weights_[i] = {a[i][m] / a[i][i], a[i][m + 1] / a[i][i]};
  }
  std::array<double, 2> At(double x, double y) const {
    const size_t n = from_.size();
    std::array<double, 2> out{};
    for (int axis = 0; axis < 2; ++axis) {
      double v = weights_[n][axis] + weights_[n + 1][axis] * x + weights_[n + 2][axis] * y;
      for (size_t i = 0; i < n; ++i) v += weights_[i][axis] * Kernel(from_[i], {x, y});
      out[axis] = v;
    }
    return out;
  }

 private:
  static double Kernel(const std::array<double, 2>& a, const std::array<double, 2>& b) {
    const double r2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
    return r2 > 0 ? r2 * std::log(std::sqrt(r2)) : 0;
  }
  std::vector<std::array<double, 2>> from_;
  std::vector<std::array<double, 2>> weights_;
};

TEST(MeshGeometry, LatticeDragsInsertionAndDeletion) {
  SKluMeshState m;
  InitMeshLattice(m, 5, 5);
  EXPECT_EQ(m.columns, 7);
  EXPECT_EQ(m.rows, 7);
  EXPECT_FLOAT_EQ(m.At(3, 2).restX, 2.0f / 6);
  EXPECT_FLOAT_EQ(m.At(3, 2).y, 0.5f);
  InitMeshLattice(m, 20, 0);
  EXPECT_EQ(m.columns, 15);
  EXPECT_EQ(m.rows, 2);

  // A node dragged onto its left neighbour stops at its x, then is pushed 0.01 to the right.
  InitMeshLattice(m, 5, 5);
  DragMeshNode(m, 3, 3, 0.1f, 0.5f);
  EXPECT_NEAR(m.At(3, 3).x, 2.0f / 6 + 0.01f, 1e-6);
  // A border node slides along its border only.
  DragMeshNode(m, 0, 2, 0.3f, 0.4f);
  EXPECT_FLOAT_EQ(m.At(2, 0).x, 0);
  EXPECT_FLOAT_EQ(m.At(2, 0).y, 0.4f);

  // The four corners only: a click away from the borders inserts one column and one row
  // through it, and the warp (the identity) is unchanged.
  InitMeshLattice(m, 0, 0);
  ASSERT_EQ(m.columns, 2);
  const auto identity = MeshModel(m, 1, 1, false);
  ASSERT_TRUE(identity);
  ASSERT_TRUE(InsertMeshLines(m, SKluMeshNode{0.3f, 0.6f, 0.3f, 0.6f}, -1, -1, *identity));
  EXPECT_EQ(m.columns, 3);
  EXPECT_EQ(m.rows, 3);
  EXPECT_EQ(m.selectedColumn, 1);
  EXPECT_EQ(m.selectedRow, 1);
  EXPECT_FLOAT_EQ(m.At(0, 1).x, 0.3f);
  EXPECT_FLOAT_EQ(m.At(0, 1).y, 0) << "pinned to the border";
  EXPECT_NEAR(m.At(1, 2).y, 0.6f, 1e-4);
  // A hit row takes only a column.
  ASSERT_TRUE(InsertMeshLines(m, SKluMeshNode{0.7f, 0.6f, 0.7f, 0.6f}, -1, 1, *identity));
  EXPECT_EQ(m.columns, 4);
  EXPECT_EQ(m.rows, 3);
  EXPECT_NEAR(m.At(1, 2).x, 0.7f, 1e-4);
  // Deleting the selected node's lines; border lines stay.
  EXPECT_TRUE(DeleteMeshLines(m));
  EXPECT_EQ(m.columns, 3);
  EXPECT_EQ(m.rows, 2);
  m.selectedColumn = 0, m.selectedRow = 0;
  EXPECT_FALSE(DeleteMeshLines(m));
  EXPECT_FALSE(CanInsertAt(m, 0.02f, 0.5f));
  EXPECT_TRUE(CanInsertAt(m, 0.5f, 0.5f));
  EXPECT_FALSE(CanInsertAt(m, 0.31f, 0.01f));
}

class MeshToolTest : public editor_view_test::EditorViewFixture {
 protected:
  // The document's pixels as they stand now (its copy is shared and follows later changes).
  std::vector<uint8_t> Pixels() {
    HIMAGE image = 0;
    if (view_->Document().CopyOutBackground(&image) != S_OK || image == 0) return {};
    std::vector<uint8_t> bytes(KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image));
    KIMDeleteImage(image);
    return bytes;
  }
  CKluEditorTool_MorphingMesh* tool_ = nullptr;
};

TEST_F(MeshToolTest, ANodeDragWarpsThePictureAsTheThinPlateSplineOfTheNodes) {
  // Each pixel's place in its 16-bit red and green, so that the warp's displacement reads back.
  const int w = 400, h = 300;
  const fs::path file = folder_ / "places.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert",
                                    {"-size", "400x300", "xc:black", "-channel", "R", "-fx", "i/(w-1)", "-channel",
                                     "G", "-fx", "j/(h-1)", "+channel", "-depth", "16", file.string()})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
  kp::ui::null_host::PumpMessages();
  ASSERT_EQ(view_->SelectTool(kToolMorphingMesh, kSelectNormal), 1);
  tool_ = dynamic_cast<CKluEditorTool_MorphingMesh*>(view_->CurrentTool());
  ASSERT_NE(tool_, nullptr);
  ASSERT_EQ(tool_->Mesh().columns, 7);

  const int before = Steps();
  // Node (row 3, column 3) lies at the picture's centre pixel (200, 150).
  DragImage({200, 150}, {240, 175});
  EXPECT_EQ(NewestStep(), L"Morphing mesh");
  EXPECT_EQ(Steps(), before + 2) << "the press's checkpoint and the warp";
  const SKluMeshNode& moved = tool_->Mesh().At(3, 3);
  EXPECT_NEAR(moved.x, 240.0 / 400, 0.003);
  EXPECT_NEAR(moved.y, 175.0 / 300, 0.004);

  // The reference: current node positions to rest ones, in pixels.
  std::vector<std::array<double, 2>> current, rest;
  const SKluMeshState& mesh = tool_->Mesh();
  for (int r = 0; r < mesh.rows; ++r) {
    for (int c = 0; c < mesh.columns; ++c) {
      const SKluMeshNode& n = mesh.At(r, c);
      current.push_back({n.x * (w - 1.0), n.y * (h - 1.0)});
      rest.push_back({n.restX * (w - 1.0), n.restY * (h - 1.0)});
    }
  }
  const ReferenceSpline spline(current, rest);
  HIMAGE warped = 0;
  ASSERT_EQ(view_->Document().CopyOutBackground(&warped), S_OK);
  ASSERT_EQ(KIMbpp(warped), 48);
  double worst = 0;
  for (int y = 0; y < h; y += 3) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(KIMGetBits(warped) +
                                                              static_cast<ptrdiff_t>(h - 1 - y) * KIMGetScanBytes(warped));
    for (int x = 0; x < w; x += 3) {
      const double sx = row[3 * x + 2] / 65535.0 * (w - 1), sy = row[3 * x + 1] / 65535.0 * (h - 1);
      const auto expected = spline.At(x, y);
      const double ex = std::clamp(expected[0], 0.0, w - 1.0), ey = std::clamp(expected[1], 0.0, h - 1.0);
      const double d = std::hypot(sx - ex, sy - ey);
      worst = std::max(worst, d);
    }
  }
  KIMDeleteImage(warped);
  EXPECT_LE(worst, 1.0);
  EXPECT_GT(worst, 0.0) << "the picture was warped";

  // Undo takes the warp and the moved node back.
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_FLOAT_EQ(tool_->Mesh().At(3, 3).x, 0.5f);
  ASSERT_EQ(view_->Document().RedoSteps(1), S_OK);
  EXPECT_NEAR(tool_->Mesh().At(3, 3).x, 240.0 / 400, 0.003);
}

TEST_F(MeshToolTest, InsertionKeepsThePictureEscapeRestoresTheMeshAndDeleteWarpsAgain) {
  OpenPlasma(2, "300x200");
  ASSERT_EQ(view_->SelectTool(kToolMorphingMesh, kSelectNormal), 1);
  tool_ = dynamic_cast<CKluEditorTool_MorphingMesh*>(view_->CurrentTool());
  ASSERT_NE(tool_, nullptr);
  // The bar's reset leaves the four corners only; then it is disabled, and delete without a node too.
  EXPECT_NE(view_->QueryCommandState(IDM_EDITOR_MESH_RESET), 0);
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_MESH_RESET, 0);
  ASSERT_EQ(tool_->Mesh().columns, 2);
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_MESH_RESET), 0);
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_MESH_DELETE), 0);
  const std::vector<uint8_t> before = Pixels();
  ASSERT_FALSE(before.empty());

  // A click away from the borders inserts a column and a row through it; the picture stays.
  const POINT at = ImageOnScreen(120, 80);
  kp::ui::null_host::MoveMouse(at);
  EXPECT_EQ(tool_->PointerMode(), 1);
  kp::ui::null_host::MouseDown(at);
  kp::ui::null_host::MouseUp(at);
  EXPECT_EQ(tool_->Mesh().columns, 3);
  EXPECT_EQ(tool_->Mesh().rows, 3);
  EXPECT_EQ(tool_->SelectedColumn(), 1);
  EXPECT_TRUE(Pixels() == before);

  // Escape during a drag puts the mesh back as it was before the press.
  const SKluMeshState pressed = tool_->Mesh();
  const POINT node = ImageOnScreen(120, 80);
  kp::ui::null_host::MoveMouse(node);
  EXPECT_EQ(tool_->PointerMode(), 2);
  kp::ui::null_host::MouseDown(node);
  kp::ui::null_host::MoveMouse(ImageOnScreen(150, 100));
  EXPECT_TRUE(tool_->Dragging());
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  kp::ui::null_host::MouseUp(ImageOnScreen(150, 100));
  EXPECT_FALSE(tool_->Dragging());
  EXPECT_FLOAT_EQ(tool_->Mesh().At(1, 1).x, pressed.At(1, 1).x);

  // A drag warps; Delete then removes the node's lines and warps back to the source.
  DragImage({120, 80}, {140, 90});
  EXPECT_NEAR(tool_->Mesh().At(1, 1).x, 140.0 / 300, 0.004);
  EXPECT_FALSE(Pixels() == before);
  kp::ui::null_host::MoveMouse(ImageOnScreen(140, 90));
  kp::ui::null_host::MouseDown(ImageOnScreen(140, 90));
  kp::ui::null_host::MouseUp(ImageOnScreen(140, 90));
  ASSERT_EQ(tool_->SelectedColumn(), 1);
  EXPECT_NE(view_->QueryCommandState(IDM_EDITOR_MESH_DELETE), 0);
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_MESH_DELETE, 0);
  EXPECT_EQ(tool_->Mesh().columns, 2);
  EXPECT_TRUE(Pixels() == before) << "corners only: the identity, from the unchanged snapshot";
}

}  // namespace
