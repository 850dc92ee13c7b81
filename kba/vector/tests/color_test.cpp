// SPDX-License-Identifier: GPL-3.0-or-later
// Colours: RGB to and from HSB and HSL over a sampled 8-bit cube against Python's colorsys with
// the integer scaling of the conversions, CMYK and the edge cases as tables, the text forms
// read back, and the colour record whose name is cut to the room it has and read no further
// than its end.
#include "kba/vector/model/color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kba/vector/tests/python_oracle.h"

namespace {

// Each line: kind, the inputs, what the conversion gave. Python recomputes the exact value;
// a result may differ by one only where the exact value lies within 1e-4 of the boundary that
// truncation or rounding turns on (the conversions work in single precision).
constexpr char kColorsysCheck[] = R"(
import sys, math, colorsys
def near(got, exact, rounding):
    want = math.floor(exact + 0.5) if rounding else math.floor(exact)
    edge = abs((exact + (0.5 if rounding else 0)) - round(exact + (0.5 if rounding else 0))) < 1e-4
    return got == want or (edge and abs(got - want) == 1)
bad = []
for line in open(sys.argv[1]):
    kind, *v = line.split(); v = [int(x) for x in v]
    if kind == 'hsb':
        r, g, b, h, s, x = v
        eh, es, ex = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
        ok = near(h, eh * 360, False) and near(s, es * 100, False) and near(x, ex * 100, False)
    elif kind == 'hsl':
        r, g, b, h, s, x = v
        eh, el, es = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
        grey = max(r, g, b) == min(r, g, b)
        ok = near(h, eh * 360, True) and near(s, es * 100, True) and near(x, el * 100, not grey)
    else:
        h, s, x, r, g, b = v
        c = colorsys.hsv_to_rgb(h / 360, s / 100, x / 100) if kind == 'rgb_of_hsb' else \
            colorsys.hls_to_rgb(h / 360, x / 100, s / 100)
        ok = all(near(got, e * 255, False) for got, e in zip((r, g, b), c))
    if not ok: bad.append(line)
print(''.join(bad[:20]) + 'checked %d' % len(bad))
)";

TEST(Colors, ConversionsAgreeWithColorsys) {
  std::ostringstream cases;
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 17) {
      for (int b = 0; b < 256; b += 51) {
        const DWORD rgb = static_cast<DWORD>(r | g << 8 | b << 16);
        const DWORD hsb = CColor::RGBtoHSB(rgb), hsl = CColor::RGBtoHSL(rgb);
        cases << "hsb " << r << ' ' << g << ' ' << b << ' ' << (hsb >> 16) << ' ' << ((hsb >> 8) & 0xFF) << ' '
              << (hsb & 0xFF) << '\n';
        cases << "hsl " << r << ' ' << g << ' ' << b << ' ' << (hsl >> 16) << ' ' << ((hsl >> 8) & 0xFF) << ' '
              << (hsl & 0xFF) << '\n';
      }
    }
  }
  for (int h = 0; h < 360; h += 7) {
    for (int s = 0; s <= 100; s += 10) {
      for (int x = 0; x <= 100; x += 10) {
        const DWORD packed = static_cast<DWORD>(h << 16 | s << 8 | x);
        for (const auto& [kind, rgb] : {std::pair{"rgb_of_hsb", CColor::HSBtoRGB(packed)},
                                        std::pair{"rgb_of_hsl", CColor::HSLtoRGB(packed)}}) {
          cases << kind << ' ' << h << ' ' << s << ' ' << x << ' ' << (rgb & 0xFF) << ' ' << ((rgb >> 8) & 0xFF) << ' '
                << ((rgb >> 16) & 0xFF) << '\n';
        }
      }
    }
  }
  EXPECT_EQ(PythonVerdict(kColorsysCheck, cases.str()), "checked 0\n");
}

