// SPDX-License-Identifier: GPL-3.0-or-later
// Animated parameters between and beyond their keys, for numbers and rectangles, and the
// relative time of spans.
#include "kmo/engine/timed_config.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DynamicParam, InterpolatesFromTheDefaultThroughTheKeys) {
  CSlideshowDynamicParam<double> opacity(0.0);
  EXPECT_EQ(opacity.Evaluate(7), 0) << "no keys: the default";
  // AddKey takes the value first, then the time. The default acts as a key at time 0, so at 1.0
  // the value is halfway from 0 to the 1 reached at 2.0. After the last key its value stays.
  opacity.AddKey(1, 2.0, 0);
  opacity.AddKey(0, 3.0, 1);
  struct Case {
    double t, value;
  };
  for (const Case& c : {Case{1.0, 0.5}, Case{2.0, 1}, Case{2.5, 0.5}, Case{3.0, 0}, Case{9.0, 0}, Case{0, 0}}) {
    EXPECT_DOUBLE_EQ(opacity.Evaluate(c.t), c.value) << c.t;
  }

  CSlideshowDynamicParam<double> jump(0.0);
  jump.AddKey(0.25, 1.0, 0);
  jump.AddKey(0.75, 1.0, 0);
  jump.AddKey(1.0, 2.0, 1);
  EXPECT_DOUBLE_EQ(jump.Evaluate(1.0), 0.25) << "two keys at one time: the first";
  // Past the shared time the second key counts: halfway from 0.75 to 1.0 is 0.875.
  EXPECT_DOUBLE_EQ(jump.Evaluate(1.5), 0.875);

  CSlideshowDynamicParam<double> at_zero(5.0);
  at_zero.AddKey(2.0, 0.0, 0);
  EXPECT_DOUBLE_EQ(at_zero.Evaluate(0.0), 2.0) << "a key at time 0 meets the default's time";
}

TEST(DynamicParam, RectanglesMoveCornerByCorner) {
  RelativeRectParam pan({0, 0, 1, 1});
  // Repeats the default to hold the picture still until 4 s; without this key the move would begin
  // at time 0.
  pan.AddKey({0, 0, 1, 1}, 4.0, 0);
  pan.AddKey({0.2, 0.1, 0.6, 0.5}, 6.0, 1);
  const CSlideshowRect<double> middle = pan.Evaluate(5.0);
  // 5.0 is halfway between the keys, and each side moves by itself: left from 0 to 0.2, right from
  // 1 to 0.6.
  EXPECT_DOUBLE_EQ(middle.left, 0.1);
  EXPECT_DOUBLE_EQ(middle.top, 0.05);
  EXPECT_DOUBLE_EQ(middle.right, 0.8);
  EXPECT_DOUBLE_EQ(middle.bottom, 0.75);
  EXPECT_TRUE(pan.Evaluate(10.0) == (CSlideshowRect<double>{0.2, 0.1, 0.6, 0.5}));
}

TEST(TimedConfig, SpansAndDefaults) {
  SSlideshowItem_TransitionConfig transition;
  transition.SetTime(10, 12);
  // 1.5 s into a span of 2 s.
  EXPECT_DOUBLE_EQ(transition.GetRelativeTime(11.5), 0.75);
  double start = 0, end = 0;
  transition.GetTime(&start, &end);
  EXPECT_EQ(start, 10);
  EXPECT_EQ(end, 12);
  // A span without length counts as over at every time, even before its start, where a division
  // would have 0 below the line.
  transition.SetTime(3, 3);
  for (double t : {0.0, 3.0, 100.0}) EXPECT_EQ(transition.GetRelativeTime(t), 1) << t;
  EXPECT_EQ(transition.m_eKind, 0);
  EXPECT_TRUE(transition.m_SlideRect.Evaluate(1) == (CSlideshowRect<double>{0, 0, 1, 1}));

  SSlideshowItem_SourceConfig source;
  EXPECT_TRUE(source.m_PanAndZoom.Evaluate(1) == (CSlideshowRect<double>{0, 0, 1, 1}));
  EXPECT_EQ(source.m_bCaptions, 0);
  SImageCaptions captions;
  captions.cTitle = L"Harbour";
  captions.dBorder = 0.05;
  // Setting captions also raises m_bCaptions, which is 0 by default.
  source.SetCaptions(captions, 0.5);
  EXPECT_EQ(source.m_bCaptions, 1);
  EXPECT_EQ(source.m_Captions.cTitle, L"Harbour");
  EXPECT_EQ(source.m_dTextScale, 0.5);
}

}  // namespace
