// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/text_shape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/src/font_match.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// The face that Fontconfig gives a family and style, at an em size in pixels.
std::shared_ptr<const kp::gdi::ResolvedFont> Resolve(const std::string& family, LONG pixels, int weight, bool italic) {
  auto font = std::make_shared<kp::gdi::ResolvedFont>();
  font->request = {family, weight, italic};
  font->face = kp::gdi::MatchFace(font->request);
  if (!font->face) return nullptr;
  font->em = pixels * 64;
  const auto lock = kp::gdi::FaceLock();
  font->sized = font->face->Sized(font->em);
  return font->sized ? font : nullptr;
}

void ExpectSameLayout(const kp::gdi::ShapedText& plain, const kp::gdi::ShapedText& shaped, const std::wstring& where) {
  ASSERT_EQ(plain.glyphs.size(), shaped.glyphs.size()) << where;
  for (size_t i = 0; i < plain.glyphs.size(); ++i) {
    const kp::gdi::ShapedGlyph& a = plain.glyphs[i];
    const kp::gdi::ShapedGlyph& b = shaped.glyphs[i];
    EXPECT_TRUE(a.face == b.face && a.glyph == b.glyph && a.x == b.x && a.y_offset == b.y_offset && a.cluster == b.cluster)
        << where << " glyph " << i;
  }
  EXPECT_EQ(plain.advances, shaped.advances) << where;
  EXPECT_EQ(plain.width, shaped.width) << where;
}

// Wherever the plain layout answers, it equals HarfBuzz's shaping: installed faces of several
// designs, sizes and styles, every character below 256 alone and together, and
// texts where ligatures, kerning pairs, dotted letters before marks and marks would change
// the shaping. Captions (file names and dates in DejaVu Sans) take the plain layout; texts
// with a mark, a right-to-left paragraph or a character beyond 255 do not.
TEST(TextShape, PlainLayoutEqualsShapingWhereverItAnswers) {
  std::vector<std::wstring> texts = {L"IMG_0001.JPG", L"2026-01-02 03:04", L"fi fl ffi office", L"AVAWAY Ta To LT",
                                     L"i j \u00EF \u00ED", L"\u00C6r\u00F8sk\u00F8bing caf\u00E9", L"soft\u00ADhyphen",
                                     L"e\u0301", L"\u05E9\u05DC\u05D5\u05DD", L"Gr\u00FC\u00DFe \u20AC", L""};
  std::wstring all;
  for (wchar_t c = 0x20; c < 0x100; ++c) {
    texts.emplace_back(1, c);
    all += c;
  }
  texts.push_back(all);
  const char* families[] = {"DejaVu Sans", "DejaVu Serif",    "DejaVu Sans Mono", "Liberation Sans",
                            "Liberation Serif", "Liberation Mono", "Nimbus Sans", "URW Gothic", "C059",
                            "WenQuanYi Micro Hei"};
  int plain_answers = 0;
  for (const char* family : families) {
    for (const LONG pixels : {9, 13, 20, 48}) {
      for (const auto& [weight, italic] : {std::pair<int, bool>{400, false}, {700, true}}) {
        const auto font = Resolve(family, pixels, weight, italic);
        ASSERT_TRUE(font) << family;
        for (const std::wstring& text : texts) {
          const std::wstring where = kp::Utf8ToWide(family) + L" " + std::to_wstring(pixels) + L" \"" + text + L"\"";
          const auto plain = kp::gdi::ShapePlain(*font, text, false);
          if (!plain) continue;
          ++plain_answers;
          ExpectSameLayout(*plain, kp::gdi::ShapeThroughHarfBuzz(*font, text, false), where);
          EXPECT_FALSE(kp::gdi::ShapePlain(*font, text, true)) << "right to left";
        }
      }
    }
  }
  EXPECT_GT(plain_answers, 0);
  const auto captions = Resolve("DejaVu Sans", 13, 400, false);
  for (const wchar_t* caption : {L"IMG_0001.JPG", L"2026-01-02 03:04"}) EXPECT_TRUE(kp::gdi::ShapePlain(*captions, caption, false)) << caption;
  for (const wchar_t* shaped : {L"e\u0301", L"\u05E9\u05DC\u05D5\u05DD", L"\u20AC", L"soft\u00ADhyphen"}) {
    EXPECT_FALSE(kp::gdi::ShapePlain(*captions, shaped, false)) << shaped;
  }
}

// A copy of DejaVu Sans whose only substitution, contextual alternates (on by default), turns
// every "a" into "b": text with an "a" must go through HarfBuzz, which shows the change, and
// text without one still takes the plain layout.
TEST(TextShape, ACharacterThatALookupChangesIsNotPlain) {
  const auto original = Resolve("DejaVu Sans", 13, 400, false);
  ASSERT_TRUE(original);
  const auto matched = kelvo::test::RunProgram("/usr/bin/fc-match", {"-f", "%{file}", "DejaVu Sans"});
  ASSERT_EQ(matched.exit_code, 0);
  const std::filesystem::path file = kelvo::test::MakeTempDir("calt") / "alternates.ttf";
  const auto made = kelvo::test::RunProgram("/usr/bin/python3", {"-c", R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
font = TTFont(sys.argv[1])
addOpenTypeFeaturesFromString(font, """languagesystem DFLT dflt; languagesystem latn dflt;
feature calt { sub a by b; } calt;""", tables=["GSUB"])
font.save(sys.argv[2])
)", matched.out, file.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  auto font = std::make_shared<kp::gdi::ResolvedFont>(*original);
  font->face = kp::gdi::FontFace::Open(file.string(), 0);
  ASSERT_TRUE(font->face);
  {
    const auto lock = kp::gdi::FaceLock();
    font->sized = font->face->Sized(font->em);
  }
  ASSERT_TRUE(font->sized);
  const kp::gdi::ShapedText banana = kp::gdi::ShapeThroughHarfBuzz(*font, L"banana", false);
  ASSERT_EQ(banana.glyphs.size(), 6u);
  EXPECT_EQ(banana.glyphs[1].glyph, font->sized->GlyphOf(U'b')) << "the substitution is in the font";
  EXPECT_FALSE(kp::gdi::ShapePlain(*font, L"banana", false));
  const auto plain = kp::gdi::ShapePlain(*font, L"IMG_0001.JPG", false);
  ASSERT_TRUE(plain);
  ExpectSameLayout(*plain, kp::gdi::ShapeThroughHarfBuzz(*font, L"IMG_0001.JPG", false), L"IMG_0001.JPG");
}

}  // namespace
