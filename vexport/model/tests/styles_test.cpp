// SPDX-License-Identifier: GPL-3.0-or-later
// Fill and pen style accessors: the leading words the two styles share, ordered gradient stops,
// the colour at a position, lightness changes reaching the styles' colours; styles stored as
// object blocks and read back, and their copies.
#include "vexport/model/styles.h"

#include <gtest/gtest.h>

#include <string>

#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"

namespace {

using vexport::CColor;
using vexport::CFillStyle;
using vexport::CPenStyle;
using vexport::CStyleWords;

// On a fill, a setter and a getter of the same name need not meet. GetParamA reads the centre x
// that CStyleWords::SetParamA stored, while the fill's own SetParamA writes the angle, which is
// read back through CStyleWords::GetParamB. Code handling both styles has to choose the accessor
// through the base or the derived class on purpose.
TEST(Styles, LeadingWordsServeBothStyles) {
  CPenStyle pen;
  CFillStyle fill;
  EXPECT_EQ(pen.GetType(), 99);  // a new pen draws no line
  EXPECT_EQ(pen.GetParamA(), 0);
  EXPECT_EQ(pen.GetParamC(), 0);
  EXPECT_EQ(pen.GetParamB(), 0);
  pen.SetParamA(35);   // width
  fill.CStyleWords::SetParamA(40);  // centre x through the same accessor
  EXPECT_EQ(pen.GetParamA(), 35);
  EXPECT_EQ(fill.GetParamA(), 40);
  fill.SetParamA(45);  // a fill's angle: the fourth word, a pen's end line end
  EXPECT_EQ(fill.CStyleWords::GetParamB(), 45);
  fill.SetParamB(12);  // bands
  fill.SetParamC(60);
  fill.SetType(CFillStyle::kRadial);
  int32_t type, x, y, angle, steps;
  fill.GetParams(&type, &x, &y, &angle, &steps);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(angle, 45);
  EXPECT_EQ(steps, 12);
  // Extras are numbered from 1, and the named getters read the same slots: 2 is the tiling, 7 and
  // 8 the tile size, 9 the proportions switch.
  fill.SetExtra(2, 1);
  fill.SetExtra(7, 500);
  fill.SetExtra(8, 700);
  fill.SetExtra(9, 1);
  EXPECT_EQ(fill.GetTiling(), 1);
  EXPECT_EQ(fill.GetTileWidth(), 500);
  EXPECT_EQ(fill.GetTileHeight(), 700);
  EXPECT_EQ(fill.GetKeepProportions(), 1);
}

// Each position is followed by a space, the last one too, so the expected strings end in a blank.
std::string Positions(const CFillStyle& fill) {
  std::string out;
  for (uint32_t i = 0; i < fill.GetColorStopCount(); ++i)
    out += std::to_string(fill.GetColorStops()[i].position) + " ";
  return out;
}

TEST(Styles, StopsStayOrderedByPosition) {
  CFillStyle fill;
  fill.AddColorStop(CColor(RGB(1, 0, 0)), 50, 0);
  fill.AddColorStop(CColor(RGB(2, 0, 0)), 0, 0);
  fill.AddColorStop(CColor(RGB(3, 0, 0)), 100, 0);
  EXPECT_EQ(Positions(fill), "0 50 100 ");
  // A last argument of 1 keeps a position from being listed twice, so the count stays at three.
  // With 0, as in the next call, a second stop at 50 is inserted ahead of the one already there.
  fill.AddColorStop(CColor(RGB(4, 0, 0)), 50, 1);
  EXPECT_EQ(Positions(fill), "0 50 100 ");
  fill.AddColorStop(CColor(RGB(5, 0, 0)), 50, 0);
  EXPECT_EQ(Positions(fill), "0 50 50 100 ");
  EXPECT_EQ(fill.GetColorStops()[1].color.GetRGB(1), RGB(5, 0, 0));  // in front of the first 50
  fill.ClearColorStops();
  EXPECT_EQ(fill.GetColorStopCount(), 0u);
}

TEST(Styles, ColourAtAPositionBlendsBetweenStops) {
  CFillStyle fill;
  fill.AddColorStop(CColor(RGB(0, 0, 0)), 0, 1);
  fill.AddColorStop(CColor(RGB(255, 255, 255)), 50, 1);
  fill.AddColorStop(CColor(RGB(200, 0, 100)), 100, 1);
  struct Case {
    int32_t position, reverse;
    COLORREF colour;
  };
  // Position 25 lies halfway between the stops at 0 and 50, so 127.5 is cut to 127. At 75 the
  // halves are 227.5, 127.5 and 177.5, cut likewise. A negative position gives the last stop's
  // colour, and the reversed 25 equals the plain 75.
  const Case cases[] = {{25, 0, RGB(127, 127, 127)},  // truncated
                        {0, 0, RGB(0, 0, 0)},
                        {50, 0, RGB(255, 255, 255)},
                        {75, 0, RGB(227, 127, 177)},
                        {100, 0, RGB(200, 0, 100)},
                        {-5, 0, RGB(200, 0, 100)},
                        {25, 1, RGB(227, 127, 177)}};
  for (const Case& c : cases) EXPECT_EQ(fill.GetColorAt(c.position, c.reverse), c.colour) << c.position;
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(fill.GetColorAt(p, 1), fill.GetColorAt(100 - p, 0)) << p;

  CFillStyle late;  // no stop below: black from 0
  late.AddColorStop(CColor(RGB(100, 200, 50)), 50, 1);
  late.AddColorStop(CColor(RGB(100, 200, 50)), 101, 1);
  // Halfway from the assumed black at 0 to the first stop at 50, each channel is half of 100, 200
  // and 50.
  EXPECT_EQ(late.GetColorAt(25, 0), RGB(50, 100, 25));
}

TEST(Styles, LightnessReachesStopsOfGradientFillsOnly) {
  for (int32_t type : {CFillStyle::kSolid, CFillStyle::kLinear, CFillStyle::kContour, CFillStyle::kBitmap}) {
    CFillStyle fill;
    fill.SetType(type);
    const CColor grey(RGB(128, 128, 128));
    fill.SetColor(&grey);
    fill.AddColorStop(grey, 0, 1);
    fill.AdjustLightness(50);
    // The gradient types form one unbroken range from kLinear to kContour. The fill's own colour
    // is lightened for each type tried here, but the stops of a solid or bitmap fill keep their
    // 128 even though the list is there.
    const bool gradient = type >= CFillStyle::kLinear && type <= CFillStyle::kContour;
    EXPECT_EQ(fill.GetColor().GetRGB(1), RGB(191, 191, 191));
    EXPECT_EQ(fill.GetColorStops()[0].color.GetRGB(1), gradient ? RGB(191, 191, 191) : RGB(128, 128, 128)) << type;
  }
  CPenStyle pen;
  pen.SetColor(CColor(RGB(128, 128, 128)));
  pen.AdjustLightness(-50);
  // One below the 64 that plain halving would give, so the rounding of the lightness change is
  // fixed by this test as well.
  EXPECT_EQ(pen.GetColor().GetRGB(1), RGB(63, 63, 63));
}

}  // namespace

