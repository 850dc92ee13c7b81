// SPDX-License-Identifier: GPL-3.0-or-later
// Colour ramps: the colour between stops, the ramp reversed and copied, and stored ramps read
// back.
#include "vexport/model/multi_color.h"

#include <gtest/gtest.h>

#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"

namespace {

using namespace vexport;

// Builds colour ramps from literal stops and checks colour lookup, mirroring, deep copying and the
// stored form. Fill appends stops in the order given without sorting them, which lets a test set
// up a ramp whose positions run out of order. The storage test sends a ramp through the object
// block functions and a memory stream, then gives Load a stream that holds nothing but a bad
// count.
void Fill(CMultiColorData& ramp, std::initializer_list<std::pair<COLORREF, uint32_t>> stops) {
  for (const auto& [rgb, position] : stops) ramp.AddStop(CColor(rgb), position);
}

TEST(MultiColorTest, ColourBetweenStops) {
  CMultiColorData grey;
  Fill(grey, {{RGB(0, 0, 0), 0}, {RGB(255, 255, 255), 100}});
  CMultiColorData ended;
  Fill(ended, {{RGB(0, 0, 0), 0}, {RGB(200, 100, 50), 40}, {RGB(9, 9, 9), 101}, {RGB(255, 0, 0), 60}});
  struct Case {
    const CMultiColorData* ramp;
    int32_t position, reversed;
    COLORREF expected;
  };
  // Channels are interpolated linearly and cut to whole numbers: grey at 50 gives 127 from 127.5,
  // and ended at 10 is a quarter of the way to 40, so 50 / 4 gives 12. Reversed lookup mirrors the
  // position first, so 25 reads as 75 and gives 191. Positions outside the ramp take the nearest
  // end's colour.
  const Case cases[] = {
      {&grey, 0, 0, RGB(0, 0, 0)},          {&grey, 50, 0, RGB(127, 127, 127)},
      {&grey, 25, 1, RGB(191, 191, 191)},   {&grey, 75, 0, RGB(191, 191, 191)},
      {&grey, 100, 0, RGB(255, 255, 255)},  {&grey, 130, 0, RGB(255, 255, 255)},
      {&grey, -5, 0, RGB(0, 0, 0)},         {&grey, 100, 1, RGB(0, 0, 0)},
      {&ended, 40, 0, RGB(200, 100, 50)},   {&ended, 10, 0, RGB(50, 25, 12)},
      {&ended, 50, 0, RGB(200, 100, 50)},  // the stop at 101 ends the search: no upper neighbour
      {&ended, 100, 0, RGB(255, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ramp->GetColorAt(c.position, c.reversed), c.expected) << c.position << " " << c.reversed;
  EXPECT_EQ(CMultiColorData().GetColorAt(50, 0), 0u);
}

TEST(MultiColorTest, ReverseMirrorsPositionsAndOrder) {
  CMultiColorData ramp;
  Fill(ramp, {{RGB(1, 0, 0), 0}, {RGB(2, 0, 0), 30}, {RGB(3, 0, 0), 100}});
  ramp.Reverse();
  // Each position p becomes 100 - p, so 30 turns into 70, and the stops swap order as well, which
  // keeps the positions ascending.
  const std::pair<COLORREF, uint32_t> expected[] = {{RGB(3, 0, 0), 0}, {RGB(2, 0, 0), 70}, {RGB(1, 0, 0), 100}};
  ASSERT_EQ(ramp.Stops().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ramp.Stops()[i].color.GetRGB(1), expected[i].first) << i;
    EXPECT_EQ(ramp.Stops()[i].position, expected[i].second) << i;
  }
  CMultiColorData copy;
  copy.Assign(ramp);
  ramp.Clear();
  EXPECT_EQ(copy.Stops().size(), 3u);  // a deep copy outlives the source's stops
  EXPECT_EQ(copy.GetColorAt(70, 0), RGB(2, 0, 0));
}

TEST(MultiColorTest, StoredRampReadsBackAndDamagedCountsAreRefused) {
  test::MemStream s;
  CMultiColorData ramp;
  Fill(ramp, {{RGB(10, 20, 30), 0}, {RGB(40, 50, 60), 55}});
  ramp.AddStop(CColor(), 100);
  ASSERT_EQ(StreamSaveObject(s.stream, &ramp, 1, 0), 0);
  s.stream->Rewind();
  CObjBase* loaded = nullptr;
  ASSERT_EQ(StreamLoadObject(s.stream, &loaded, nullptr), 0);
  auto* back = static_cast<CMultiColorData*>(loaded);
  ASSERT_EQ(back->Stops().size(), 3u);
  EXPECT_EQ(back->Stops()[1].position, 55u);
  EXPECT_EQ(back->Stops()[1].color.GetRGB(1), RGB(40, 50, 60));
  back->Release();

  for (int32_t count : {-1, 1000}) {
    test::MemStream bad;
    bad.stream->WriteInt(count);
    bad.stream->Rewind();
    CMultiColorData target;
  // The target starts with one stop so that the empty result shows a refused load also drops what
  // the ramp held before.
  Fill(target, {{RGB(1, 1, 1), 0}});
    LoadContext context{0};
    EXPECT_LT(target.Load(bad.stream, &context), 0) << count;
    EXPECT_TRUE(target.Stops().empty());
  }
}

}  // namespace
