// SPDX-License-Identifier: GPL-3.0-or-later
// Colours: the HSB and HSL conversions and the lightness change against Python's colorsys, the
// CMYK formulas and separation plates by hand, kind changes, the exchange record and the
// stored form.
#include "vexport/model/color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/palette.h"
#include "vexport/model/tests/mem_stream.h"

namespace {

using namespace vexport;

// Answers one line per argument triple from a colorsys script reading sys.argv in threes.
std::vector<std::string> Colorsys(const char* script, const std::vector<std::string>& args) {
  // With -c, sys.argv[0] is "-c" itself, so the numbers start at argv[1] and reach the script as
  // the integer list a. The script picks its own stride: the brightness test reads the list in
  // fours.
  std::vector<std::string> command = {"-c", std::string("import colorsys as c,sys\na=[int(v) for v in sys.argv[1:]]\n") + script};
  command.insert(command.end(), args.begin(), args.end());
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", command);
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A failed run answers no lines, so the size check in each caller stops the test before a
  // missing line is indexed.
  return run.exit_code == 0 ? lines : std::vector<std::string>{};
}

// Eight edge colours and a grid of 6 x 4 x 4, together 104. RGB(255, 0, 1) has a hue just under
// 360 degrees and RGB(1, 0, 255) one just over 240, where the choice of hue sector and the wrap at
// zero matter.
std::vector<COLORREF> SampleColours() {
  std::vector<COLORREF> colours = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0),
                                   RGB(0, 0, 255), RGB(128, 128, 128), RGB(255, 0, 1), RGB(1, 0, 255)};
  for (int r = 5; r < 256; r += 50)
    for (int g = 17; g < 256; g += 60)
      for (int b = 3; b < 256; b += 70) colours.push_back(RGB(r, g, b));
  return colours;
}

// Flattens the colours to red, green, blue in decimal, so that colour i starts at argument 3 * i
// and the script's line i belongs to it.
std::vector<std::string> Channels(const std::vector<COLORREF>& colours) {
  std::vector<std::string> args;
  for (COLORREF c : colours)
    for (BYTE v : {GetRValue(c), GetGValue(c), GetBValue(c)}) args.push_back(std::to_string(v));
  return args;
}

// Three channels in the order of the model at hand: hue, saturation, brightness or lightness, or
// else red, green, blue. Numbers missing at the end of a parsed line stay at -1.
struct Triple {
  int a = -1, b = -1, c = -1;
};
Triple Parse(const std::string& line) {
  Triple t;
  std::istringstream(line) >> t.a >> t.b >> t.c;
  return t;
}
// The first part is shifted without a mask because a hue needs more than eight bits: 359 would not
// survive a cut to a byte. The other two parts are percentages of one byte each.
Triple Unpack(DWORD packed) { return {static_cast<int>(packed >> 16), static_cast<int>(packed >> 8 & 0xFF), static_cast<int>(packed & 0xFF)}; }
// Builds a colour through the exchange record, whose name runs on past the fixed fields; the
// buffer is therefore sized as the name's offset plus the text and its NUL. The palette field is
// fixed at 5, which the exchange test expects back. The buffer ends with this call, so the colour
// has to keep its own copy of the name.
CColor FromRecord(uint32_t kind, uint32_t value, const char* name) {
  std::vector<char> bytes(kColorDataNameAt + std::strlen(name) + 1);
  auto* record = reinterpret_cast<tagCOLORDATA*>(bytes.data());
  record->kind = kind;
  record->value = value;
  record->palette = 5;
  std::memcpy(record->name, name, std::strlen(name) + 1);
  return CColor(record, bytes.size());
}

Triple Split(COLORREF rgb) { return {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)}; }

// The first channel has a slack of its own because a hue may fall on either side of a whole degree
// while the percentages must match exactly. For red, green, blue triples both slacks are 1.
void ExpectNear(const Triple& got, const Triple& want, int hue_slack, int slack, const std::string& what) {
  EXPECT_NEAR(got.a, want.a, hue_slack) << what;
  EXPECT_NEAR(got.b, want.b, slack) << what;
  EXPECT_NEAR(got.c, want.c, slack) << what;
}

