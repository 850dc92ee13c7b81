// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's transitions on a window of the headless host, driven by its 10 ms timer on
// the virtual clock: every effect from the old picture to the new one, pixels placed where each
// effect puts them, frames pinned by hash, the random choice of effect and its seed, the crop
// and pan rectangles, and buffers rebuilt, blackened and shown through the output DC.
#include "klu/viewer/slide_show_transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "kba/registry.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/random.h"

namespace {

// Not multiples of the grids (16 by 8 blocks, 32 bands, 108 grey bands): every strip shows.
constexpr int kW = 100, kH = 124;
constexpr int kSteps[kTransitionEffectCount] = {32, 32, 64, 64, 64, 128, 128, 32, 32, 32, 32, 32, 32, 32,
                                                32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 24, 140};

enum Picture { kOld, kNew };

// Every pixel tells its picture (red) and its place (blue x, green y, screen rows from the top).
uint32_t PictureAt(Picture picture, int x, int y) {
  return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 8 | (picture == kOld ? 0x10u : 0xF0u) << 16;
}

uint64_t Hash(const uint32_t* pixels, size_t count) {
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ (pixels[i] & 0xFFFFFF)) * 1099511628211ull;
  return hash;
}

class SlideShowTransitionTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaSaveRegBOOLW(L"Preferences", L"UseDirectXforSlideShow", 1, 0);
    window_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_EQ(transition_.SetRect(RECT{0, 0, kW, kH}), 1);
    transition_.Init(window_);
    ASSERT_NE(transition_.GetNewImageDC(), nullptr);
  }
  void TearDown() override {
    transition_.Destroy();
    DestroyWindow(window_);
  }

  static uint32_t At(const uint32_t* bits, int x, int y) { return bits[size_t(kH - 1 - y) * kW + x] & 0xFFFFFF; }
  uint32_t Out(int x, int y) const { return At(transition_.GetOutputBits(), x, y); }
  uint64_t OutHash() const { return Hash(transition_.GetOutputBits(), size_t{kW} * kH); }
  static uint64_t PictureHash(Picture picture) {
    std::vector<uint32_t> bits(size_t{kW} * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) bits[size_t(kH - 1 - y) * kW + x] = PictureAt(picture, x, y);
    return Hash(bits.data(), bits.size());
  }

  void DrawNew(Picture picture) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) transition_.GetNewImageBits()[size_t(kH - 1 - y) * kW + x] = PictureAt(picture, x, y);
  }
  // The old picture on screen, then a transition to the new one with only `effect` enabled.
  void StartOnly(int effect, unsigned int seed) {
    DrawNew(kOld);
    transition_.SkipNextEffect();
    transition_.Start();
    BOOL flags[kTransitionEffectCount] = {};
    flags[effect] = TRUE;
    transition_.SetEnabledEffects(flags);
    SeedRandom15(seed);
    DrawNew(kNew);
    transition_.Start();
  }
  // The output's hash after every step until the transition ends; the first is before any.
  std::vector<uint64_t> RunToEnd() {
    std::vector<uint64_t> frames{OutHash()};
    for (int tick = 0; transition_.IsRunning() && tick < 1000; ++tick) {
      kp::ui::null_host::AdvanceClock(10);
      frames.push_back(OutHash());
    }
    return frames;
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) kp::ui::null_host::AdvanceClock(10);
  }

  kp::ui::null_host::Scope host_;
  kp::ui::null_host::MessageLog log_{L"SlideShowTransitionLog"};
  HWND window_ = nullptr;
  CKluSlideShowTransition transition_{RGB(0, 0, 0)};
};

