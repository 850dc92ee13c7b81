// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/version_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "kba/tie/image.h"
#include "kba/tie/tests/engine_test_support.h"

namespace {

class VersionInfoTest : public TIEManagersTest {
 protected:
  void TearDown() override {
    for (ITIEReferenceable* object : objects_) object->Release();
    TIEManagersTest::TearDown();
  }
  CTIEImage* Image(int width, int height) {
    auto* image = new CTIEImage(Managers(), width, height, TIEImageBufferType_Gray8, nullptr, 0);
    objects_.push_back(image);
    return image;
  }
  // Which output tiles of the blender's memory need blending, row by row, and marks all valid.
  static std::vector<int> NeedBlend(CTIEDocumentBlenderVersionInfo& info, int columns, int rows) {
    std::vector<int> result;
    for (int ty = 0; ty < rows; ++ty) {
      for (int tx = 0; tx < columns; ++tx) {
        int needs = 0, effective = 0, raw = 0;
        info.GetTileState(tx, ty, &needs, &effective, &raw);
        result.push_back(needs);
        info.SetTileState(tx, ty, 1, 1, 0);
      }
    }
    return result;
  }
  // The sublayer's colour states that are invalid, row by row; then marks all valid.
  static std::vector<int> Invalid(CTIEDocumentBlenderVersionInfo& info, int slot, int columns, int rows) {
    std::vector<int> result;
    for (int ty = 0; ty < rows; ++ty) {
      for (int tx = 0; tx < columns; ++tx) {
        int invalid = 0, active = 0;
        uint32_t mode = 0;
        float opacity = 0;
        info.GetSublayerTileState(slot, tx, ty, &invalid, &active, &mode, &opacity);
        result.push_back(invalid);
        info.SetSublayerTileState(slot, tx, ty, 1, 1, mode, opacity);
      }
    }
    return result;
  }

  std::vector<ITIEReferenceable*> objects_;
  const RECT everything_{-1000, -1000, 100000, 100000};
};

TEST_F(VersionInfoTest, SublayerStampsPositionAndRemoval) {
  auto* info = new CTIEDocumentBlenderVersionInfo(192, 64);  // 3 × 1 tiles
  objects_.push_back(info);
  EXPECT_EQ(info->SetSublayerCount(2), 1);
  EXPECT_EQ(info->SetSublayerCount(2), 0);
  CTIEImage* layer = Image(64, 64);
  // The first update marks the whole area.
  ASSERT_EQ(info->UpdateSublayer(0, layer, nullptr, POINT{64, 0}, everything_), S_OK);
  EXPECT_EQ(Invalid(*info, 0, 3, 1), (std::vector<int>{1, 1, 1}));  // no tile was computed yet
  EXPECT_EQ(Invalid(*info, 0, 3, 1), (std::vector<int>{0, 0, 0}));
  // Unchanged stamps mark nothing, even inside the update rectangle.
  ASSERT_EQ(info->UpdateSublayer(0, layer, nullptr, POINT{64, 0}, everything_), S_OK);
  EXPECT_EQ(Invalid(*info, 0, 3, 1), (std::vector<int>{0, 0, 0}));
  // A written tile marks its area; outside the update rectangle it waits.
  Paint(layer, 0, 0, 5);
  ASSERT_EQ(info->UpdateSublayer(0, layer, nullptr, POINT{64, 0}, RECT{0, 0, 0, 10}), S_OK);
  EXPECT_EQ(Invalid(*info, 0, 3, 1), (std::vector<int>{0, 0, 0}));
  ASSERT_EQ(info->UpdateSublayer(0, layer, nullptr, POINT{64, 0}, RECT{70, 0, 80, 10}), S_OK);
  EXPECT_EQ(Invalid(*info, 0, 3, 1), (std::vector<int>{0, 1, 0}));
  // Moving marks the old and the new area.
  ASSERT_EQ(info->UpdateSublayer(0, layer, nullptr, POINT{130, 0}, everything_), S_OK);
  EXPECT_EQ(Invalid(*info, 0, 3, 1), (std::vector<int>{0, 1, 1}));
  // Removing marks the old area.
  ASSERT_EQ(info->UpdateSublayer(0, nullptr, nullptr, POINT{0, 0}, everything_), S_OK);
  EXPECT_EQ(Invalid(*info, 0, 3, 1), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(info->UpdateSublayer(2, layer, nullptr, POINT{0, 0}, everything_), E_INVALIDARG);
  EXPECT_EQ(info->UpdateSublayer(1, layer, Image(10, 10), POINT{0, 0}, everything_), E_INVALIDARG);
}

TEST_F(VersionInfoTest, SelectionMarksTheOutputTilesAndEdgesAreClamped) {
  auto* info = new CTIEDocumentBlenderVersionInfo(130, 70);  // 3 × 2 tiles, partial last ones
  objects_.push_back(info);
  int needs = 0, effective = 0, raw = 0;
  info->GetTileState(5, 0, &needs, &effective, &raw);  // outside the grid
  EXPECT_EQ(std::vector<int>({needs, effective, raw}), std::vector<int>({0, 1, 0}));
  NeedBlend(*info, 3, 2);
  CTIEImage* selection = Image(130, 70);
  ASSERT_EQ(info->UpdateSelection(selection, POINT{0, 0}, everything_), S_OK);
  EXPECT_EQ(NeedBlend(*info, 3, 2), (std::vector<int>{1, 1, 1, 1, 1, 1}));
  Paint(selection, 2, 1, 9);
  ASSERT_EQ(info->UpdateSelection(selection, POINT{0, 0}, RECT{-50, -50, 5000, 5000}), S_OK);
  EXPECT_EQ(NeedBlend(*info, 3, 2), (std::vector<int>{0, 0, 0, 0, 0, 1}));
  ASSERT_EQ(info->UpdateSelection(nullptr, POINT{0, 0}, everything_), S_OK);
  EXPECT_EQ(NeedBlend(*info, 3, 2), (std::vector<int>{1, 1, 1, 1, 1, 1}));
  info->SetTileState(1, 1, 1, 2, 2);
  info->GetTileState(1, 1, &needs, &effective, &raw);
  EXPECT_EQ(std::vector<int>({needs, effective, raw}), std::vector<int>({0, 2, 2}));
}

TEST_F(VersionInfoTest, SublayersMemoryPerConsumer) {
  auto* info = new CTIESublayersVersionInfo();
  objects_.push_back(info);
  CTIEImage* image = Image(130, 64);
  CTIEImage* alpha = Image(130, 64);
  ASSERT_EQ(info->Update(2, image, alpha), S_OK);
  EXPECT_EQ(info->IsRectInvalid(0, RECT{0, 0, 10, 10}, 1, 0), 1);
  info->SetAllValid(0, 1, 1);
  EXPECT_EQ(info->IsRectInvalid(0, RECT{-5, -5, 500, 500}, 1, 1), 0);
  EXPECT_EQ(info->IsRectInvalid(1, RECT{0, 0, 10, 10}, 1, 0), 1);
  Paint(alpha, 2, 0, 3);
  ASSERT_EQ(info->Update(2, image, alpha), S_OK);
  EXPECT_EQ(info->IsRectInvalid(0, RECT{0, 0, 500, 10}, 1, 0), 0);  // the colour did not change
  EXPECT_EQ(info->IsRectInvalid(0, RECT{0, 0, 127, 10}, 0, 1), 0);
  EXPECT_EQ(info->IsRectInvalid(0, RECT{128, 0, 129, 10}, 0, 1), 1);
  EXPECT_EQ(info->Update(2, image, Image(5, 5)), E_INVALIDARG);
}

}  // namespace