// Hue, saturation and brightness (or lightness) are exact but for a hue on the edge of a whole
// degree, where the two programs' float steps differ.
TEST(ColorTest, HsbAndHslAgreeWithColorsys) {
  const std::vector<COLORREF> colours = SampleColours();
  // HSB parts are cut to whole numbers, not rounded: the hue of RGB(255, 0, 1), about 359.76, is
  // expected as 359.
  const auto hsb = Colorsys(
      "for i in range(0,len(a),3):\n"
      " h,s,v=c.rgb_to_hsv(a[i]/255,a[i+1]/255,a[i+2]/255)\n"
      " print(int(h*360),int(s*100),int(v*100))\n",
      Channels(colours));
  // HSL parts are rounded, so the same hue of 359.76 is expected as 360 and does not wrap to 0.
  // Lightness is rounded only for a colour with saturation; a grey's is cut. colorsys returns
  // lightness before saturation, and the print swaps them into the order Unpack gives.
  const auto hsl = Colorsys(
      "for i in range(0,len(a),3):\n"
      " h,l,s=c.rgb_to_hls(a[i]/255,a[i+1]/255,a[i+2]/255)\n"
      " print(int(h*360+0.5),int(s*100+0.5),int(l*100+(0.5 if s else 0)))\n",
      Channels(colours));
  ASSERT_EQ(hsb.size(), colours.size()) << "python3 colorsys did not answer";
  ASSERT_EQ(hsl.size(), colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    ExpectNear(Unpack(RGBtoHSB(colours[i])), Parse(hsb[i]), 1, 0, "HSB of " + std::to_string(colours[i]));
    ExpectNear(Unpack(RGBtoHSL(colours[i])), Parse(hsl[i]), 1, 0, "HSL of " + std::to_string(colours[i]));
  }
}

TEST(ColorTest, HsbAndHslBackToRgbAgreeWithColorsys) {
  std::vector<Triple> inputs;
  // 16 hues by 3 saturations by 5 levels, 240 inputs. Saturation 0 covers the greys, and levels 0
  // and 100 cover black and the upper end of each model.
  for (int hue = 0; hue < 360; hue += 23)
    for (int s : {0, 35, 100})
      for (int third : {0, 20, 50, 77, 100}) inputs.push_back({hue, s, third});
  std::vector<std::string> args;
  for (const Triple& t : inputs)
    for (int v : {t.a, t.b, t.c}) args.push_back(std::to_string(v));
  const auto from_hsb = Colorsys(
      "for i in range(0,len(a),3):\n"
      " print(*[int(x*255) for x in c.hsv_to_rgb(a[i]/360,a[i+1]/100,a[i+2]/100)])\n", args);
  // hls_to_rgb takes lightness second, hence a[i+2] before a[i+1].
  const auto from_hsl = Colorsys(
      "for i in range(0,len(a),3):\n"
      " print(*[int(x*255) for x in c.hls_to_rgb(a[i]/360,a[i+2]/100,a[i+1]/100)])\n", args);
  ASSERT_EQ(from_hsb.size(), inputs.size()) << "python3 colorsys did not answer";
  ASSERT_EQ(from_hsl.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    const DWORD packed = PackHsx(inputs[i].a, inputs[i].b, inputs[i].c);
    const std::string what = std::to_string(inputs[i].a) + "/" + std::to_string(inputs[i].b) + "/" + std::to_string(inputs[i].c);
    ExpectNear(Split(HSBtoRGB(packed)), Parse(from_hsb[i]), 1, 1, "HSB " + what);
    ExpectNear(Split(HSLtoRGB(packed)), Parse(from_hsl[i]), 1, 1, "HSL " + what);
  }
  // Checked exactly, since the slack above would also let 128 pass: 50 percent of 255 is 127.5 and
  // is cut to 127, and without saturation the hue of 200 has no effect.
  EXPECT_EQ(HSLtoRGB(PackHsx(200, 0, 50)), RGB(127, 127, 127));
}

