// SPDX-License-Identifier: GPL-3.0-or-later
// A text style's font measured at the reference height: the character widths and vertical
// metrics of an installed TrueType face against its own hmtx, cmap and OS/2 tables read by
// fontTools and scaled from the cell height, the effect bits rebuilt from the made font, a
// measured style never measured again, and styles of the same font sharing one width table,
// which outlasts them for the next style of that font.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"
#include "vexport/model/text_style.h"

namespace {

using namespace vexport;

// The face's cell (usWinAscent + usWinDescent), typographic ascent and descent (below zero) in font units
// on the first line, then for each character below 256 that the cmap maps: its code, advance
// and left side bearing.
const char kFaceTables[] = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
os2 = font['OS/2']
print(os2.usWinAscent + os2.usWinDescent, os2.sTypoAscender, os2.sTypoDescender)
cmap = font.getBestCmap()
for code in range(256):
    if code in cmap:
        advance, lsb = font['hmtx'][cmap[code]]
        print(code, advance, lsb)
)";

class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() { ReleaseDC(nullptr, dc_); }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

long Scaled(long units, double scale) { return std::lround(static_cast<double>(units) * scale); }

TEST(TextStyleMeasureTest, WidthsAndMetricsAreTheFacesTablesAtTheReferenceCellHeight) {
  const auto match = kelvo::test::RunProgram("/usr/bin/fc-match", {"-f", "%{file}", "Liberation Serif:fontformat=TrueType"});
  ASSERT_EQ(match.exit_code, 0);
  const auto tables = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kFaceTables, match.out});
  ASSERT_EQ(tables.exit_code, 0) << tables.err;

  CTextStyle style;
  style.SetFaceName("Liberation Serif");
  style.LogFont().lfWeight = 400;
  ASSERT_FALSE(style.IsMeasured());
  style.MeasureFont(ScreenDC().Get());
  ASSERT_TRUE(style.IsMeasured());
  ASSERT_EQ(style.Widths().size(), 65536u) << "one entry a UTF-16 code unit";

  std::istringstream in(tables.out);
  long cell = 0, ascent = 0, descent = 0;
  in >> cell >> ascent >> descent;
  ASSERT_GT(cell, 0);
  const double scale = static_cast<double>(kTextStyleMeasureHeight) / static_cast<double>(cell);
  const TextStyleMetrics& metrics = style.Metrics();
  EXPECT_EQ(metrics.cell_height, kTextStyleMeasureHeight);
  EXPECT_NEAR(metrics.ascent, Scaled(ascent, scale), 1);
  EXPECT_NEAR(metrics.descent, Scaled(descent, scale), 1);
  EXPECT_GT(metrics.last_char, 255) << "the face covers more than one code page";
  EXPECT_GT(metrics.underscore_size, 0);

  int compared = 0;
  for (long code, advance, lsb; in >> code >> advance >> lsb; ++compared) {
    SCOPED_TRACE(code);
    const ABC& abc = style.Widths()[static_cast<size_t>(code)];
    EXPECT_NEAR(abc.abcA + static_cast<long>(abc.abcB) + abc.abcC, Scaled(advance, scale), 1);
    if (abc.abcB > 0) {
      EXPECT_NEAR(abc.abcA, Scaled(lsb, scale), 1);
    }
  }
  EXPECT_GT(compared, 0) << "fontTools listed no character";
}

TEST(TextStyleMeasureTest, EffectBitsComeFromTheMadeFontAndAStyleIsMeasuredOnce) {
  CTextStyle style;
  style.SetFaceName("Liberation Sans");
  style.LogFont().lfItalic = 1;
  style.LogFont().lfUnderline = 1;
  style.SetFlags(0x4000 | 0x0004 | 0x0001);
  style.MeasureFont(ScreenDC().Get());
  EXPECT_EQ(style.Flags(), 0x4000u | 0x0002 | 0x0008) << "alignment kept, effect bits rebuilt";

  style.LogFont().lfItalic = 0;
  style.LogFont().lfStrikeOut = 1;
  style.MeasureFont(ScreenDC().Get());
  EXPECT_EQ(style.Flags(), 0x4000u | 0x0002 | 0x0008) << "measured again";

  CTextStyle larger;
  larger.SetFaceName("Liberation Sans");
  larger.LogFont().lfItalic = 1;
  larger.LogFont().lfUnderline = 1;
  larger.SetSize(30.0f);
  larger.MeasureFont(ScreenDC().Get());
  EXPECT_EQ(larger.Widths().data(), style.Widths().data()) << "the same font shares its widths";
}

TEST(TextStyleMeasureTest, AFontMeasuredBeforeIsFoundAgainAfterItsLastStyleIsGone) {
  const ABC* first = nullptr;
  {
    CTextStyle gone;
    gone.SetFaceName("DejaVu Serif");
    gone.MeasureFont(ScreenDC().Get());
    first = gone.Widths().data();
  }
  // Had the table gone, this would most likely take its place.
  const std::vector<ABC> occupying(65536);
  CTextStyle again;
  again.SetFaceName("DejaVu Serif");
  again.MeasureFont(ScreenDC().Get());
  EXPECT_EQ(again.Widths().data(), first);
}

}  // namespace