namespace {

using namespace vexport;

// Where an object block's own fields begin: the block header, the type code and the version.
constexpr int32_t kBodyAt = 24;

// Checks with EXPECT because ASSERT cannot be used in a function that returns a value. After a
// failed load the result may be null, so callers test it first. They own the returned object and
// must release it.
CObjBase* RoundTrip(test::MemStream& s, CObjBase* style, int compress) {
  EXPECT_EQ(StreamSaveObject(s.stream, style, compress, 0), 0);
  s.stream->Rewind();
  CObjBase* loaded = nullptr;
  EXPECT_EQ(StreamLoadObject(s.stream, &loaded, nullptr), 0);
  return loaded;
}

TEST(StoredStyles, NewStylesHoldTheirDefaults) {
  CFillStyle fill;
  // The table starts at index 0 but extras start at 1, hence the i - 1. Extras 3 and 4 begin at
  // 100 and extra 5 at 255, so a new fill is not all zeros.
  const int32_t extras[] = {0, 0, 100, 100, 255, 0, 0, 0, 1};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(fill.GetExtra(i), extras[i - 1]) << i;
  EXPECT_EQ(fill.GetBitmapNumber(), 0);
  EXPECT_EQ(fill.GetColor().GetRGB(1), RGB(0, 0, 0));
  CObjBase* as_object = &fill;  // the stored type code beside the fill's own type word
  EXPECT_EQ(as_object->GetType(), kTypeFillStyle);
  EXPECT_EQ(fill.GetType(), CFillStyle::kNone);
  CPenStyle pen;
  as_object = &pen;
  EXPECT_EQ(as_object->GetType(), kTypePenStyle);
  CShadowStyle shadow;
  // A shadow has no type word of its own, so GetType gives the stored type code even without going
  // through the base pointer.
  EXPECT_EQ(shadow.GetType(), kTypeShadowStyle);
  EXPECT_EQ(shadow.GetShadowKind(), 0);
}

TEST(StoredStyles, FillsReadBackWithTheirStopsOnlyForGradients) {
  for (int32_t type : {CFillStyle::kSolid, CFillStyle::kLinear, CFillStyle::kContour, CFillStyle::kBitmap}) {
    for (int compress : {0, 1}) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(compress));
      CFillStyle fill;
      fill.SetType(type);
      fill.CStyleWords::SetParamA(30);
      fill.SetParamC(70);
      fill.SetParamA(45);
      fill.SetParamB(16);
      CColor main(RGB(10, 20, 30));
      main.SetName("main");
      fill.SetColor(&main);
      // The stops are added whatever the type. Solid and bitmap fills must still come back with
      // none, since stops are stored only for gradients.
      fill.AddColorStop(CColor(RGB(255, 0, 0)), 0, 1);
      fill.AddColorStop(CColor(RGB(0, 0, 255)), 100, 1);
      fill.SetBitmapNumber(3);
      // Nine different values, so that two extras swapped between saving and loading would show.
      for (int i = 1; i <= 9; ++i) fill.SetExtra(i, i * 11);
      // A new stream for each pass keeps the block at position 0, which the fixed offsets below
      // rely on.
      test::MemStream s;
      CObjBase* loaded = RoundTrip(s, &fill, compress);
      ASSERT_NE(loaded, nullptr);
      auto* back = static_cast<CFillStyle*>(loaded);
      EXPECT_TRUE(back->IsValid());
      int32_t t, x, y, angle, steps;
      back->GetParams(&t, &x, &y, &angle, &steps);
      EXPECT_EQ(t, type);
      EXPECT_EQ(x, 30);
      EXPECT_EQ(y, 70);
      EXPECT_EQ(angle, 45);
      EXPECT_EQ(steps, 16);
      EXPECT_EQ(back->GetColor().GetRGB(1), RGB(10, 20, 30));
      EXPECT_STREQ(back->GetColor().Name(), "main");
      const bool gradient = type >= CFillStyle::kLinear && type <= CFillStyle::kContour;
      ASSERT_EQ(back->GetColorStopCount(), gradient ? 2u : 0u);
      if (gradient) EXPECT_EQ(back->GetColorAt(50, 0), fill.GetColorAt(50, 0));
      EXPECT_EQ(back->GetBitmapNumber(), 3);
      for (int i = 1; i <= 9; ++i) EXPECT_EQ(back->GetExtra(i), i * 11) << i;
      // Field offsets can be read straight from the stream only when the body was not compressed.
      if (compress == 0) {
        EXPECT_EQ(s.At(kBodyAt), static_cast<uint32_t>(type));  // the leading words come first
        // The type, the two centre values and the angle take four bytes each, which puts the steps
        // 16 bytes into the body.
        EXPECT_EQ(s.At(kBodyAt + 16), 16u);                       // then the steps
      }
      back->Release();
    }
  }
}

