// SPDX-License-Identifier: GPL-3.0-or-later
// The print marks around a page on white DIB sections, at 1 pixel per 200 document units (a
// text unit of 25 pixels) unless a case says otherwise.
#include "kba/vector/render/print_marks.h"

#include <gtest/gtest.h>

#include <vector>

#include "document_fixture.h"
#include "kba/orv_view.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "page_canvas.h"

namespace kelvo::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;
// The page covers pixels 100 to 1100 across and 200 to 1000 down.
constexpr RECT kPage{20000, 40000, 220000, 200000};

struct Pixel {
  int x, y;
  uint32_t colour;
};

class PrintMarks : public DocumentTest {
 protected:
  void Draw(PageCanvas& canvas, uint32_t state, uint32_t model = 1, const tagPAGEINFO* info = nullptr,
            const RECT& page = kPage) {
    const tagDEVICETYPE device{kOutputBitmap, model, 5, 0};
    DrawPrintMarks(canvas.dc(), mapper_.get(), &device, state, &page, info);
  }
  void Expect(const PageCanvas& canvas, const std::vector<Pixel>& pixels) {
    for (const Pixel& p : pixels) EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.x << ',' << p.y;
  }
  ScaledMapper mapper_{0.005};
};

TEST_F(PrintMarks, RegistrationAndCropMarksStandOutsideThePageAndWriteNothing) {
  PageCanvas canvas(1200, 1100, true);
  Draw(canvas, kDrawRegistrationMarks | kDrawCropMarks);
  // The top mark is centred on (600, 170): a cross of 30 pixels each way, circles of radius 10
  // and 5.
  EXPECT_EQ(canvas.Dark({570, 130, 630, 210}), (Box{585, 155, 615, 185}));
  Expect(canvas, {{600, 160, kBlack}, {600, 165, kBlack}, {596, 163, kWhite}, {600, 170, kBlack}});
  // The other three at the bottom, left and right, each 6 mm from the page's edge.
  EXPECT_EQ(canvas.Dark({570, 1010, 630, 1050}), (Box{585, 1015, 615, 1045}));
  EXPECT_EQ(canvas.Dark({40, 570, 99, 630}), (Box{55, 585, 85, 615}));
  EXPECT_EQ(canvas.Dark({1101, 570, 1160, 630}), (Box{1115, 585, 1145, 615}));
  // Crop marks 3 to 9 mm out from each corner, along both edges.
  Expect(canvas, {{80, 200, kBlack}, {86, 200, kWhite}, {56, 200, kBlack}, {55, 200, kWhite},
                  {100, 180, kBlack}, {100, 186, kWhite}, {1120, 200, kBlack}, {1100, 180, kBlack},
                  {80, 1000, kBlack}, {100, 1020, kBlack}, {1120, 1000, kBlack}, {1100, 1020, kBlack}});
  // No text line and no bars.
  EXPECT_EQ(canvas.CountOther({130, 1001, 1070, 1099}, kWhite) - canvas.CountOther({585, 1015, 615, 1045}, kWhite), 0);
  EXPECT_EQ(canvas.CountOther({130, 100, 1070, 199}, kWhite) - canvas.CountOther({585, 155, 615, 185}, kWhite), 0);
}

TEST_F(PrintMarks, ThePageLineNamesThePageAndCountsItLeftOfTheMiddle) {
  const tagPAGEINFO named{"Cover", 3, 12};
  PageCanvas canvas(1200, 1100, true);
  Draw(canvas, kDrawPageInfo, 1, &named);
  // The name from x 125 on, the number right-aligned on x 575, both on the baseline 1025.
  const Box name = canvas.Dark({100, 980, 450, 1060});
  EXPECT_GE(name.left, 125);
  EXPECT_LE(name.left, 130);
  EXPECT_LE(name.bottom, 1031);
  EXPECT_GE(name.bottom, 1024);
  const Box number = canvas.Dark({460, 980, 700, 1060});
  EXPECT_LE(number.right, 575);
  EXPECT_GE(number.right, 570);
  EXPECT_LT(number.left, 560);
  const tagPAGEINFO unnamed{nullptr, 3, 12};
  PageCanvas bare(1200, 1100, true);
  Draw(bare, kDrawPageInfo, 1, &unnamed);
  EXPECT_EQ(bare.CountOther({100, 980, 450, 1060}, kWhite), 0);
  EXPECT_EQ(bare.Dark({460, 980, 700, 1060}), number);
  PageCanvas none(1200, 1100, true);
  Draw(none, kDrawPageInfo, 1, nullptr);
  EXPECT_EQ(none.CountOther({0, 0, 1199, 1099}, kWhite), 0);
}