// For RGB(200, 100, 50) the complements are 55, 155 and 205, so k is 55. Magenta is 100 * 100 /
// 255 = 39, yellow 150 * 100 / 255 = 58 and black 55 * 100 / 255 = 21, each cut to a whole
// percent. Going back, PackCmyk(60, 0, 0, 60) reaches 120 percent in red, which is held at 100 and
// gives 0, while green and blue get 255 * 0.4 = 102.
TEST(ColorTest, CmykFollowsTheIntegerFormulas) {
  struct Case {
    COLORREF rgb;
    DWORD cmyk;
  };
  // c' = 255 - red ..., k = min; amounts (x - k) * 100 / 255 and k * 100 / 255.
  const Case to_cmyk[] = {{RGB(255, 255, 255), PackCmyk(0, 0, 0, 0)},   {RGB(0, 0, 0), PackCmyk(0, 0, 0, 100)},
                          {RGB(255, 0, 0), PackCmyk(0, 100, 100, 0)},   {RGB(200, 100, 50), PackCmyk(0, 39, 58, 21)},
                          {RGB(10, 20, 30), PackCmyk(7, 3, 0, 88)}};
  for (const Case& c : to_cmyk) EXPECT_EQ(RGBtoCMYK(c.rgb), c.cmyk) << c.rgb;
  // channel = trunc(255 * (1 - min(1, amount + black))).
  const Case to_rgb[] = {{RGB(0, 102, 102), PackCmyk(60, 0, 0, 60)},   {RGB(255, 0, 255), PackCmyk(0, 100, 0, 0)},
                         {RGB(0, 0, 0), PackCmyk(10, 20, 30, 100)},    {RGB(229, 204, 178), PackCmyk(0, 10, 20, 10)}};
  for (const Case& c : to_rgb) EXPECT_EQ(CMYKtoRGB(c.cmyk), c.rgb) << std::hex << c.cmyk;
}

// GetRGB(1) is the drawn colour, and 2 to 5 are the cyan, magenta, yellow and black plates. Full
// ink shows as black and no ink as white: an amount of 25 gives 75 * 255 / 100 = 191.
TEST(ColorTest, SeparationPlatesShowEachAmountAsAGrey) {
  struct Case {
    BYTE c, m, y, k;
    BYTE plates[4];  // (100 - amount) * 255 / 100
  };
  const Case cases[] = {{0, 100, 0, 0, {255, 0, 255, 255}}, {0, 0, 0, 0, {255, 255, 255, 255}},
                        {25, 50, 75, 10, {191, 127, 63, 229}}};
  for (const Case& c : cases) {
    CColor colour;
    colour.SetCMYK(c.c, c.m, c.y, c.k);
    for (int plate = 0; plate < 4; ++plate)
      EXPECT_EQ(colour.GetRGB(2 + plate), RGB(c.plates[plate], c.plates[plate], c.plates[plate])) << plate;
    // Selectors 7 and 0 name no plate and answer white.
    EXPECT_EQ(colour.GetRGB(7), RGB(255, 255, 255));
    EXPECT_EQ(colour.GetRGB(0), RGB(255, 255, 255));
  }
  CColor orange(RGB(200, 100, 50));  // an RGB colour's plates come from its CMYK conversion
  EXPECT_EQ(orange.GetCyan(), 0);
  EXPECT_EQ(orange.GetYellow(), 58);
  // Black is 21 percent here, so its plate is 79 * 255 / 100 = 201.
  EXPECT_EQ(orange.GetRGB(5), RGB(201, 201, 201));
}