TEST_F(SlideShowTransitionTest, EveryEffectRunsItsStepsOnTheTimerFromTheOldPictureToTheNew) {
  for (int effect = 0; effect < kTransitionEffectCount; ++effect) {
    SCOPED_TRACE(effect);
    StartOnly(effect, 1);
    ASSERT_TRUE(transition_.IsRunning());
    EXPECT_EQ(transition_.GetEffect(), effect);
    // The timer's period: nothing before 10 ms.
    const uint64_t before = OutHash();
    kp::ui::null_host::AdvanceClock(9);
    EXPECT_EQ(OutHash(), before);
    log_.Clear();
    std::vector<uint64_t> frames = RunToEnd();
    EXPECT_EQ(frames.size(), size_t(kSteps[effect]) + 1);
    EXPECT_EQ(frames.front(), PictureHash(kOld));
    // Each step repaints the window at once.
    EXPECT_EQ(log_.MessagesOf(window_, {WM_PAINT}).size(), size_t(kSteps[effect]));
    // Pan and zoom in end on a part of the new picture; the others on all of it.
    if (effect == 2 || effect == 3) {
      EXPECT_NE(frames.back(), PictureHash(kOld));
      EXPECT_EQ(Out(kW / 2, kH / 2) >> 16, 0xF0u);
    } else {
      EXPECT_EQ(frames.back(), PictureHash(kNew));
    }
    // The last frame becomes the old picture of the next transition.
    transition_.Start();
    EXPECT_EQ(Hash(transition_.GetOldImageBits(), size_t{kW} * kH), frames.back());
    transition_.Stop();
  }
}