TEST(Colors, EdgeCasesOfTheConversions) {
  const struct {
    const char* what;
    DWORD got;
    DWORD expected;
  } cases[] = {
      {"CMYK of white", CColor::RGBtoCMYK(0xFFFFFF), 0},
      {"CMYK of black", CColor::RGBtoCMYK(0), 100},
      {"CMYK of red", CColor::RGBtoCMYK(0x0000FF), 0x00646400},
      {"CMYK of (51, 102, 153)", CColor::RGBtoCMYK(0x996633), 0x28140028},
      {"RGB of full cyan", CColor::CMYKtoRGB(0x64000000), 0xFFFF00},
      {"RGB of cyan and black past 100, in single precision", CColor::CMYKtoRGB(0x3C000050), 0x323200},
      {"red from HSB", CColor::HSBtoRGB(0x00006464), 0x0000FF},
      {"grey from HSB", CColor::HSBtoRGB(0x00000032), 0x7F7F7F},
      {"HSB of red, truncated", CColor::RGBtoHSB(0x0000FF), 0x00006464},
      {"white from HSL", CColor::HSLtoRGB(0x00000064), 0xFFFFFF},
      {"HSL of (255, 128, 128)", CColor::RGBtoHSL(0x8080FF), 0x0000644B},
      {"back from HSL", CColor::HSLtoRGB(0x0000644B), 0x7F7FFF},
      {"HSL of a grey truncates", CColor::RGBtoHSL(0x7F7F7F), 49},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(GetColorTypeFromString("Undefined type"), kColorNone);
  EXPECT_EQ(GetColorTypeFromString("rgb"), kColorNone);
  EXPECT_EQ(GetColorTypeFromString("Paper"), kColorPaper);
  EXPECT_STREQ(GetColorTypeString(42), "Undefined type");
}

TEST(Colors, InksBrightnessAndTypes) {
  CColor red(0x0000FF);
  EXPECT_EQ(red.GetRGB(3), 0x000000u) << "magenta 100";
  EXPECT_EQ(red.GetRGB(0), 0xFFFFFFu);
  EXPECT_EQ(red.GetRGB(1), 0x0000FFu);
  CColor bright(0x123456);
  bright.AdjustBright(100);
  EXPECT_EQ(static_cast<DWORD>(bright), 0xFFFFFFu);
  bright.AdjustBright(-100);
  EXPECT_EQ(static_cast<DWORD>(bright), 0u);
  CColor black(0u);
  black.AdjustBright(50);
  EXPECT_EQ(static_cast<DWORD>(black), 0x7F7F7Fu);
  CColor converted(0x8080FF);
  converted.SetType(kColorHSL);
  EXPECT_EQ(converted.GetValue(), 0x0000644Bu);
  EXPECT_EQ(static_cast<DWORD>(converted), 0x8080FFu) << "the display stays";
  converted.SetType(kColorCMYK);
  EXPECT_EQ(converted.GetValue(), CColor::RGBtoCMYK(0x8080FF));
  CColor none(kColorNone, 0x123456);
  EXPECT_EQ(none.GetValue(), 0u);
  EXPECT_EQ(static_cast<DWORD>(none), 0u);
  EXPECT_FALSE(CColor(kColorRGB, 1, "Name") == CColor(kColorRGB, 1, "name"));
  EXPECT_TRUE(CColor(kColorRGB, 1, "Name") == CColor(kColorRGB, 1, "Name"));
}

// Each model's fields read the stored value for a colour of that model and the conversion of
// the display RGB for any other, a paper colour's CMYK included. The numbers were worked with
// a numpy single-precision model of the conversions.
TEST(Colors, FieldGettersReadTheirModel) {
  const struct {
    BYTE type;
    DWORD value;
    int cmyk[4], hsb[3], hsl[3];
  } cases[] = {
      {kColorRGB, 0x8080FF, {0, 49, 49, 0}, {0, 49, 100}, {0, 100, 75}},
      {kColorCMYK, 0x0A141E28, {10, 20, 30, 40}, {29, 40, 49}, {29, 25, 40}},
      {kColorHSB, CColor::HSB(200, 50, 80), {40, 13, 0, 20}, {200, 50, 80}, {200, 50, 60}},
      {kColorHSL, CColor::HSL(200, 50, 80), {20, 6, 0, 10}, {200, 22, 89}, {200, 50, 80}},
      {kColorPaper, 0x0A141E28, {0, 10, 20, 50}, {29, 40, 49}, {29, 25, 40}},
  };
  for (const auto& c : cases) {
    const CColor color(c.type, c.value);
    SCOPED_TRACE(color.GetTypeString());
    EXPECT_EQ((std::vector<int>{color.GetCyan(), color.GetMagenta(), color.GetYellow(), color.GetBlack()}),
              (std::vector<int>(c.cmyk, c.cmyk + 4)));
    EXPECT_EQ((std::vector<int>{color.GetHue(), color.GetSaturation(), color.GetBrightness()}),
              (std::vector<int>(c.hsb, c.hsb + 3)));
    EXPECT_EQ((std::vector<int>{color.GetHSLHue(), color.GetHSLSaturation(), color.GetHSLLumidity()}),
              (std::vector<int>(c.hsl, c.hsl + 3)));
    EXPECT_EQ(color.GetPaletteIndex(), 0);
  }
  EXPECT_STREQ(CColor(kColorPaper, 0).GetTypeString(), "Paper");
  EXPECT_STREQ(CColor(42, 0).GetTypeString(), "Undefined type");
}

// The conversions keep the display and name, computing the value in the new model; a palette
// entry set by index alone drops the palette it had and answers its index.
TEST(Colors, ConversionsAndPaletteEntries) {
  CColor color(kColorRGB, 0x8080FF, "Salmon");
  const struct {
    void (CColor::*convert)();
    BYTE type;
    DWORD value;
  } steps[] = {{&CColor::ConvertToHSB, kColorHSB, CColor::RGBtoHSB(0x8080FF)},
               {&CColor::ConvertToCMYK, kColorCMYK, CColor::RGBtoCMYK(0x8080FF)},
               {&CColor::ConvertToHSL, kColorHSL, CColor::RGBtoHSL(0x8080FF)},
               {&CColor::ConvertToPalette, kColorPalette, 0},
               {&CColor::ConvertToRGB, kColorRGB, 0x8080FF}};
  for (const auto& step : steps) {
    (color.*step.convert)();
    EXPECT_EQ(color.GetType(), step.type);
    EXPECT_EQ(color.GetValue(), step.value) << color.GetTypeString();
    EXPECT_EQ(static_cast<DWORD>(color), 0x8080FFu);
    EXPECT_STREQ(color.GetName(), "Salmon");
  }
  tagCOLORDATALITE record{kColorRGB, 0x10, 7};
  color.SetCDLite(&record);
  color.SetPalette(DWORD{12});
  color.GetCDLite(&record);
  EXPECT_EQ(record.type, kColorPalette);
  EXPECT_EQ(record.value, 12u);
  EXPECT_EQ(record.palette, 0u);
  EXPECT_EQ(color.GetPaletteIndex(), 12);
  EXPECT_EQ(color.GetPalette(), 12);
  EXPECT_EQ(color.GetPaletteNumber(), 0);
  color.SetPalette(BYTE{3}, 99);
  EXPECT_EQ(color.GetPaletteIndex(), 12) << "the arguments select nothing";
  EXPECT_EQ(CColor::HSL(359, 100, 50), 0x01676432u);
  EXPECT_EQ(CColor::RGBtoPalette(0x123456), 0u);
}

TEST(Colors, TextFormsReadBack) {
  const CColor black(CKString("R: 0,G: 0,B: 0,Black"), kColorRGB);
  EXPECT_EQ(static_cast<DWORD>(black), 0u);
  EXPECT_STREQ(black.GetName(), "Black");
  EXPECT_STREQ(CColor(CKString("R:1,G:2,B:3,Deep, dark"), kColorRGB).GetName(), "Deep") << "cut at the comma";
  EXPECT_STREQ(CColor(kColorRGB, 0x1E140A).GetColorStringShort(), "R:10 G:20 B:30");
  const struct {
    BYTE type;
    DWORD value;
  } colors[] = {{kColorRGB, 0x1E140A}, {kColorCMYK, 0x0A141E28}, {kColorHSB, 0x00783C50}, {kColorHSL, 0x01003219}};
  for (const auto& c : colors) {
    const CColor color(c.type, c.value, "Name");
    const CColor read(color.GetColorString(), c.type);
    EXPECT_TRUE(read == color) << color.GetColorString();
  }
  EXPECT_STREQ(CColor(kColorCMYK, 0x0A141E28, "Ink").GetColorString(), "C:10,M:20,Y:30,K:40,Ink");
}

// The record's room for the name is the holder's: a long name is cut, and a record whose name
// has no terminator is read no further than its end (the address sanitizer watches both).
TEST(Colors, TheRecordsNameKeepsToItsRoom) {
  const CColor named(kColorRGB, 0x010203, "A rather long colour name");
  const size_t size = kColorDataNameAt + 8;
  std::unique_ptr<char[]> bytes(new char[size]);
  auto* record = reinterpret_cast<tagCOLORDATA*>(bytes.get());
  ASSERT_TRUE(named.FillColorData(record, size));
  EXPECT_STREQ(record->name, "A rathe");
  EXPECT_FALSE(named.FillColorData(record, kColorDataNameAt));
  std::memset(record->name, 'x', 8);  // no terminator left
  const CColor read(record, size);
  EXPECT_STREQ(read.GetName(), "xxxxxxxx");
  EXPECT_EQ(read.GetValue(), 0x010203u);
  tagCOLORDATALITE lite{};
  named.GetCDLite(&lite);
  EXPECT_EQ(CColor(&lite).GetValue(), 0x010203u);
}

}  // namespace