TEST(ColorTest, BrightnessOfGreysAndColoursAgainstColorsys) {
  struct Grey {
    BYTE grey;
    int amount;
    BYTE expected;  // d = grey*100/255; d' = d + amount of the room; d'*255/100
  };
  // Traced for 0x66, which is 102: d is 40, half of the remaining 60 makes it 70, and 70 * 255 /
  // 100 is 178, or 0xB2. A negative amount takes its share of d instead: 128 gives 50, -50 percent
  // leaves 25, and the result is 63.
  const Grey greys[] = {{0x66, 50, 0xB2}, {128, 50, 191}, {128, -50, 63}, {0, 100, 255}, {255, -100, 0}};
  for (const Grey& g : greys) {
    CColor colour(RGB(g.grey, g.grey, g.grey));
    colour.SetType(kColorCmyk);
    colour.AdjustBright(g.amount);
    EXPECT_EQ(colour.GetRGB(1), RGB(g.expected, g.expected, g.expected)) << int(g.grey) << " " << g.amount;
    EXPECT_EQ(colour.Kind(), kColorRgb);  // a grey becomes an RGB colour
  }
  const std::vector<COLORREF> colours = {RGB(200, 40, 40), RGB(10, 120, 220), RGB(90, 200, 30), RGB(200, 190, 40)};
  const int amounts[] = {-60, -20, 30, 70};
  std::vector<std::string> args;
  for (COLORREF rgb : colours)
    for (int amount : amounts)
      for (int v : {int(GetRValue(rgb)), int(GetGValue(rgb)), int(GetBValue(rgb)), amount}) args.push_back(std::to_string(v));
  // The lightness is rounded to a whole percent and then moved by p percent of the way to white,
  // or to black when p is negative. RGB(200, 40, 40) has lightness 47: an amount of 30 adds int(30
  // * 53 / 100) = 15 for 62, and -60 takes away 28 for 19.
  const auto expected = Colorsys(
      "for i in range(0,len(a),4):\n"
      " r,g,b,p=a[i:i+4]\n"
      " h,l,s=c.rgb_to_hls(r/255,g/255,b/255)\n"
      " L=int(l*100+0.5); L=L+int(p*(L if p<0 else 100-L)/100)\n"
      " print(*[int(v*255) for v in c.hls_to_rgb(int(h*360+0.5)/360,L/100,int(s*100+0.5)/100)])\n",
      args);
  ASSERT_EQ(expected.size(), colours.size() * 4) << "python3 colorsys did not answer";
  size_t line = 0;
  for (COLORREF rgb : colours) {
    for (int amount : amounts) {
      for (BYTE kind : {kColorRgb, kColorHsl, kColorCmyk}) {
        CColor colour(rgb);
        colour.SetType(kind);
        colour.AdjustBright(amount);
        EXPECT_EQ(colour.Kind(), kind);  // converted back to the kind it had
        // CMYK is checked for its kind only, because whole percentages are coarser than the slack
        // of 1: by the formulas tested above, RGB(200, 100, 50) goes to CMYK and comes back with a
        // blue of 53.
        if (kind != kColorCmyk)
          ExpectNear(Split(colour.GetRGB(1)), Parse(expected[line]), 1, 1, std::to_string(rgb) + " " + std::to_string(amount));
      }
      // One expected line serves all three kinds of a colour and amount, so the line moves on
      // outside the kind loop. The loops must nest as they did when args was filled.
      ++line;
    }
  }
}