TEST_F(SlideShowTransitionTest, StepsPutEachPartOfBothPicturesInItsPlace) {
  const struct Case {
    int effect, steps;
    POINT out;
    Picture picture;
    POINT from;
  } cases[] = {
      // Wipes: bands of 3 rows (4 columns is 100 / 32 = 3); the 28 spare rows go with the first downward band.
      {7, 1, {0, kH - 1}, kNew, {0, kH - 1}},
      {7, 1, {0, kH - 4}, kOld, {0, kH - 4}},
      {7, 32, {0, 0}, kNew, {0, 0}},
      {8, 1, {5, 30}, kNew, {5, 30}},
      {8, 1, {5, 31}, kOld, {5, 31}},
      {9, 1, {2, 7}, kNew, {2, 7}},
      {9, 1, {3, 7}, kOld, {3, 7}},
      {10, 1, {93, 7}, kNew, {93, 7}},
      {10, 1, {92, 7}, kOld, {92, 7}},
      // Blocks of 6 by 15; the strips right of and below the grid come with the last step.
      {5, 1, {5, 14}, kNew, {5, 14}},
      {5, 1, {6, 0}, kOld, {6, 0}},
      {5, 1, {0, 15}, kOld, {0, 15}},
      {5, 18, {6, 15}, kNew, {6, 15}},
      {5, 127, {97, 3}, kOld, {97, 3}},
      {5, 127, {3, 121}, kOld, {3, 121}},
      // Half way (16 steps): 50 columns and 62 rows still to come.
      {11, 16, {0, 0}, kNew, {50, 62}},
      {11, 16, {60, 70}, kOld, {60, 70}},
      {12, 16, {50, 62}, kNew, {0, 0}},
      {12, 16, {0, 0}, kOld, {0, 0}},
      {13, 16, {0, 62}, kNew, {50, 0}},
      {14, 16, {50, 0}, kNew, {0, 62}},
      {15, 1, {0, 9}, kNew, {97, 9}},
      {15, 1, {3, 9}, kOld, {0, 9}},
      {16, 16, {0, 9}, kOld, {50, 9}},
      {16, 16, {50, 9}, kNew, {0, 9}},
      {17, 16, {9, 0}, kNew, {9, 62}},
      {17, 16, {9, 62}, kOld, {9, 0}},
      {18, 16, {9, 0}, kOld, {9, 62}},
      {18, 16, {9, 62}, kNew, {9, 0}},
      {19, 16, {9, 61}, kNew, {9, 61}},
      {19, 16, {9, 62}, kOld, {9, 0}},
      {20, 16, {9, 0}, kOld, {9, 62}},
      {20, 16, {9, 62}, kNew, {9, 62}},
      {21, 16, {49, 9}, kNew, {49, 9}},
      {21, 16, {50, 9}, kOld, {0, 9}},
      {22, 16, {0, 9}, kOld, {50, 9}},
      {22, 16, {50, 9}, kNew, {50, 9}},
      // Combs: even bands grow from the far side, odd bands from the near one.
      {23, 16, {60, 1}, kNew, {60, 1}},
      {23, 16, {10, 1}, kOld, {10, 1}},
      {23, 16, {10, 4}, kNew, {10, 4}},
      {23, 16, {60, 4}, kOld, {60, 4}},
      {24, 16, {1, 70}, kNew, {1, 70}},
      {24, 16, {1, 10}, kOld, {1, 10}},
      {24, 16, {4, 10}, kNew, {4, 10}},
      {24, 16, {4, 70}, kOld, {4, 70}},
      // Pixelation: 1 by 1 blocks first; 3 by 3 blocks of the new picture after 13 steps, each
      // from the 2 by 2 pixels at its centre.
      {25, 1, {37, 41}, kOld, {37, 41}},
      {25, 13, {3, 3}, kNew, {4, 4}},
      {25, 13, {5, 3}, kNew, {5, 4}},
      {25, 13, {3, 5}, kNew, {4, 5}},
      {25, 13, {99, 119}, kNew, {98, 119}},
      // Colour blocks of 25 by 15 follow the grey bands, inside the frame (5 pixels wide).
      {26, 109, {10, 10}, kNew, {10, 10}},
      {26, 109, {10, 14}, kNew, {10, 14}},
      {26, 109, {25, 10}, kOld, {25, 10}},
      {26, 109, {10, 15}, kOld, {10, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " after " << c.steps << " at " << c.out.x << ","
                                    << c.out.y);
    StartOnly(c.effect, 1);
    Steps(c.steps);
    EXPECT_EQ(Out(c.out.x, c.out.y), PictureAt(c.picture, c.from.x, c.from.y));
    transition_.Stop();
  }
}

TEST_F(SlideShowTransitionTest, FadesMixTheirPicturesByTheStepsWeights) {
  // Cross-fade after one step: only even rows and columns moved, by 1/32.
  StartOnly(0, 1);
  Steps(1);
  const auto mix = [](uint32_t fresh, uint32_t old, int a) {
    uint32_t pixel = 0;
    for (int shift : {0, 8, 16})
      pixel |= ((((fresh >> shift) & 0xFF) * a + ((old >> shift) & 0xFF) * (32 - a)) / 32) << shift;
    return pixel;
  };
  EXPECT_EQ(Out(4, 6), mix(PictureAt(kNew, 4, 6), PictureAt(kOld, 4, 6), 1));
  EXPECT_EQ(Out(5, 6), PictureAt(kOld, 5, 6));
  EXPECT_EQ(Out(4, 7), PictureAt(kOld, 4, 7));
  // Second step: odd rows, odd columns, by 2/32.
  Steps(1);
  EXPECT_EQ(Out(5, 7), mix(PictureAt(kNew, 5, 7), PictureAt(kOld, 5, 7), 2));
  EXPECT_EQ(Out(4, 7), PictureAt(kOld, 4, 7));
  transition_.Stop();

  // Grey bands: within the frame every pixel shown is grey by the luminance weights or a
  // frame colour.
  StartOnly(26, 1);
  Steps(108);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t pixel = Out(x, y);
      if (x < 5 || x >= kW - 5 || y < 5 || y >= kH - 5) {
        EXPECT_TRUE(pixel == 0xD6D600 || pixel == 0x0000A5) << x << "," << y;
      } else if (y < kH - 108) {
        EXPECT_EQ(pixel, PictureAt(kOld, x, y)) << x << "," << y;  // rows the 108 bands of one row leave
      } else {
        const uint32_t fresh = PictureAt(kNew, x, y);
        const uint32_t grey =
            (19234 * ((fresh >> 8) & 0xFF) + 9798 * ((fresh >> 16) & 0xFF) + 3736 * (fresh & 0xFF)) / 32768;
        ASSERT_EQ(pixel, grey * 0x010101u) << x << "," << y;
      }
    }
  transition_.Stop();
}