// The pen goes through uncompressed, so its width can also be checked in the raw bytes, one word
// after the kind. The shadow goes through compressed, with a negative offset and tint to show that
// signs survive.
TEST(StoredStyles, PensAndShadowsReadBack) {
  CPenStyle pen;
  pen.SetKind(3);
  pen.SetParamA(250);
  pen.SetParamC(102);
  pen.SetColor(CColor(RGB(1, 2, 3)));
  test::MemStream pens;
  auto* pen_back = static_cast<CPenStyle*>(RoundTrip(pens, &pen, 0));
  ASSERT_NE(pen_back, nullptr);
  EXPECT_EQ(pen_back->GetType(), 3);
  EXPECT_EQ(pen_back->GetParamA(), 250);
  EXPECT_EQ(pen_back->GetParamC(), 102);
  EXPECT_EQ(pen_back->GetColor().GetRGB(1), RGB(1, 2, 3));
  EXPECT_EQ(pens.At(kBodyAt + 4), 250u);
  pen_back->Release();

  CShadowStyle shadow;
  shadow.SetOffsetMode(1);
  shadow.SetShadowKind(2);
  shadow.SetXOffset(5);
  shadow.SetYOffset(-5);
  shadow.SetTint(-30);
  shadow.SetColor(CColor(RGB(9, 8, 7)));
  test::MemStream shadows;
  auto* shadow_back = static_cast<CShadowStyle*>(RoundTrip(shadows, &shadow, 1));
  ASSERT_NE(shadow_back, nullptr);
  const int32_t got[] = {shadow_back->GetOffsetMode(), shadow_back->GetShadowKind(), shadow_back->GetXOffset(),
                         shadow_back->GetYOffset(), shadow_back->GetTint()};
  const int32_t want[] = {1, 2, 5, -5, -30};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], want[i]) << i;
  EXPECT_EQ(shadow_back->GetColor().GetRGB(1), RGB(9, 8, 7));
  shadow_back->Release();
}