TEST(ColorTest, KindChanges) {
  CColor rgb(RGB(255, 0, 0));
  // A colour that stands for no palette entry cannot be turned into a deleted one; the call leaves
  // it as it is.
  rgb.SetType(kColorDeleted);
  EXPECT_EQ(rgb.Kind(), kColorRgb);
  rgb.SetType(kColorHsb);
  EXPECT_EQ(rgb.Value(), PackHsx(0, 100, 100));
  // Changing to the kind it already has must not convert the value a second time.
  rgb.SetType(kColorHsb);
  EXPECT_EQ(rgb.Value(), PackHsx(0, 100, 100));
  rgb.SetType(kColorCmyk);
  EXPECT_EQ(rgb.Value(), PackCmyk(0, 100, 100, 0));
  rgb.SetType(kColorNone);  // a kind without a model keeps the drawn colour as its value
  EXPECT_EQ(rgb.Value(), RGB(255, 0, 0));

  CKWPalette palette;
  CColor green(RGB(0, 200, 0));
  green.SetName("grass");
  palette.AddColor(green);
  CColor entry;
  // From here the colour holds the palette and an index, and its drawn colour comes from the
  // entry.
  entry.SetPaletteEntry(&palette, 0);
  EXPECT_EQ(entry.GetRGB(1), RGB(0, 200, 0));
  entry.SetType(kColorDeleted);  // the entry is not deleted: nothing changes
  EXPECT_EQ(entry.Kind(), kColorPalette);
  entry.SetName("meadow");  // the entry takes the name too
  EXPECT_STREQ(palette.GetColor(0)->Name(), "meadow");
  palette.GetColor(0)->SetRGB(RGB(0, 100, 0));  // looked up each time
  EXPECT_EQ(entry.GetRGB(1), RGB(0, 100, 0));
  EXPECT_EQ(entry.GetGreen(), 100);

  // The copy refers to the same palette entry. Once that entry is overwritten with a deleted
  // colour, the SetType call that did nothing above goes through and takes over the entry's kind
  // and its value 7.
  CColor deleted = entry;
  *palette.GetColor(0) = FromRecord(kColorDeleted, 7, "");
  deleted.SetType(kColorDeleted);  // the deleted entry's copy
  EXPECT_EQ(deleted.Kind(), kColorDeleted);
  EXPECT_EQ(deleted.Value(), 7u);

  // The entry is renamed after the link is made, so finding "old" on the converted colour shows
  // that the name is read from the entry at conversion. The link to the palette is dropped with
  // it.
  CColor converted;
  converted.SetPaletteEntry(&palette, 0);
  palette.GetColor(0)->SetName("old");
  converted.SetType(kColorRgb);  // takes the entry's name; the value from the cached colour
  EXPECT_STREQ(converted.Name(), "old");
  EXPECT_EQ(converted.Palette(), nullptr);
}

TEST(ColorTest, PaletteEntriesAreFollowedAndSelfReferenceEnds) {
  CKWPalette palette;
  palette.AddColor(CColor(RGB(1, 2, 3)));
  palette.AddColor(CColor());
  palette.GetColor(1)->SetPaletteEntry(&palette, 0);  // entry 1 stands for entry 0
  CColor chained;
  chained.SetPaletteEntry(&palette, 1);
  // Entry 0 changes after both links are set, so the answer is right only if the whole chain is
  // followed at the time of reading.
  palette.GetColor(0)->SetRGB(RGB(4, 5, 6));
  EXPECT_EQ(chained.GetRGB(1), RGB(4, 5, 6));
  palette.AddColor(CColor());
  palette.GetColor(2)->SetPaletteEntry(&palette, 2);  // entry 2 stands for itself
  // A lookup through entry 2 leads back to entry 2; it has to end and answer black instead of
  // running on.
  CColor probe;
  probe.SetPaletteEntry(&palette, 2);
  EXPECT_EQ(probe.GetRGB(1), 0u);
  probe.SetPaletteEntry(&palette, 9);  // no such entry
  EXPECT_EQ(probe.GetRGB(1), 0u);
}