TEST_F(SlideShowTransitionTest, FramesMatchTheirHashesAndTheNoiseRepeats) {
  const struct Case {
    int effect;
    unsigned int seed;
    int step;
    uint64_t hash;
  } cases[] = {
#include "slide_show_transition_hashes.inc"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " seed " << c.seed << " step " << c.step);
    StartOnly(c.effect, c.seed);
    const std::vector<uint64_t> frames = RunToEnd();
    ASSERT_GT(frames.size(), size_t(c.step));
    EXPECT_EQ(frames[c.step], c.hash) << std::hex << "0x" << frames[c.step];
  }
  // The noise does not depend on the random sequence: the fade through noise repeats.
  StartOnly(1, 1);
  const std::vector<uint64_t> first = RunToEnd();
  StartOnly(1, 777);
  EXPECT_EQ(RunToEnd(), first);
  // The random blocks do.
  StartOnly(6, 1);
  const std::vector<uint64_t> blocks = RunToEnd();
  StartOnly(6, 2);
  EXPECT_NE(RunToEnd(), blocks);
}

TEST_F(SlideShowTransitionTest, RandomChoiceRepeatsWithItsSeedAndSpreadsOverTheEnabledEffects) {
  const auto choices = [&](const BOOL* flags, unsigned int seed) {
    transition_.SetEnabledEffects(flags);
    SeedRandom15(seed);
    std::vector<int> chosen;
    for (int i = 0; i < 300; ++i) {
      transition_.Start();
      chosen.push_back(transition_.GetEffect());
    }
    transition_.Stop();
    return chosen;
  };
  const std::vector<int> all = choices(nullptr, 42);
  EXPECT_EQ(choices(nullptr, 42), all);
  EXPECT_NE(choices(nullptr, 43), all);
  EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), size_t(kTransitionEffectCount));
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());

  BOOL some[kTransitionEffectCount] = {};
  some[3] = some[9] = some[20] = TRUE;
  const std::vector<int> three = choices(some, 7);
  EXPECT_EQ(std::set<int>(three.begin(), three.end()), (std::set<int>{3, 9, 20}));
  EXPECT_EQ(std::adjacent_find(three.begin(), three.end()), three.end());

  BOOL one[kTransitionEffectCount] = {};
  one[17] = TRUE;
  const std::vector<int> single = choices(one, 7);
  EXPECT_EQ(std::set<int>(single.begin(), single.end()), (std::set<int>{17}));

  // Nothing enabled: the new picture at once, no timer.
  const BOOL none[kTransitionEffectCount] = {};
  transition_.SetEnabledEffects(none);
  DrawNew(kNew);
  transition_.Start();
  EXPECT_FALSE(transition_.IsRunning());
  EXPECT_EQ(OutHash(), PictureHash(kNew));
  EXPECT_EQ(Hash(transition_.GetOldImageBits(), size_t{kW} * kH), PictureHash(kNew));
}

TEST_F(SlideShowTransitionTest, CropAndPanRectanglesStayInTheAreaAndKeepItsShape) {
  const RECT areas[] = {{0, 0, 1920, 1080}, {10, 20, 610, 820}, {0, 0, 500, 500}};
  // 0, 1 or 2: at 5 % from the near edge, centred, at 5 % from the far edge; -1 elsewhere.
  const auto placement = [](LONG start, LONG end, LONG cropStart, LONG cropEnd) {
    const LONG margin = static_cast<LONG>((end - start) * 0.05 + 0.5);
    if (cropStart == start + margin) return 0;
    if (cropStart == start + (end - start - (cropEnd - cropStart)) / 2) return 1;
    return cropEnd == end - margin ? 2 : -1;
  };
  std::set<std::pair<int, int>> placements;
  std::set<std::pair<LONG, LONG>> panStarts;
  for (const RECT& area : areas)
    for (unsigned int seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(seed);
      SeedRandom15(seed);
      const RECT crop = CKluSlideShowTransition::PickZoomCrop(area);
      const int width = area.right - area.left, height = area.bottom - area.top;
      EXPECT_GE(crop.left, area.left);
      EXPECT_GE(crop.top, area.top);
      EXPECT_LE(crop.right, area.right);
      EXPECT_LE(crop.bottom, area.bottom);
      const double f = double(std::max(crop.right - crop.left, crop.bottom - crop.top)) / std::max(width, height);
      EXPECT_GE(f, 0.8 - 0.002);
      EXPECT_LE(f, 0.9 + 0.002);
      EXPECT_NEAR(double(crop.right - crop.left) / (crop.bottom - crop.top), double(width) / height, 0.01);
      const int across = placement(area.left, area.right, crop.left, crop.right);
      const int down = placement(area.top, area.bottom, crop.top, crop.bottom);
      EXPECT_NE(across, -1);
      EXPECT_NE(down, -1);
      placements.insert({across, down});
      RECT from{}, to{};
      CKluSlideShowTransition::PickPanRects(area, from, to);
      for (const RECT& r : {from, to}) {
        EXPECT_EQ(r.right - r.left, static_cast<LONG>(width / 1.4 + 0.5));
        EXPECT_EQ(r.bottom - r.top, static_cast<LONG>(height / 1.4 + 0.5));
        EXPECT_GE(r.left, area.left);
        EXPECT_LE(r.bottom, area.bottom);
      }
      // A diagonal: both coordinates move.
      EXPECT_NE(from.left, to.left);
      EXPECT_NE(from.top, to.top);
      panStarts.insert({from.left - area.left, from.top - area.top});
    }
  // The three placements on each axis and the four diagonals all occur.
  EXPECT_EQ(placements.size(), 9u);
  EXPECT_EQ(panStarts.size(), 4u * 3);
}

