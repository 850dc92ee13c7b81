// SPDX-License-Identifier: GPL-3.0-or-later
// Cut lines between two neighbours cut from one picture of fine detail, the right (lower) one
// redder or bluer: the line belongs to either photo, in its coordinates, at the render scale,
// and carries half the colour difference each way; and the smoothing of the corrections.
#include "klu/wizards/panorama/seam_building.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/tests/fine_detail.h"
#include "tests/support/picture_files.h"

namespace {

// The 400 x 300 window at (left, top) of the detail in grey, with `extra` added to one channel
// (0 red, 2 blue).
HIMAGE Window(int left, int top, int channel, int extra) {
  const HIMAGE image = KIMCreateImage(400, 300, 24);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      BYTE* p = imageops_test::PixelAt(image, x, y);
      p[0] = p[1] = p[2] = static_cast<BYTE>(FineDetail(left + x, top + y));
      p[2 - channel] = static_cast<BYTE>(p[2 - channel] + extra);
    }
  }
  return image;
}

TEST(SeamBuilding, TheLineMeetsHalfwayInBothPhotos) {
  struct Case {
    bool stacked;
    int ox, oy, channel;
    double scale;
  };
  const Case cases[] = {{false, 240, 14, 0, 1}, {false, 240, 14, 0, 2}, {true, 9, 170, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.stacked ? "stacked" : "side by side") << " at scale " << c.scale);
    KimImageRef first(Window(0, 0, 0, 0)), second(Window(c.ox, c.oy, c.channel, 10));
    sPanoramaImage images[2] = {};
    images[0].hProjected = first.Get(), images[1].hProjected = second.Get();
    images[1].offsetX = c.ox, images[1].offsetY = c.oy;
    const auto build = c.stacked ? BuildSeamV : BuildSeamH;
    EXPECT_TRUE(build(images, 2, 0, 0, c.scale).empty()) << "no left neighbour";
    EXPECT_TRUE(build(images, 2, 1, 1, c.scale).empty()) << "no right neighbour";
    const std::vector<SeamPoint> ofSecond = build(images, 2, 1, 0, c.scale), ofFirst = build(images, 2, 0, 1, c.scale);
    ASSERT_GT(ofSecond.size(), 100u);
    ASSERT_GT(ofFirst.size(), 100u);
    const auto along = [&](const SeamPoint& p) { return c.stacked ? p.x : p.y; };
    const auto across = [&](const SeamPoint& p) { return c.stacked ? p.y : p.x; };
    // The first photo's line starts at its edge (its overlap begins inside it); both end at the last row.
    EXPECT_EQ(along(ofFirst.front()), 0);
    EXPECT_EQ(along(ofFirst.back()), (c.stacked ? 399 : 299) * c.scale);
    EXPECT_EQ(along(ofSecond.back()), (c.stacked ? 399 : 299) * c.scale);
    for (const auto* line : {&ofFirst, &ofSecond}) {
      const int half = line == &ofFirst ? 5 : -5;
      for (size_t i = 0; i < line->size(); ++i) {
        const SeamPoint& p = (*line)[i];
        if (i > 0) EXPECT_GT(along(p), along((*line)[i - 1])) << i;
        EXPECT_EQ(c.channel == 0 ? p.red : p.blue, half) << i;
        EXPECT_EQ(p.green, 0) << i;
      }
    }
    // The same line in both photos: moved by the offset.
    const int shiftAlong = c.stacked ? c.ox : c.oy, shiftAcross = c.stacked ? c.oy : c.ox;
    int compared = 0;
    for (const SeamPoint& p : ofSecond) {
      for (const SeamPoint& q : ofFirst) {
        if (along(q) != along(p) + shiftAlong * c.scale) continue;
        EXPECT_NEAR(across(q), across(p) + shiftAcross * c.scale, c.scale - 1) << along(p);
        ++compared;
      }
    }
    EXPECT_GT(compared, 100);
  }
}

TEST(SeamBuilding, SmoothingTakesSymmetricMeans) {
  struct Case {
    std::vector<int> reds;
    int halfWidth;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 100}, 8, {1, 2, 22, 36, 100}},
      {{0, 10, 0, 10, 0, 10, 0}, 1, {0, 3, 7, 3, 7, 3, 0}},
      {{0, -1, -4}, 8, {0, -2, -4}},
      {{7, 90}, 8, {7, 90}},
  };
  for (const Case& c : cases) {
    std::vector<SeamPoint> line;
    for (const int red : c.reds) line.push_back(SeamPoint{0, 0, static_cast<int16_t>(red), 4, 0, 0});
    SmoothSeamShifts(line.data(), static_cast<int>(line.size()), c.halfWidth);
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].red, c.expected[i]) << i;
      EXPECT_EQ(line[i].green, 4) << i;
    }
  }
}

}  // namespace