TEST(ColorTest, ExchangeRecordCarriesKindValueFieldAndName) {
  struct Case {
    uint32_t kind, value;
    COLORREF display;
  };
  // Each kind reads the same 32-bit value by its own model. The paper kind reads it as CMYK, so
  // 60, 0, 0, 60 is drawn as RGB(0, 102, 102).
  const Case cases[] = {{kColorRgb, RGB(1, 2, 3), RGB(1, 2, 3)},
                        {kColorCmyk, PackCmyk(0, 100, 0, 0), RGB(255, 0, 255)},
                        {kColorPaper, PackCmyk(60, 0, 0, 60), RGB(0, 102, 102)},
                        {kColorHsb, PackHsx(120, 100, 100), RGB(0, 255, 0)},
                        {kColorHsl, PackHsx(240, 100, 50), RGB(0, 0, 255)},
                        {kColorNone, 0, 0}};
  for (const Case& c : cases) {
    const CColor colour = FromRecord(c.kind, c.value, "pink");
    EXPECT_EQ(colour.GetRGB(1), c.display) << c.kind;
    // Room for exactly "pink" and its NUL, so one byte less must be refused.
    std::vector<char> out(kColorDataNameAt + 5);
    auto* back = reinterpret_cast<tagCOLORDATA*>(out.data());
    ASSERT_TRUE(colour.FillColorData(back, out.size()));
    EXPECT_EQ(back->kind, c.kind);
    EXPECT_EQ(back->value, c.value);
    EXPECT_EQ(back->palette, 5u);
    EXPECT_STREQ(back->name, "pink");
    EXPECT_FALSE(colour.FillColorData(back, out.size() - 1));  // no room for the NUL
  }
  // No byte of the buffer is zero, so only the size passed to the constructor can end the name,
  // after the three bytes past its offset.
  std::vector<char> bytes(kColorDataNameAt + 3, 'x');  // a name without its NUL ends at the record
  CColor cut(reinterpret_cast<tagCOLORDATA*>(bytes.data()), bytes.size());
  EXPECT_STREQ(cut.Name(), "xxx");
}

using test::MemStream;

TEST(ColorTest, StoredColourReadsBackAsAnObjectBlock) {
  MemStream s;
  CColor colour;
  colour.SetCMYK(10, 20, 30, 40);
  colour.SetName("ink");
  ASSERT_EQ(StreamSaveObject(s.stream, &colour, 0, 0), 0);
  s.stream->Rewind();
  // The loader creates the object from the type stored in the block, and the reference it hands
  // back is released at the end of the test.
  CObjBase* loaded = nullptr;
  ASSERT_EQ(StreamLoadObject(s.stream, &loaded, nullptr), 0);
  auto* back = static_cast<CColor*>(loaded);
  EXPECT_EQ(back->GetType(), kTypeColor);
  EXPECT_TRUE(back->IsValid());
  EXPECT_EQ(back->Kind(), kColorCmyk);
  EXPECT_EQ(back->Value(), PackCmyk(10, 20, 30, 40));
  EXPECT_EQ(back->Display(), colour.Display());
  EXPECT_STREQ(back->Name(), "ink");
  back->Release();
}

// A colour block read into a colour in place: whole, it replaces the colour; with a name whose
// length reaches past the block it fails and the colour stays as it was.
TEST(ColorTest, AColourBlockReplacesTheColourOnlyWhenItReadsWhole) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    MemStream s;
    CColor stored;
    stored.SetCMYK(10, 20, 30, 40);
    stored.SetName("ink");
    ASSERT_EQ(SaveColorBlock(s.stream, stored, 0), 0);
    // The sum is 37, the position of the name's length in the block. It has to follow the stored
    // layout: if a field before the name changes size, the damage below lands elsewhere.
    constexpr int32_t kNameLengthAt = 16 + 8 + 1 + 12;  // header, type and version, kind, three words
    if (cut) {
      // The block is first written whole and then only its name length is overwritten, so kind and
      // value still read well and the failure comes late, at the name.
      s.stream->Seek(kNameLengthAt);
      s.stream->WriteInt(1000);
    }
    s.stream->Rewind();
    // The target starts with a kind, colour and name that all differ from the stored ones, so a
    // partly applied block would show in one of the checks below.
    CColor colour(RGB(1, 2, 3));
    colour.SetName("old");
    const int32_t result = LoadColorBlock(s.stream, colour, nullptr);
    EXPECT_EQ(result < 0, cut);
    EXPECT_EQ(colour.Kind(), cut ? kColorRgb : kColorCmyk);
    EXPECT_EQ(colour.Display(), cut ? RGB(1, 2, 3) : stored.Display());
    EXPECT_STREQ(colour.Name(), cut ? "old" : "ink");
  }
}

}  // namespace