TEST(StoredStyles, CopiesOwnTheirColoursAndStops) {
  CFillStyle fill;
  fill.SetType(CFillStyle::kRadial);
  fill.AddColorStop(CColor(RGB(0, 0, 0)), 0, 1);
  CFillStyle copy(fill);
  // Changing the original after the copy was made exposes shared storage: the copy must still hold
  // one stop, and that stop must still be black.
  fill.AddColorStop(CColor(RGB(255, 255, 255)), 100, 1);
  fill.AdjustLightness(50);
  EXPECT_EQ(copy.GetColorStopCount(), 1u);
  EXPECT_EQ(copy.GetColorStops()[0].color.GetRGB(1), RGB(0, 0, 0));
  // Assignment replaces the stops the copy already had; appending to them would give three instead
  // of two.
  copy = fill;
  EXPECT_EQ(copy.GetColorStopCount(), 2u);
  EXPECT_EQ(copy.GetType(), CFillStyle::kRadial);
  CShadowStyle shadow;
  shadow.SetTint(40);
  CShadowStyle shadow_copy(shadow);
  shadow.SetColor(CColor(RGB(1, 1, 1)));
  EXPECT_EQ(shadow_copy.GetTint(), 40);
  EXPECT_EQ(shadow_copy.GetColor().GetRGB(1), RGB(0, 0, 0));
}

TEST(StoredStyles, AStyleWithoutItsColourIsRefused) {
  test::MemStream s;
  // Four leading words as a pen stores them: kind 0, width 10 and no line ends. Load is called
  // directly on the body, so no block header is written before them.
  for (int32_t word : {0, 10, 0, 0}) s.stream->WriteInt(word);
  // A block begins with its size, so a zero in this place cannot introduce a colour. Load must
  // report the failure and not accept a pen with only its words read.
  s.stream->WriteInt(0);  // no colour block behind the words
  s.stream->Rewind();
  CPenStyle pen;
  LoadContext context{0};
  EXPECT_LT(pen.Load(s.stream, &context), 0);
}

}  // namespace