TEST_F(SlideShowTransitionTest, BuffersFollowTheAreaAndShowThroughTheOutputDc) {
  EXPECT_EQ(transition_.SetRect(RECT{0, 0, kW, kH}), 0);
  StartOnly(5, 1);
  Steps(3);
  // A new size stops the transition and rebuilds the buffers.
  EXPECT_EQ(transition_.SetRect(RECT{0, 0, 64, 48}), 1);
  EXPECT_FALSE(transition_.IsRunning());
  EXPECT_EQ(transition_.Width(), 64u);
  EXPECT_EQ(transition_.Height(), 48u);
  ASSERT_NE(transition_.GetNewImageDC(), nullptr);
  EXPECT_EQ(transition_.SetRect(RECT{0, 0, kW, kH}), 1);

  // After an entry that is not a still image the next transition starts from black.
  StartOnly(9, 1);
  transition_.Stop();
  transition_.ClearBuffers();
  DrawNew(kNew);
  transition_.Start();
  EXPECT_EQ(Out(50, 50), 0u);
  EXPECT_EQ(transition_.GetOldImageBits()[0] & 0xFFFFFF, 0u);
  Steps(1);
  EXPECT_EQ(Out(1, 50), PictureAt(kNew, 1, 50));
  EXPECT_EQ(Out(50, 50), 0u);

  // No hardware view presents here: the window paints from the output buffer's DC.
  const HDC output = transition_.GetOutputDC();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(GetPixel(output, 1, 50), PictureAt(kNew, 1, 50) >> 16 | (PictureAt(kNew, 1, 50) & 0xFF00) |
                                         (PictureAt(kNew, 1, 50) & 0xFF) << 16);
  transition_.ReleaseOutputDC(output);
  transition_.PresentOutput();
  transition_.Stop();
}

TEST_F(SlideShowTransitionTest, WithoutBuffersOrWindowNothingIsDrawnAndNothingBreaks) {
  // An empty area makes no buffers: the steps still run on the timer, drawing nothing.
  CKluSlideShowTransition empty(RGB(0, 0, 0));
  empty.SetRect(RECT{0, 0, 0, 0});
  empty.Init(window_);
  EXPECT_EQ(empty.GetNewImageDC(), nullptr);
  EXPECT_EQ(empty.GetOutputDC(), nullptr);
  empty.ClearBuffers();
  empty.SkipNextEffect();
  empty.Start();
  BOOL one[kTransitionEffectCount] = {};
  one[26] = TRUE;
  empty.SetEnabledEffects(one);
  empty.Start();
  EXPECT_TRUE(empty.IsRunning());
  Steps(140);
  EXPECT_FALSE(empty.IsRunning());
  // Never given a window: no timer starts.
  CKluSlideShowTransition lone(RGB(0, 0, 0));
  lone.SetRect(RECT{0, 0, 10, 10});
  lone.Start();
  EXPECT_FALSE(lone.IsRunning());
  lone.Destroy();
  empty.Destroy();
}

}  // namespace