TEST_F(PrintMarks, TheDateLineIsCentredThreeQuartersAcross) {
  PageCanvas canvas(1200, 1100, true);
  Draw(canvas, kDrawDate);
  const Box date = canvas.Dark({0, 0, 1199, 1099});
  EXPECT_NEAR((date.left + date.right) / 2.0, 850, 4);
  EXPECT_LE(date.bottom, 1031);
  EXPECT_GE(date.top, 1000);
}

TEST_F(PrintMarks, TheDateReadsDayMonthYearAndMinutesWithTwoDigits) {
  struct Case {
    int day, month, year, hour, minute;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{3, 3, 2011, 14, 5, "3/3/2011, 14:05"}, {30, 12, 2026, 9, 0, "30/12/2026, 9:00"},
                                         {1, 1, 2000, 0, 59, "1/1/2000, 0:59"}}) {
    std::tm local{};
    local.tm_mday = c.day;
    local.tm_mon = c.month - 1;
    local.tm_year = c.year - 1900;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    EXPECT_EQ(PrintMarkDate(local), c.text);
  }
}

// The middle of the n-th grey patch from the left and of the n-th colour patch from the right.
Pixel Grey(int n, uint32_t colour) { return {100 + 25 * n + 12, 162, colour}; }
Pixel Colour(int n, uint32_t colour) { return {1100 - 25 * (n + 1) + 12, 162, colour}; }
uint32_t Level(int g) { return RGB(g, g, g); }

TEST_F(PrintMarks, TheColourBarsShowTheInksAsEachPlatePrintsThem) {
  struct Case {
    uint32_t model;
    std::vector<uint32_t> patches;  // from the right
    bool named;
  };
  const uint32_t c = RGB(0, 255, 255), m = RGB(255, 0, 255), y = RGB(255, 255, 0), w = kWhite, k = kBlack;
  const std::vector<Case> cases{
      {1, {c, m, y, k, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 255, 0), k, RGB(255, 0, 0)}, false},
      {2, {k, w, w, w, w, k, k, k, k, k, w}, true},
      {3, {w, k, w, w, k, w, k, k, w, w, k}, true},
      {4, {w, w, k, w, k, k, w, w, k, w, k}, true},
      {5, {w, w, w, k, w, w, w, w, w, k, w}, true},
      {0, {w, w, w, w, w, w, w, w, w, w, w}, false},
  };
  for (const Case& one : cases) {
    PageCanvas canvas(1200, 1100, true);
    Draw(canvas, kDrawColourBars, one.model);
    for (int n = 1; n <= 11; ++n) {
      const Pixel grey = Grey(n, Level(255 * (n - 1) / 10));
      EXPECT_EQ(canvas.At(grey.x, grey.y), grey.colour) << one.model << " grey " << n;
      const Pixel patch = Colour(n, one.patches[n - 1]);
      EXPECT_EQ(canvas.At(patch.x, patch.y), patch.colour) << one.model << " patch " << n;
    }
      // Patches are outlined in black: the top row of the bars is 150, the bottom 174.
    Expect(canvas, {{137, 150, kBlack}, {137, 174, kBlack}, {137, 175, kWhite}, {137, 149, kWhite}});
    // The plate's name ends a text unit and a pixel left of the colour patches, at 775.
    const Box name = canvas.Dark({430, 140, 790, 199});
    if (one.named) {
      EXPECT_LE(name.right, 775) << one.model;
      EXPECT_GE(name.right, 765) << one.model;
      EXPECT_GE(name.top, 150) << one.model;
    } else {
      EXPECT_EQ(name.right, -1) << one.model;
    }
  }
}

TEST_F(PrintMarks, ANarrowPageGetsAWiderTextBandAroundItsCentre) {
  // A page 20 mm wide where 5 mm is 10 pixels: 4 text units, widened to 28 around pixel 220 and
  // moved 3 units out at the top, so the bars start at x 80 + u and end at 360 - u.
  ScaledMapper small{0.002};
  const RECT page{100000, 100000, 120000, 150000};
  PageCanvas canvas(400, 400, true);
  const tagDEVICETYPE device{kOutputBitmap, 1, 5, 0};
  DrawPrintMarks(canvas.dc(), small.get(), &device, kDrawColourBars, &page, nullptr);
  Expect(canvas, {{105, 155, Level(25)}, {345, 155, RGB(0, 255, 255)}, {95, 155, kBlack}, {105, 149, kWhite}});
  EXPECT_EQ(canvas.Dark({0, 0, 399, 399}), (Box{90, 150, 350, 159}));
}

}  // namespace
}  // namespace kelvo::test
